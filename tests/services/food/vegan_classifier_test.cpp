/*
 * Checks VeganClassifier from its name index up to its verdict on a whole food label. The index
 * tests cover plural forms, lookup of table rows and the refusal of tables with empty or repeated
 * names. The label tests pass text through classify and compare the findings in order, then the
 * overall kind; classifyName is tested apart because it treats its input as one item. Tests of the
 * shipped table share one classifier, while those for broken tables build their own. Many
 * expectations depend on the contents and row order of the shipped ingredient table.
 */
#include "services/food/vegan_classifier.h"
#include "utils/app_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// Forwards to _plurals so that the plural rules can be tested one word at a time, without building
// an index.
class VeganClassifierProbe {
public:
    static std::vector<std::string> plurals(std::string_view name) { return VeganClassifier::_plurals(name); }
};

namespace {

using S = IngredientStatus;

// Built once for the program: the index over the shipped table is the costly part.
const VeganClassifier &shippedClassifier()
{
    // A static local is built on the first call, so an exception from the constructor surfaces
    // inside a test and not before main starts.
    static const VeganClassifier classifier;
    return classifier;
}

struct Expected {
    const char *name;
    // An empty status means the name was not recognised, which differs from the finding being
    // absent.
    std::optional<S> status;
    // Null requires the finding to have no family at all; it does not mean that the family is
    // ignored.
    const char *family = nullptr;
};

// Used for failure messages, so that one failed comparison shows the whole list. A finding for
// "MILK" prints as "[MILK not milk] ", where the last word is the family.
std::string describe(const QList<IngredientFinding> &findings)
{
    std::string out;
    for (const IngredientFinding &f : findings) {
        out += "[" + f.name.toStdString() + " ";
        // The empty status has to be tested first, because the later branches dereference it.
        out += !f.status                   ? "unknown"
            : *f.status == S::vegan        ? "vegan"
            : *f.status == S::usuallyVegan ? "usually"
                                           : "not";
        if (f.family)
            out += " " + f.family->toStdString();
        out += "] ";
    }
    return out;
}

void expectFindings(const QList<IngredientFinding> &actual, const std::vector<Expected> &expected)
{
    // A wrong count must stop here, or the loop could index past the end of the actual list.
    // ASSERT leaves only this helper, so the calling test still goes on to its remaining checks.
    ASSERT_EQ(std::size_t(actual.size()), expected.size()) << describe(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const IngredientFinding &f = actual[qsizetype(i)];
        // Names are compared exactly, capitals included, because a finding keeps the spelling of
        // the label and not that of the table.
        EXPECT_EQ(f.name, QString::fromUtf8(expected[i].name)) << describe(actual);
        EXPECT_EQ(f.status, expected[i].status) << describe(actual);
        if (expected[i].family) {
            EXPECT_EQ(f.family, QString::fromUtf8(expected[i].family)) << describe(actual);
        }
        else {
            EXPECT_FALSE(f.family.has_value()) << describe(actual);
        }
    }
}

// ---- index -------------------------------------------------------------------

struct PluralCase {
    const char *name;
    std::vector<std::string> plurals;
};

class PluralTest : public testing::TestWithParam<PluralCase> { };

TEST_P(PluralTest, FollowsTheEnding)
{
    EXPECT_EQ(VeganClassifierProbe::plurals(GetParam().name), GetParam().plurals);
}

// A final y becomes "ies" after a consonant, as in "berry", but only gains an s after a vowel, as
// in "key". "tomato" yields two forms, so both spellings can be found. Names that end in s or a
// digit, and the empty name, yield no plural.
INSTANTIATE_TEST_SUITE_P(Words, PluralTest,
    testing::Values(PluralCase { "berry", { "berries" } }, PluralCase { "key", { "keys" } },
        PluralCase { "tomato", { "tomatoes", "tomatos" } }, PluralCase { "peach", { "peaches" } },
        PluralCase { "radish", { "radishes" } }, PluralCase { "box", { "boxes" } }, PluralCase { "egg", { "eggs" } },
        PluralCase { "whole milk", { "whole milks" } }, PluralCase { "oats", {} }, PluralCase { "e120", {} },
        PluralCase { "natural red 4", {} }, PluralCase { "", {} }));

TEST(VeganClassifierIndex, HoldsEveryNameAndPluralOnce)
{
    const VeganClassifier &classifier = shippedClassifier();
    // This total counts the plural forms as well as the listed names, so adding one name to the
    // table can raise it by more than one.
    EXPECT_EQ(classifier.aliasCount(), 1870u);
    ASSERT_EQ(classifier.aliases().size(), 1870u);
    // Aliases must run from longest to shortest, with equal lengths allowed next to each other.
    for (std::size_t i = 1; i < classifier.aliases().size(); ++i) {
        ASSERT_GE(classifier.aliases()[i - 1].size(), classifier.aliases()[i].size());
    }

    const auto table = ingredientTable();
    // Addresses are compared, so rowFor must return a pointer into the shipped table itself and
    // not to a copy. The indexes fix row positions: a row inserted near the top shifts these
    // expectations.
    EXPECT_EQ(classifier.rowFor("eggs"), &table[1]);
    EXPECT_EQ(classifier.rowFor("tomatoes"), &table[32]);
    EXPECT_EQ(classifier.rowFor("tomatos"), &table[32]);
    // The plural is formed at the end of a name of several words, and the lookup still leads to
    // the row of the singular.
    EXPECT_EQ(classifier.rowFor("skimmed milk powders"), &table[0]);
    // A table name wins over another row's plural form.
    EXPECT_EQ(classifier.rowFor("mono and diglycerides of fatty acids"), &table[10]);
    EXPECT_EQ(classifier.rowFor("xanthophyll"), nullptr);
}

struct BrokenTableCase {
    std::vector<std::vector<std::string_view>> rows;
    std::string message;
};

class BrokenTableTest : public testing::TestWithParam<BrokenTableCase> { };

TEST_P(BrokenTableTest, RefusesToBuild)
{
    const BrokenTableCase &c = GetParam();
    std::vector<IngredientRow> rows;
    // Every row gets the same status and no family, so the names are the only thing that can make
    // the table invalid.
    for (const auto &names : c.rows)
        rows.push_back(IngredientRow { S::vegan, names, std::nullopt });
    try {
        VeganClassifier classifier(rows);
        FAIL() << "built a broken table";
    } catch (const AppError &error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

// Names are compared in normalised form, so "Whole-Milk" repeats "whole milk", and "--" has
// nothing left and counts as empty. The message quotes the name as it was written. A repeat is
// refused both within one row and across two.
INSTANTIATE_TEST_SUITE_P(Tables, BrokenTableTest,
    testing::Values(
        BrokenTableCase { { { "milk", "cream" }, { "oat", "milk" } }, "Ingredient \"milk\" is empty or listed twice." },
        BrokenTableCase { { { "whole milk", "Whole-Milk" } }, "Ingredient \"Whole-Milk\" is empty or listed twice." },
        BrokenTableCase { { { "salt", "--" } }, "Ingredient \"--\" is empty or listed twice." }));

TEST(VeganClassifierIndex, BuiltInTableWithMilkTwiceFails)
{
    // The rows are copied so that the change to the first one does not reach the shipped table.
    std::vector<IngredientRow> rows(ingredientTable().begin(), ingredientTable().end());
    std::vector<std::string_view> dairy(rows[0].names.begin(), rows[0].names.end());
    dairy.push_back("milk");
    rows[0].names = dairy;
    // The inner handler checks the text and then rethrows, because EXPECT_THROW can check only the
    // type and needs the exception to reach it.
    EXPECT_THROW(
        {
            try {
                VeganClassifier classifier(rows);
            } catch (const AppError &error) {
                EXPECT_STREQ(error.what(), "Ingredient \"milk\" is empty or listed twice.");
                throw;
            }
        },
        AppError);
    // The unmodified table must still build, which shows that the added name caused the failure.
    EXPECT_NO_THROW(VeganClassifier {});
}

// ---- classification ------------------------------------------------------------

struct LabelCase {
    const char *label;
    // A label whose findings are all vegan or usuallyVegan has the kind vegan, so "E 471" passes
    // although its finding is only usuallyVegan. An unknown name beside vegan ones gives
    // checkThese, and a label with no findings gives empty.
    VeganVerdictKind kind;
    // Listed in the order in which the findings appear on the label. Claims and noise such as
    // "kosher" or "batch 42" leave no entry.
    std::vector<Expected> findings;
};

class ClassifyTest : public testing::TestWithParam<LabelCase> { };

TEST_P(ClassifyTest, GivesFindingsInOrder)
{
    // The whole text goes through splitting and clean-up before names are looked up. "Filling:
    // sugar; Coating: gelatine" loses both headings and gives two findings, and "red and green
    // peppers" becomes "red peppers" and "green peppers". The text is decoded as UTF-8 because
    // some labels contain accents, daggers or no-break spaces.
    const VeganVerdict verdict = shippedClassifier().classify(QString::fromUtf8(GetParam().label));
    expectFindings(verdict.findings(), GetParam().findings);
    EXPECT_EQ(verdict.kind(), GetParam().kind);
}

using K = VeganVerdictKind;
const std::optional<S> kUnknown = std::nullopt;

std::string nested(const char *outer, const char *inner, int levels)
{
    // Wraps from the inside outwards: two levels of "water" around "milk" give "water (water
    // (milk))", and zero levels return the inner text unchanged.
    std::string text = inner;
    for (int i = 0; i < levels; ++i)
        text = std::string(outer) + " (" + text + ")";
    return text;
}

// These strings are named constants because LabelCase stores only the c_str() pointer, which must
// stay valid until the test runs. They mark the depth limit from both sides: milk inside seven
// brackets is still found, while with eight the result is just "water", or nothing when the
// brackets have no names around them.
const std::string kSevenLevels = nested("water", "milk", 7);
const std::string kEightLevels = nested("water", "milk", 8);
const std::string kBareSevenLevels = "(((((((milk)))))))";
const std::string kBareEightLevels = "((((((((milk))))))))";

// A bracket is settled together with the name before it. If something inside is not vegan, that
// inner item is reported in place of the outer name: "chocolate (sugar, cocoa mass, milk fat)"
// gives only "milk fat". Otherwise the outer name is reported and takes on the doubt found inside,
// so "bread (wheat flour, sugar)" gives "bread" as usuallyVegan with the family "refining".
// Repeats that differ only in case are merged under the first spelling, so "salt, Salt, SALT"
// gives one "salt".
INSTANTIATE_TEST_SUITE_P(Labels, ClassifyTest,
    testing::Values(
        LabelCase { "Ingredients: Sugar, cocoa butter, whole MILK powder (26%), emulsifier (soy lecithin), flavouring. "
                    "May contain nuts.",
            K::notVegan,
            { { "Sugar", S::usuallyVegan, "refining" }, { "cocoa butter", S::vegan },
                { "whole MILK powder", S::notVegan, "milk" }, { "emulsifier", S::vegan },
                { "flavouring", S::usuallyVegan, "source" } } },
        LabelCase { "SUGAR, WHEY POWDER", K::notVegan,
            { { "sugar", S::usuallyVegan, "refining" }, { "whey powder", S::notVegan, "milk" } } },
        LabelCase { "salt, Salt, SALT", K::vegan, { { "salt", S::vegan } } },
        // E and INS numbers.
        LabelCase { "E120", K::notVegan, { { "E120", S::notVegan, "insects" } } },
        LabelCase { "E 120", K::notVegan, { { "E 120", S::notVegan, "insects" } } },
        LabelCase { "E 471", K::vegan, { { "E 471", S::usuallyVegan, "source" } } },
        LabelCase { "ins 471", K::vegan, { { "ins 471", S::usuallyVegan, "source" } } },
        LabelCase { "E 150d ii", K::vegan, { { "E 150d ii", S::vegan } } },
        LabelCase { "E 472e", K::vegan, { { "E 472e", S::usuallyVegan, "source" } } },
        LabelCase { "E 160a", K::vegan, { { "E 160a", S::vegan } } },
        LabelCase { "e999", K::vegan, { { "e999", S::vegan } } },
        // Certified colours.
        LabelCase { "FD&C Red 40, Red 40 Lake, citrus red 2, blue no 1 aluminium lake", K::vegan,
            { { "FD&C Red 40", S::vegan }, { "Red 40 Lake", S::vegan }, { "citrus red 2", S::vegan },
                { "blue no 1 aluminium lake", S::vegan } } },
        // Substring hits and what covers them.
        LabelCase { "goat butter", K::notVegan, { { "goat butter", S::notVegan, "milk" } } },
        LabelCase { "honey-roasted peanuts", K::notVegan, { { "honey-roasted peanuts", S::notVegan, "bees" } } },
        LabelCase { "shea butter, peanut butter, coconut milk", K::vegan,
            { { "shea butter", S::vegan }, { "peanut butter", S::vegan }, { "coconut milk", S::vegan } } },
        LabelCase { "crunchy peanut butter", K::vegan, { { "crunchy peanut butter", S::vegan } } },
        LabelCase { "glazed carrots", K::vegan, { { "glazed carrots", S::vegan } } },
        LabelCase { "rice flavouring blend", K::vegan, { { "rice flavouring blend", S::usuallyVegan, "source" } } },
        // Qualified names and claims.
        LabelCase { "vegan cheese, dairy-free chocolate", K::vegan,
            { { "vegan cheese", S::vegan }, { "dairy-free chocolate", S::vegan } } },
        LabelCase { "kosher, no added sugar, beef-free, Gluten free, suitable for vegans", K::empty, {} },
        // Unknown names and noise.
        LabelCase { "xanthophyll", K::checkThese, { { "xanthophyll", kUnknown } } },
        LabelCase { "ab, one two three four five six, batch 42", K::empty, {} },
        // Brackets.
        LabelCase { "chocolate (sugar, cocoa mass, milk fat)", K::notVegan, { { "milk fat", S::notVegan, "milk" } } },
        LabelCase { "bread (wheat flour, water, yeast)", K::vegan, { { "bread", S::vegan } } },
        LabelCase { "bread (wheat flour, sugar)", K::vegan, { { "bread", S::usuallyVegan, "refining" } } },
        LabelCase { "sugar (refined)", K::vegan, { { "sugar", S::usuallyVegan, "refining" } } },
        LabelCase { "crumble topping (oat flour, salt)", K::vegan, { { "crumble topping", S::vegan } } },
        LabelCase {
            "crumble topping (oat flour, glycerol)", K::vegan, { { "crumble topping", S::usuallyVegan, "source" } } },
        LabelCase { "crumble topping (oat flour, xanthophyll)", K::checkThese, { { "crumble topping", kUnknown } } },
        LabelCase { "organic (whey)", K::notVegan, { { "whey", S::notVegan, "milk" } } },
        LabelCase {
            "sugar (cane) syrup (glucose)", K::vegan, { { "sugar syrup (glucose)", S::usuallyVegan, "refining" } } },
        LabelCase {
            "sugar [beet], salt", K::vegan, { { "sugar", S::usuallyVegan, "refining" }, { "salt", S::vegan } } },
        LabelCase { "pasta (durum wheat (semolina), egg)", K::notVegan, { { "egg", S::notVegan, "egg" } } },
        // An unclosed bracket is read as text; its comma was inside it, so nothing splits.
        LabelCase { "sugar (milk, salt", K::notVegan, { { "sugar milk, salt", S::notVegan, "milk" } } },
        LabelCase { "salt), water", K::vegan, { { "salt)", S::vegan }, { "water", S::vegan } } },
        LabelCase { "sugar, - (milk)", K::notVegan,
            { { "sugar", S::usuallyVegan, "refining" }, { "milk", S::notVegan, "milk" } } },
        LabelCase { kSevenLevels.c_str(), K::notVegan, { { "milk", S::notVegan, "milk" } } },
        LabelCase { kEightLevels.c_str(), K::vegan, { { "water", S::vegan } } },
        LabelCase { kBareSevenLevels.c_str(), K::notVegan, { { "milk", S::notVegan, "milk" } } },
        LabelCase { kBareEightLevels.c_str(), K::empty, {} },
        // Splitting at "and" / "or".
        LabelCase { "red and green peppers", K::vegan, { { "red peppers", S::vegan }, { "green peppers", S::vegan } } },
        LabelCase { "mono- and diglycerides", K::vegan, { { "mono- and diglycerides", S::usuallyVegan, "source" } } },
        LabelCase {
            "sunflower and/or rapeseed oil", K::vegan, { { "sunflower", S::vegan }, { "rapeseed oil", S::vegan } } },
        LabelCase { "palm or shea", K::vegan, { { "palm", S::vegan }, { "shea", S::vegan } } },
        // Headings, amounts and statements.
        LabelCase { "Contains 2% or less of: salt, yeast", K::vegan, { { "salt", S::vegan }, { "yeast", S::vegan } } },
        LabelCase { "salt, contains less than 2% of yeast", K::vegan, { { "salt", S::vegan }, { "yeast", S::vegan } } },
        LabelCase { "milk 3.5% fat", K::notVegan, { { "milk fat", S::notVegan, "milk" } } },
        LabelCase {
            "cocoa (min. 70 %), sugar", K::vegan, { { "cocoa", S::vegan }, { "sugar", S::usuallyVegan, "refining" } } },
        LabelCase { "salt 1.5 g", K::vegan, { { "salt 1.5 g", S::vegan } } },
        LabelCase { "Ingredients: water, salt. Nutrition Facts: milk", K::vegan,
            { { "water", S::vegan }, { "salt", S::vegan } } },
        LabelCase { "Storage: cool. Ingredient - water", K::vegan, { { "water", S::vegan } } },
        LabelCase { "Filling: sugar; Coating: gelatine", K::notVegan,
            { { "sugar", S::usuallyVegan, "refining" }, { "gelatine", S::notVegan, "animal" } } },
        LabelCase { "Contains milk", K::notVegan, { { "milk", S::notVegan, "milk" } } },
        // A closing heading at the very start cuts nothing.
        LabelCase { "Storage jar, salt", K::checkThese, { { "Storage jar", kUnknown }, { "salt", S::vegan } } },
        // No-break spaces count as white space.
        LabelCase { "sugar,\u00a0salt\u00a0and\u00a0pepper, Contains\u00a0egg", K::notVegan,
            { { "sugar", S::usuallyVegan, "refining" }, { "salt", S::vegan }, { "pepper", S::vegan },
                { "egg", S::notVegan, "egg" } } },
        LabelCase {
            "sugar*, salt†. *organic", K::vegan, { { "sugar", S::usuallyVegan, "refining" }, { "salt", S::vegan } } },
        LabelCase { "water\r\n\r\nsalt, oil", K::vegan, { { "water salt", S::vegan }, { "oil", S::vegan } } },
        LabelCase { "sugar. May contain traces of milk. Made in a factory that handles eggs. Allergy advice: see bold.",
            K::vegan, { { "sugar", S::usuallyVegan, "refining" } } },
        LabelCase { "Keep refrigerated.", K::empty, {} },
        LabelCase { "Best before: see lid. Once opened, eat within 3 days", K::empty, {} },
        LabelCase { "", K::empty, {} }, LabelCase { " ,;. ()[] ", K::empty, {} },
        LabelCase { "natural flavour", K::vegan, { { "natural flavour", S::usuallyVegan, "source" } } }));

TEST(VeganVerdict, ListsFindingsByStatus)
{
    // The findings are made by hand, so this checks the verdict's grouping without the classifier
    // or its table. Two unknown entries outweigh the vegan and usuallyVegan ones and make the kind
    // checkThese.
    const VeganVerdict verdict({ { "a", S::usuallyVegan, "source" }, { "b", std::nullopt, std::nullopt },
        { "c", S::vegan, std::nullopt }, { "d", std::nullopt, std::nullopt } });
    EXPECT_EQ(verdict.kind(), VeganVerdictKind::checkThese);
    ASSERT_EQ(verdict.unknown().size(), 2);
    // Groups keep the original order: "b" is at index 0 and "d" at index 1, although "c" stood
    // between them.
    EXPECT_EQ(verdict.unknown()[1].name, "d");
    ASSERT_EQ(verdict.usuallyVegan().size(), 1);
    EXPECT_EQ(verdict.usuallyVegan()[0].name, "a");
    EXPECT_TRUE(verdict.notVegan().isEmpty());
    EXPECT_EQ(VeganVerdict().kind(), VeganVerdictKind::empty);
}

struct NameCase {
    const char *name;
    // Empty means that classifyName returns nothing at all. An unrecognised name such as
    // "dragonfruit" still returns a finding, but one without a status.
    std::optional<Expected> finding;
};

class ClassifyNameTest : public testing::TestWithParam<NameCase> { };

TEST_P(ClassifyNameTest, ClassifiesOneName)
{
    const std::optional<IngredientFinding> finding
        = shippedClassifier().classifyName(QString::fromUtf8(GetParam().name));
    if (!GetParam().finding) {
        EXPECT_FALSE(finding.has_value());
        // Leaving here keeps the code below from dereferencing an expected finding that does not
        // exist.
        return;
    }
    ASSERT_TRUE(finding.has_value());
    // Wrapping both sides in lists of one lets the same helper compare name, status and family.
    expectFindings({ *finding }, { *GetParam().finding });
}

// "beans, milk" stays one item under its full name and is still not vegan because of the milk in
// it. A bare "and" and an empty name have nothing to classify.
INSTANTIATE_TEST_SUITE_P(Names, ClassifyNameTest,
    testing::Values(NameCase { "Milk", Expected { "Milk", S::notVegan, "milk" } },
        NameCase { "tofu", Expected { "tofu", S::vegan } },
        NameCase { "Eggs", Expected { "Eggs", S::notVegan, "egg" } },
        // No splitting: the whole name is one item.
        NameCase { "beans, milk", Expected { "beans, milk", S::notVegan, "milk" } },
        NameCase { "dragonfruit", Expected { "dragonfruit", std::nullopt } }, NameCase { "and", std::nullopt },
        NameCase { "", std::nullopt }));

} // namespace
