#pragma once

#include "services/food/local_food_interpreter.h"

#include <span>

// The reviewed recipes, checked against the reviewed rules when created:
// every recipe must be uniquely identified, reviewed, source-cited and made
// only of plant rules. Throws AppError otherwise.
class LocalRecipeMatcher {
public:
    LocalRecipeMatcher();
    LocalRecipeMatcher(LocalFoodInterpreter interpreter, std::span<const ReviewedFoodRecipe> recipes);

    const LocalFoodInterpreter &interpreter() const { return m_interpreter; }
    std::span<const ReviewedFoodRecipe> recipes() const { return m_recipes; }

private:
    LocalFoodInterpreter m_interpreter;
    std::span<const ReviewedFoodRecipe> m_recipes;
};
