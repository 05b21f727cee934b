// Guards the transcription of the ingredient table: row order, verdicts,
// families, headwords and the number of names in each row.
#include "data/ingredient_table.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

struct RowShape {
    IngredientStatus status;
    const char *family; // nullptr: none
    const char *headword;
    const char *lastName;
    std::size_t names;
};

using S = IngredientStatus;

constexpr RowShape kRows[] = {
    { S::notVegan, "milk", "milk", "white chocolate", 59 },
    { S::notVegan, "egg", "egg", "meringue", 14 },
    { S::notVegan, "bees", "honey", "honeycomb", 7 },
    { S::notVegan, "insects", "carmine", "resinous glaze", 10 },
    { S::notVegan, "wool", "lanolin", "wool grease", 4 },
    { S::notVegan, "animal", "gelatin", "schmaltz", 21 },
    { S::notVegan, "meat", "meat", "chicken extract", 22 },
    { S::notVegan, "fish", "fish", "chitosan", 28 },
    { S::usuallyVegan, "source", "glycerin", "e422", 4 },
    { S::usuallyVegan, "source", "natural flavor", "natural flavor and artificial flavor", 13 },
    { S::usuallyVegan, "source", "mono and diglycerides", "epa", 38 },
    { S::usuallyVegan, "source", "disodium inosinate", "e635", 7 },
    { S::usuallyVegan, "feathers", "l cysteine", "e921", 4 },
    { S::usuallyVegan, "lanolin", "vitamin d3", "cholecalciferol", 2 },
    { S::usuallyVegan, "source", "vitamin d", "vitamin d", 1 },
    { S::usuallyVegan, "refining", "sugar", "granulated sugar", 9 },
    { S::usuallyVegan, "dairy", "chocolate", "butterscotch", 5 },
    { S::usuallyVegan, "fining", "wine", "beer", 4 },
    { S::vegan, nullptr, "water", "ice", 26 },
    { S::vegan, nullptr, "organic sugar", "chewing gum base", 68 },
    { S::vegan, nullptr, "citric acid", "triacetin", 56 },
    { S::vegan, nullptr, "xanthan gum", "gum", 42 },
    { S::vegan, nullptr, "thickener", "spice extract", 33 },
    { S::vegan, nullptr, "soy lecithin", "vegetable shortening", 16 },
    { S::vegan, nullptr, "calcium carbonate", "mineral", 45 },
    { S::vegan, nullptr, "vitamin", "choline chloride", 38 },
    { S::vegan, nullptr, "artificial flavor", "miso", 27 },
    { S::vegan, nullptr, "caramel color", "lake", 34 },
    { S::vegan, nullptr, "oil", "palm", 38 },
    { S::vegan, nullptr, "wheat", "cereal", 49 },
    { S::vegan, nullptr, "soy", "falafel", 31 },
    { S::vegan, nullptr, "almond", "milk thistle", 47 },
    { S::vegan, nullptr, "fruit", "passion fruit", 50 },
    { S::vegan, nullptr, "vegetable", "sprout", 71 },
    { S::vegan, nullptr, "spice", "garam masala", 22 },
    { S::vegan, nullptr, "cocoa", "vodka", 20 },
};

TEST(IngredientTable, RowsMatchTheirTranscription)
{
    const auto table = ingredientTable();
    ASSERT_EQ(table.size(), std::size(kRows));
    std::size_t total = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const IngredientRow &row = table[i];
        const RowShape &shape = kRows[i];
        EXPECT_EQ(row.status, shape.status);
        if (shape.family) {
            EXPECT_EQ(row.family, std::string_view(shape.family));
        }
        else {
            EXPECT_FALSE(row.family.has_value());
        }
        EXPECT_EQ(row.names.size(), shape.names);
        ASSERT_FALSE(row.names.empty());
        EXPECT_EQ(row.names.front(), shape.headword);
        EXPECT_EQ(row.names.back(), shape.lastName);
        total += row.names.size();
    }
    EXPECT_EQ(total, 965u);
}

TEST(IngredientTable, NamesAreNormalisedAndDistinct)
{
    const std::regex normalForm("[a-z0-9]+( [a-z0-9]+)*");
    std::set<std::string_view> seen;
    for (const IngredientRow &row : ingredientTable()) {
        for (std::string_view name : row.names) {
            EXPECT_TRUE(std::regex_match(name.begin(), name.end(), normalForm)) << name;
            EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
        }
    }
}

} // namespace
