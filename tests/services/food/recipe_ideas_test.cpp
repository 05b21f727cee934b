/*
 * Checks how suggestRecipes turns a list of ingredient names into ranked recipe ideas, each with
 * its matched and missing ingredients. When no name matches, the result is marked as a fallback
 * and holds a fixed set of recipes with nothing matched. Most expectations name real recipes and
 * their ingredients, so a change to the recipe table can require changes here.
 */
#include "services/food/recipe_ideas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Keeps the order of the result, so one comparison checks both which recipes came back and how
// they rank. The views borrow the recipes' text.
std::vector<std::string_view> ids(const RecipeIdeas &ideas)
{
    std::vector<std::string_view> out;
    for (const RecipeIdea &idea : ideas.ideas)
        out.push_back(idea.recipe->id);
    return out;
}

using Names = std::vector<std::string_view>;

TEST(RecipeIdeas, OrdersByMatchedThenMissingThenId)
{
    // The first two recipes both match two names, but the bowl lacks one ingredient and big_salad
    // lacks three. The last two match one and lack two each, so the id decides and
    // "cucumber_peanut_bowl" comes before "tomato_chickpea_mash".
    const RecipeIdeas result = suggestRecipes({ "chickpeas", "cucumber" });
    EXPECT_FALSE(result.fallback);
    ASSERT_EQ(
        ids(result), (Names { "chickpea_cucumber_bowl", "big_salad", "cucumber_peanut_bowl", "tomato_chickpea_mash" }));
    EXPECT_EQ(result.ideas[0].matched, (Names { "chickpeas", "cucumber" }));
    EXPECT_EQ(result.ideas[0].missing, (Names { "tomato" }));
    // The names were given as chickpeas, then cucumber, so this list does not follow the order of
    // the input.
    EXPECT_EQ(result.ideas[1].matched, (Names { "cucumber", "chickpeas" }));
    EXPECT_EQ(result.ideas[1].missing, (Names { "lettuce", "tomato", "bell pepper" }));
    EXPECT_EQ(result.ideas[2].matched, (Names { "cucumber" }));
    EXPECT_EQ(result.ideas[3].matched, (Names { "chickpeas" }));
    EXPECT_EQ(result.ideas[3].missing, (Names { "tomato", "lemon or lime" }));
}

class FallbackTest : public testing::TestWithParam<QStringList> { };

TEST_P(FallbackTest, GivesTheQuickestRecipesInTableOrder)
{
    const RecipeIdeas result = suggestRecipes(GetParam());
    EXPECT_TRUE(result.fallback);
    // The order is not alphabetical here: the mash comes before the peanut bowl, the reverse of
    // their tie in the ranked test.
    EXPECT_EQ(ids(result), (Names { "chickpea_cucumber_bowl", "tomato_chickpea_mash", "cucumber_peanut_bowl" }));
    for (const RecipeIdea &idea : result.ideas) {
        EXPECT_TRUE(idea.matched.empty());
        EXPECT_EQ(idea.missing.size(), 3u);
    }
}

// Pantry staples never count, and a word must start a word of the name.
INSTANTIATE_TEST_SUITE_P(Names, FallbackTest,
    testing::Values(QStringList {}, QStringList { "chick peas" }, QStringList { "olive oil", "salt" },
        QStringList { "", "  ", "!!" }, QStringList { "unicorn", "pineapple" }));

TEST(RecipeIdeas, OneNameCanSupplySeveralIngredients)
{
    // "oat milk" counts as both oats and plant milk, so berry_oats has two matches and ranks above
    // green_smoothie with one.
    const RecipeIdeas result = suggestRecipes({ "oat milk" });
    EXPECT_FALSE(result.fallback);
    ASSERT_EQ(ids(result), (Names { "berry_oats", "green_smoothie" }));
    EXPECT_EQ(result.ideas[0].matched, (Names { "oats", "plant milk" }));
    EXPECT_EQ(result.ideas[1].matched, (Names { "plant milk" }));
}

struct SupplyCase {
    QStringList names;
    std::string_view recipe;
    Names matched;
};

class SupplyTest : public testing::TestWithParam<SupplyCase> { };

TEST_P(SupplyTest, MatchesAfterNormalising)
{
    const RecipeIdeas result = suggestRecipes(GetParam().names);
    EXPECT_FALSE(result.fallback);
    // Other recipes may match the same names, so only the expected one is compared. Without this
    // flag the test would pass when that recipe is absent from the result.
    bool found = false;
    for (const RecipeIdea &idea : result.ideas) {
        if (idea.recipe->id == GetParam().recipe) {
            found = true;
            EXPECT_EQ(idea.matched, GetParam().matched);
        }
    }
    EXPECT_TRUE(found) << GetParam().recipe;
}

// The cases cover capitals, plurals, accents and substitutes: "courgettes" supplies zucchini and
// "tempeh" supplies tofu.
INSTANTIATE_TEST_SUITE_P(Names, SupplyTest,
    testing::Values(SupplyCase { { "Black Beans", "Tortilla wraps" }, "bean_tacos", { "black beans", "tortillas" } },
        SupplyCase { { "red bell peppers", "courgettes" }, "zucchini_corn_skillet", { "zucchini", "bell pepper" } },
        SupplyCase { { "Crème de Coconut Cream" }, "potato_spinach_curry", { "coconut milk" } },
        SupplyCase { { "tempeh", "brown rice" }, "tofu_stir_fry", { "tofu", "rice" } }));

TEST(RecipeIdeas, ListsEachRecipeOnceAndAtMostFour)
{
    // Both "tomato" and "tomatoes" are given, so a recipe reached through two spellings must still
    // appear once.
    const RecipeIdeas result = suggestRecipes(
        { "tomato", "onion", "tomatoes", "carrot", "spinach", "rice", "tofu", "bell pepper", "pasta" });
    EXPECT_FALSE(result.fallback);
    ASSERT_EQ(result.ideas.size(), 4u);
    const auto list = ids(result);
    EXPECT_EQ(std::set<std::string_view>(list.begin(), list.end()).size(), 4u);
    for (std::size_t i = 1; i < result.ideas.size(); ++i) {
        EXPECT_GE(result.ideas[i - 1].matched.size(), result.ideas[i].matched.size());
    }
}

TEST(RecipeIngredient, WordsFallBackToTheName)
{
    const VeganRecipe &bowl = veganRecipes()[0];
    // The two iterators come from separate calls to words(), so both calls must return views of
    // the same stored sequence.
    EXPECT_EQ(std::vector<std::string_view>(bowl.ingredients[0].words().begin(), bowl.ingredients[0].words().end()),
        (Names { "chickpea", "garbanzo" }));
    EXPECT_EQ(std::vector<std::string_view>(bowl.ingredients[1].words().begin(), bowl.ingredients[1].words().end()),
        (Names { "cucumber" }));
}

} // namespace
