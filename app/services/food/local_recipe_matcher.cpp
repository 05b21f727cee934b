/*
 * Checks the reviewed recipes against the food rules as the matcher is built, and throws on the
 * first recipe that fails. Sources and ingredient rules are looked up through the interpreter,
 * which has already checked its own data. The recipes are kept as a span, so the caller's array
 * must outlive the matcher.
 */
#include "services/food/local_recipe_matcher.h"
#include "utils/app_error.h"

#include <QString>

#include <set>
#include <stdexcept>
#include <string>

namespace {

bool isBlank(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed().isEmpty();
}

} // namespace

LocalRecipeMatcher::LocalRecipeMatcher()
    : LocalRecipeMatcher(LocalFoodInterpreter(), reviewedFoodRecipes())
{
}

LocalRecipeMatcher::LocalRecipeMatcher(LocalFoodInterpreter interpreter, std::span<const ReviewedFoodRecipe> recipes)
    : m_interpreter(std::move(interpreter))
    , m_recipes(recipes)
{
    std::set<std::string_view> seenIds;
    for (const ReviewedFoodRecipe &recipe : m_recipes) {
        // A failed insert means the id was already used by an earlier recipe.
        bool valid = seenIds.insert(recipe.id).second && !recipe.steps.empty() && !recipe.ingredientRuleIds.empty()
            && LocalFoodInterpreter::isPlainCalendarDate(recipe.reviewedOn) && !isBlank(recipe.reviewer)
            && !recipe.sourceIds.empty();
        for (std::string_view sourceId : recipe.sourceIds)
            valid = valid && m_interpreter.source(sourceId) != nullptr;
        std::set<std::string_view> ruleIds;
        for (std::string_view ruleId : recipe.ingredientRuleIds) {
            const ReviewedFoodRule *rule = m_interpreter.ruleForId(ruleId);
            // Rejects a repeated ingredient, an unknown rule id and a rule of another kind; the
            // null test must come before the kind is read.
            valid = valid && ruleIds.insert(ruleId).second && rule && rule->kind == FoodRuleKind::nonAnimal;
        }
        if (!valid)
            throw AppError("Recipe " + std::string(recipe.id)
                + " needs unique reviewed identity, known ingredients and checked sources.");
    }
}
