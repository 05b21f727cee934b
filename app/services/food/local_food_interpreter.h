#pragma once

#include "data/reviewed_food_rules.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

// The reviewed, source-cited food rules. Creating one checks the whole rule
// base and throws AppError on the first inconsistency. The rules
// must outlive the interpreter.
class LocalFoodInterpreter {
public:
    explicit LocalFoodInterpreter(std::span<const ReviewedFoodRule> rules = reviewedFoodRules(),
        std::span<const FoodSourceReference> sources = foodSourceReferences());

    const ReviewedFoodRule *ruleForId(std::string_view id) const;

    // Lower case, curly apostrophes straightened, hyphens and dashes to
    // spaces, white space collapsed. Other punctuation stays.
    static QString normalizeName(QStringView name);

    // The source map, in its order.
    const std::vector<FoodSourceReference> &sources() const { return m_sources; }
    const FoodSourceReference *source(std::string_view id) const;

    // A plain, real calendar date written YYYY-MM-DD.
    static bool isPlainCalendarDate(std::string_view text);

private:
    std::vector<FoodSourceReference> m_sources;
    std::unordered_map<std::string_view, std::size_t> m_sourceById;
    std::unordered_map<std::string_view, const ReviewedFoodRule *> m_ruleById;
    QHash<QString, const ReviewedFoodRule *> m_ruleByAlias;
};
