#pragma once

#include "data/vegan_recipes.h"

#include <QStringList>

#include <string_view>
#include <vector>

struct RecipeIdea {
    const VeganRecipe *recipe = nullptr;
    std::vector<std::string_view> matched; // ingredient names the foods supply, in recipe order
    std::vector<std::string_view> missing; // the other ingredient names, in recipe order
};

struct RecipeIdeas {
    std::vector<RecipeIdea> ideas; // at most 4
    bool fallback = false; // nothing matched; these are the quickest recipes
};

// Recipe ideas for a list of food names. Pure and offline.
RecipeIdeas suggestRecipes(const QStringList &names);
