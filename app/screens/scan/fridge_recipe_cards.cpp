/*
 * Turns the names of vegan foods into display-ready recipe cards: the suggester picks the ideas,
 * and each one is flattened into strings, with its steps numbered from 1 and its name lists joined
 * by commas.
 */
#include "fridge_recipe_cards.h"

#include "services/food/recipe_ideas.h"

namespace {

QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

QString joined(const std::vector<std::string_view> &names)
{
    QStringList list;
    for (std::string_view name : names)
        list.append(text(name));
    return list.join(QStringLiteral(", "));
}

RecipeCard cardFor(const RecipeIdea &idea)
{
    RecipeCard card;
    card.title = text(idea.recipe->title);
    card.minutes = QStringLiteral("%1 min").arg(idea.recipe->minutes);
    for (std::string_view name : idea.matched)
        card.matched.append(text(name));
    if (!idea.missing.empty())
        card.pickUp = QStringLiteral("Pick up: ") + joined(idea.missing);
    int number = 0;
    // The step text is filled in last, so a percent sign inside it is never taken for a
    // placeholder.
    for (std::string_view step : idea.recipe->steps)
        card.steps.append(QStringLiteral("%1. %2").arg(++number).arg(text(step)));
    if (!idea.recipe->pantry.empty())
        card.also = QStringLiteral("Also: ") + joined({idea.recipe->pantry.begin(), idea.recipe->pantry.end()});
    return card;
}

} // namespace

FridgeRecipes fridgeRecipes(const QStringList &veganNames, bool anyListed)
{
    FridgeRecipes recipes;
    // This tests all listed foods, not just the vegan ones: a list of only not-vegan foods still
    // reaches the suggester, with no names.
    if (!anyListed)
        return recipes;
    const RecipeIdeas ideas = suggestRecipes(veganNames);
    recipes.heading = ideas.fallback ? QStringLiteral("Grocery ideas") : QStringLiteral("Recipe ideas");
    for (const RecipeIdea &idea : ideas.ideas)
        recipes.cards.append(cardFor(idea));
    return recipes;
}
