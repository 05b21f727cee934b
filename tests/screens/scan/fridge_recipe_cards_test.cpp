/*
 * Calls fridgeRecipes() with food names and a flag and checks the heading and cards it returns,
 * with no page or services behind it. When no names are given the flag decides: false leaves the
 * section empty, true fills it with grocery ideas. Names that match turn the heading into recipe
 * ideas, and a card then tells the foods at hand from those to pick up.
 */
#include "screens/scan/fridge_recipe_cards.h"

#include <gtest/gtest.h>

TEST(FridgeRecipes, NoFoodListedShowsNoSection)
{
    const FridgeRecipes recipes = fridgeRecipes({}, false);
    EXPECT_TRUE(recipes.heading.isEmpty());
    EXPECT_TRUE(recipes.cards.isEmpty());
}

// Only foods that are not vegan: the quickest recipes, everything to pick up.
TEST(FridgeRecipes, NothingMatchedGivesGroceryIdeas)
{
    const FridgeRecipes recipes = fridgeRecipes({}, true);
    EXPECT_EQ(recipes.heading, QStringLiteral("Grocery ideas"));
    // The size is asserted first, because the loop below would pass on an empty list.
    ASSERT_EQ(recipes.cards.size(), 3);
    for (const RecipeCard &card : recipes.cards) {
        EXPECT_TRUE(card.matched.isEmpty());
        EXPECT_TRUE(card.pickUp.startsWith(QStringLiteral("Pick up: "))) << card.pickUp.toStdString();
    }
}

TEST(FridgeRecipes, ACardSaysWhatMatchedWhatToPickUpAndTheNumberedSteps)
{
    // The bowl also needs tomato, which is not given, so tomato alone lands on the pick-up line.
    const FridgeRecipes recipes = fridgeRecipes({QStringLiteral("chickpeas"), QStringLiteral("cucumber")}, true);
    EXPECT_EQ(recipes.heading, QStringLiteral("Recipe ideas"));
    ASSERT_FALSE(recipes.cards.isEmpty());
    const RecipeCard &first = recipes.cards.first();
    EXPECT_EQ(first.title, QStringLiteral("Chickpea and cucumber bowl"));
    EXPECT_EQ(first.minutes, QStringLiteral("10 min"));
    EXPECT_EQ(first.matched, (QStringList{QStringLiteral("chickpeas"), QStringLiteral("cucumber")}));
    EXPECT_EQ(first.pickUp, QStringLiteral("Pick up: tomato"));
    ASSERT_GE(first.steps.size(), 2);
    EXPECT_TRUE(first.steps.at(0).startsWith(QStringLiteral("1. ")));
    EXPECT_TRUE(first.steps.at(1).startsWith(QStringLiteral("2. ")));
    EXPECT_TRUE(first.also.startsWith(QStringLiteral("Also: "))) << first.also.toStdString();
}

// Everything at hand: no "Pick up" line; a recipe without staples: no "Also" line.
TEST(FridgeRecipes, LinesWithNothingToSayStayEmpty)
{
    const FridgeRecipes complete
        = fridgeRecipes({QStringLiteral("chickpeas"), QStringLiteral("cucumber"), QStringLiteral("tomato")}, true);
    ASSERT_FALSE(complete.cards.isEmpty());
    EXPECT_EQ(complete.cards.first().title, QStringLiteral("Chickpea and cucumber bowl"));
    EXPECT_TRUE(complete.cards.first().pickUp.isEmpty());

    const FridgeRecipes smoothie = fridgeRecipes({QStringLiteral("oat milk")}, true);
    // The smoothie is found by its position, so a new recipe with oat milk could change both this
    // count and the index below.
    ASSERT_EQ(smoothie.cards.size(), 2);
    EXPECT_EQ(smoothie.cards.at(1).title, QStringLiteral("Green smoothie"));
    EXPECT_TRUE(smoothie.cards.at(1).also.isEmpty());
}
