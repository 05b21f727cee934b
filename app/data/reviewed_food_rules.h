#pragma once

#include <span>
#include <string_view>

enum class FoodRuleKind { animal, nonAnimal, ambiguous };

// An exact-name food rule backed by reviewed sources.
struct ReviewedFoodRule {
    std::string_view id;
    std::string_view displayName;
    std::span<const std::string_view> aliases;
    FoodRuleKind kind;
    std::span<const std::string_view> sourceIds;
    std::string_view rationale; // why it holds and what it does not claim
    bool compound; // made of other foods
    std::span<const std::string_view> componentIds;
};

struct FoodSourceReference {
    std::string_view id;
    std::string_view title;
    std::string_view url;
    std::string_view locator; // where in the publication the evidence stands
    std::string_view reviewedOn; // YYYY-MM-DD
    std::string_view scopeNote; // what it supports and what it does not
};

// A recipe built only from plant rules.
struct ReviewedFoodRecipe {
    std::string_view id;
    int version;
    std::string_view title;
    std::span<const std::string_view> ingredientRuleIds;
    std::span<const std::string_view> steps;
    std::span<const std::string_view> sourceIds;
    std::string_view reviewedOn;
    std::string_view reviewer;
};

// The built-in tables, in their fixed order. The sources are the source map:
// each is keyed by its own id.
std::span<const ReviewedFoodRule> reviewedFoodRules();
std::span<const FoodSourceReference> foodSourceReferences();
std::span<const ReviewedFoodRecipe> reviewedFoodRecipes();
