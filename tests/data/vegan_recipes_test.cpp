// Guards the transcription of the built-in recipes.
#include "data/vegan_recipes.h"

#include <gtest/gtest.h>

namespace {

struct RecipeShape {
    const char *id;
    const char *title;
    int minutes;
    std::size_t ingredients;
    std::size_t pantry;
    std::size_t steps;
};

constexpr RecipeShape kRecipes[] = {
    { "chickpea_cucumber_bowl", "Chickpea and cucumber bowl", 10, 3, 2, 3 },
    { "tomato_chickpea_mash", "Chunky tomato chickpea mash", 10, 3, 2, 3 },
    { "cucumber_peanut_bowl", "Cucumber with peanut dressing", 10, 3, 2, 3 },
    { "tofu_stir_fry", "Tofu veggie stir-fry", 20, 5, 3, 3 },
    { "bean_tacos", "Black bean tacos", 15, 5, 2, 3 },
    { "lentil_soup", "Lentil and vegetable soup", 35, 5, 3, 3 },
    { "pasta_pomodoro", "Pasta pomodoro", 20, 3, 3, 3 },
    { "mushroom_spinach_pasta", "Mushroom and spinach pasta", 20, 4, 2, 3 },
    { "avocado_toast", "Loaded avocado toast", 5, 4, 2, 3 },
    { "veggie_fried_rice", "Veggie fried rice", 15, 5, 2, 3 },
    { "berry_oats", "Banana berry oats", 5, 4, 1, 3 },
    { "green_smoothie", "Green smoothie", 5, 4, 0, 2 },
    { "potato_spinach_curry", "Potato and spinach curry", 30, 5, 2, 3 },
    { "big_salad", "Big crunchy salad", 10, 5, 2, 2 },
    { "peanut_noodles", "Peanut noodles", 15, 5, 1, 3 },
    { "zucchini_corn_skillet", "Zucchini and corn skillet", 15, 4, 3, 3 },
};

TEST(VeganRecipes, MatchTheirTranscription)
{
    const auto recipes = veganRecipes();
    ASSERT_EQ(recipes.size(), std::size(kRecipes));
    std::size_t matchWords = 0;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        SCOPED_TRACE(kRecipes[i].id);
        EXPECT_EQ(recipes[i].id, kRecipes[i].id);
        EXPECT_EQ(recipes[i].title, kRecipes[i].title);
        EXPECT_EQ(recipes[i].minutes, kRecipes[i].minutes);
        EXPECT_EQ(recipes[i].ingredients.size(), kRecipes[i].ingredients);
        EXPECT_EQ(recipes[i].pantry.size(), kRecipes[i].pantry);
        EXPECT_EQ(recipes[i].steps.size(), kRecipes[i].steps);
        for (const RecipeIngredient &ingredient : recipes[i].ingredients)
            matchWords += ingredient.matchWords.size();
    }
    EXPECT_EQ(matchWords, 130u);
}

} // namespace
