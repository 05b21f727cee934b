#include "services/food/food_text.h"

#include "services/food/vegan_classifier.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// ---- normalisation -----------------------------------------------------------

struct NormalizeCase {
    const char *input;
    const char *expected;
};

class NormalizeTest : public testing::TestWithParam<NormalizeCase> { };

TEST_P(NormalizeTest, GivesTheNormalForm)
{
    const QString input = QString::fromUtf8(GetParam().input);
    EXPECT_EQ(food_text::normalizeKey(input), std::string(GetParam().expected));
    // The classifier's normalize is the same form, as text.
    EXPECT_EQ(VeganClassifier::normalize(input), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Names, NormalizeTest,
    testing::Values(NormalizeCase { "Crème Fraîche", "creme fraiche" }, NormalizeCase { "ÉCLAIR Ñame", "eclair name" },
        NormalizeCase { "Baker’s yeast", "bakers yeast" }, NormalizeCase { "Baker's yeast", "bakers yeast" },
        NormalizeCase { "Baker‘s", "bakers" }, NormalizeCase { "rock 'n' roll", "rock n roll" },
        NormalizeCase { "it'sa", "it sa" }, NormalizeCase { "E 471", "e471" }, NormalizeCase { "E-471", "e471" },
        NormalizeCase { "e471", "e471" }, NormalizeCase { "E 1105", "e1105" }, NormalizeCase { "E 160a", "e160a" },
        NormalizeCase { "E 160ab", "e 160ab" }, NormalizeCase { "E 12345", "e 12345" },
        NormalizeCase { "INS 471", "ins 471" }, NormalizeCase { "E 47", "e 47" },
        NormalizeCase { "e 120 e 471", "e120 e471" }, NormalizeCase { "Milk (2%)", "milk 2" },
        NormalizeCase { "  ..--!! ", "" }, NormalizeCase { "", "" }, NormalizeCase { "straße", "stra e" },
        NormalizeCase { "smør", "sm r" }, NormalizeCase { "  Whole\tMILK  ", "whole milk" }));

// ---- label text ----------------------------------------------------------------

TEST(FoodText, DisplayNames)
{
    const std::pair<const char *, const char *> cases[] = {
        { "  Sugar ,", "Sugar" },
        { "contains Milk", "Milk" },
        { "Whole \u00a0 milk", "Whole milk" },
        { "WHOLE  MILK", "whole milk" },
        { "Whole MILK", "Whole MILK" },
        { "ÉCLAIR", "éclair" },
        { "E471", "E471" },
        { "-.;", "" },
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(food_text::displayName(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

TEST(FoodText, WhiteSpaceAndWords)
{
    EXPECT_EQ(food_text::trimmedSpaces(u"\u3000 oat\u00a0milk\ufeff"), QStringView(u"oat\u00a0milk"));
    const auto words = food_text::whitespaceWords(u" oat\u2009milk \t drink ");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1], QStringView(u"milk"));
    EXPECT_EQ(food_text::splitWords("soy lecithin e322"),
        (std::vector<std::string_view> { "soy", "lecithin", "e322" }));
    EXPECT_TRUE(food_text::isSpace(u'\u202f'));
    EXPECT_FALSE(food_text::isSpace(u'\u200b'));
}

} // namespace
