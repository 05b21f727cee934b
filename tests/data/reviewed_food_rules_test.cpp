// Guards the transcription of the reviewed food rules, sources and recipes.
#include "data/reviewed_food_rules.h"

#include <gtest/gtest.h>

namespace {

struct RuleShape {
    const char *id;
    FoodRuleKind kind;
    std::size_t aliases;
    std::size_t sources;
    std::size_t components;
};

using K = FoodRuleKind;

constexpr RuleShape kRules[] = {
    { "egg", K::animal, 6, 2, 0 },
    { "milk", K::animal, 5, 1, 0 },
    { "dairy_butter", K::animal, 4, 1, 0 },
    { "fish", K::animal, 1, 1, 0 },
    { "animal_rennet", K::animal, 2, 1, 0 },
    { "rennet", K::ambiguous, 1, 1, 0 },
    { "mono_diglycerides", K::ambiguous, 6, 1, 0 },
    { "natural_flavour", K::ambiguous, 6, 1, 0 },
    { "eggplant", K::nonAnimal, 3, 1, 0 },
    { "cocoa_butter", K::nonAnimal, 2, 1, 0 },
    { "peanut", K::nonAnimal, 2, 1, 0 },
    { "peanut_butter", K::nonAnimal, 1, 1, 1 },
    { "almond", K::nonAnimal, 2, 1, 0 },
    { "coconut", K::nonAnimal, 1, 1, 0 },
    { "oats", K::nonAnimal, 3, 1, 0 },
    { "almond_milk", K::nonAnimal, 1, 1, 1 },
    { "coconut_milk", K::nonAnimal, 1, 1, 1 },
    { "chickpeas", K::nonAnimal, 3, 1, 0 },
    { "cooked_chickpeas", K::nonAnimal, 3, 1, 0 },
    { "tomato", K::nonAnimal, 2, 1, 0 },
    { "cucumber", K::nonAnimal, 2, 1, 0 },
    { "olive_oil", K::nonAnimal, 3, 1, 0 },
    { "salt", K::nonAnimal, 2, 1, 0 },
    { "water", K::nonAnimal, 1, 1, 0 },
};

constexpr const char *kSourceIds[] = {
    "fda_animal_alternatives",
    "fda_cross_contact",
    "usda_butter",
    "usp_cocoa_butter",
    "fda_peanut_butter",
    "usda_rennet",
    "usda_mono_diglycerides",
    "fda_natural_flavour",
    "kew_eggplant",
    "kew_chickpea",
    "jircas_cucumber",
    "nparks_tomato",
    "uk_olive_oil",
    "fda_water",
};

TEST(ReviewedFoodRules, RulesMatchTheirTranscription)
{
    const auto rules = reviewedFoodRules();
    ASSERT_EQ(rules.size(), std::size(kRules));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        SCOPED_TRACE(kRules[i].id);
        EXPECT_EQ(rules[i].id, kRules[i].id);
        EXPECT_EQ(rules[i].kind, kRules[i].kind);
        EXPECT_EQ(rules[i].aliases.size(), kRules[i].aliases);
        EXPECT_EQ(rules[i].sourceIds.size(), kRules[i].sources);
        EXPECT_EQ(rules[i].componentIds.size(), kRules[i].components);
        EXPECT_EQ(rules[i].compound, kRules[i].components > 0);
    }
}

TEST(ReviewedFoodRules, SourcesAndRecipesMatchTheirTranscription)
{
    const auto sources = foodSourceReferences();
    ASSERT_EQ(sources.size(), std::size(kSourceIds));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(sources[i].id, kSourceIds[i]);
        EXPECT_EQ(sources[i].reviewedOn, "2026-10-22");
        EXPECT_TRUE(sources[i].url.starts_with("https://")) << sources[i].url;
    }
    const auto recipes = reviewedFoodRecipes();
    ASSERT_EQ(recipes.size(), 3u);
    const char *ids[] = { "chickpea_cucumber_bowl", "tomato_chickpea_mash", "cucumber_peanut_bowl" };
    const std::size_t ingredients[] = { 4, 4, 3 };
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        EXPECT_EQ(recipes[i].id, ids[i]);
        EXPECT_EQ(recipes[i].version, 1);
        EXPECT_EQ(recipes[i].ingredientRuleIds.size(), ingredients[i]);
        EXPECT_EQ(recipes[i].steps.size(), 3u);
        EXPECT_EQ(recipes[i].reviewedOn, "2026-10-22");
        EXPECT_EQ(recipes[i].reviewer, "Tamsel app food-rule source review");
    }
}

} // namespace
