#pragma once

#include <span>
#include <string_view>

// One thing a recipe needs. A fridge item supplies it when it supplies one of
// its words; without match words the name itself is the only word.
struct RecipeIngredient {
    std::string_view name;
    std::span<const std::string_view> matchWords = {};

    std::span<const std::string_view> words() const
    {
        if (!matchWords.empty())
            return matchWords;
        return { &name, 1 };
    }
};

struct VeganRecipe {
    std::string_view id; // snake case; the last tie-break when ordering ideas
    std::string_view title;
    int minutes;
    std::span<const RecipeIngredient> ingredients;
    std::span<const std::string_view> pantry; // staples assumed at hand, never matched
    std::span<const std::string_view> steps;
};

// The 16 built-in recipes, in table order.
std::span<const VeganRecipe> veganRecipes();
