/*
 * Ranks the recipes by how many of their ingredients a list of food names supplies. Names and
 * ingredient words pass through VeganClassifier::normalize, so case, accents and punctuation don't
 * affect a match. If at least one recipe matches, the matching ones are returned; otherwise a
 * short list comes back with the fallback flag set.
 */
#include "services/food/recipe_ideas.h"

#include "services/food/vegan_classifier.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kMaxIdeas = 4;
constexpr std::size_t kFallbackIdeas = 3;

} // namespace

RecipeIdeas suggestRecipes(const QStringList &names)
{
    std::vector<std::string> padded;
    for (const QString &name : names) {
        const QString key = VeganClassifier::normalize(name);
        // The spaces around the name let a search for a space plus a word also find its first
        // word. Names with nothing left after normalising are dropped.
        if (!key.isEmpty())
            padded.push_back(' ' + key.toStdString() + ' ');
    }
    // A word must start a word of the name but may end inside one, so "bean"
    // is supplied by "black beans" and "bell pepper" by "red bell peppers".
    auto supplied = [&](std::string_view word) {
        const std::string needle
            = ' ' + VeganClassifier::normalize(QString::fromUtf8(word.data(), qsizetype(word.size()))).toStdString();
        return std::any_of(padded.begin(), padded.end(),
            [&](const std::string &name) { return name.find(needle) != std::string::npos; });
    };

    std::vector<RecipeIdea> ideas;
    for (const VeganRecipe &recipe : veganRecipes()) {
        RecipeIdea idea { &recipe, {}, {} };
        for (const RecipeIngredient &ingredient : recipe.ingredients) {
            const auto words = ingredient.words();
            // The words of an ingredient are alternatives: one supplied word is enough.
            if (std::any_of(words.begin(), words.end(), supplied))
                idea.matched.push_back(ingredient.name);
            else
                idea.missing.push_back(ingredient.name);
        }
        ideas.push_back(std::move(idea));
    }

    RecipeIdeas result;
    std::vector<RecipeIdea> matching;
    std::copy_if(ideas.begin(), ideas.end(), std::back_inserter(matching),
        [](const RecipeIdea &idea) { return !idea.matched.empty(); });
    if (!matching.empty()) {
        // More matches win before fewer gaps: three matched and two missing ranks above two
        // matched and none missing. The id settles ties, so the order doesn't depend on the sort.
        std::sort(matching.begin(), matching.end(), [](const RecipeIdea &a, const RecipeIdea &b) {
            if (a.matched.size() != b.matched.size())
                return a.matched.size() > b.matched.size();
            if (a.missing.size() != b.missing.size())
                return a.missing.size() < b.missing.size();
            return a.recipe->id < b.recipe->id;
        });
        matching.resize(std::min(matching.size(), kMaxIdeas));
        result.ideas = std::move(matching);
        return result;
    }
    // With no matches, the missing count is the whole ingredient count, so short recipes come
    // first and quick ones among equals. Remaining ties keep the table's order.
    std::stable_sort(ideas.begin(), ideas.end(), [](const RecipeIdea &a, const RecipeIdea &b) {
        if (a.missing.size() != b.missing.size())
            return a.missing.size() < b.missing.size();
        return a.recipe->minutes < b.recipe->minutes;
    });
    // Taking the minimum keeps resize from adding empty ideas when there are fewer recipes than
    // the limit.
    ideas.resize(std::min(ideas.size(), kFallbackIdeas));
    result.ideas = std::move(ideas);
    result.fallback = true;
    return result;
}
