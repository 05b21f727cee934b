/*
 * Indexes the reviewed food rules and their sources by id, and refuses to exist if the data is
 * inconsistent. The constructor works in a fixed order: sources first, then rules that cite them,
 * then the components that rules name in one another. After that the lookups ruleForId and source
 * just read the maps and return null for an unknown id. normalizeName gives the form in which
 * aliases are compared, and isPlainCalendarDate checks review dates, also for the recipe matcher.
 */
#include "services/food/local_food_interpreter.h"
#include "utils/app_error.h"

#include <QUrl>

#include <stdexcept>
#include <string>

namespace {

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool isBlank(std::string_view s)
{
    return text(s).trimmed().isEmpty();
}

// Strict parsing rejects malformed addresses instead of repairing them. The address must use
// https, name a host and carry no user name or password.
bool isCheckedAddress(std::string_view address)
{
    const QUrl url(text(address), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

} // namespace

LocalFoodInterpreter::LocalFoodInterpreter(
    std::span<const ReviewedFoodRule> rules, std::span<const FoodSourceReference> sources)
    : m_sources(sources.begin(), sources.end())
{
    // The source map is keyed by id: a repeated id leaves the later source
    // without an entry of its own.
    for (std::size_t i = 0; i < m_sources.size(); ++i)
        m_sourceById.try_emplace(m_sources[i].id, i);
    // Runs once the map is full, so the lookup by id finds an entry for each source; a repeated id
    // fails because its entry holds the earlier position.
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        const FoodSourceReference &source = m_sources[i];
        const bool valid = !source.id.empty() && m_sourceById.at(source.id) == i && !isBlank(source.title)
            && !isBlank(source.locator) && isCheckedAddress(source.url) && isPlainCalendarDate(source.reviewedOn);
        if (!valid)
            throw AppError(
                "Food source " + std::string(source.id) + " lacks valid identity, evidence or review date.");
    }

    // An id is tested before it is entered below, so the second rule with the same id is the one
    // that throws.
    for (const ReviewedFoodRule &rule : rules) {
        bool valid = !m_ruleById.contains(rule.id) && !rule.aliases.empty() && !isBlank(rule.rationale)
            && !rule.sourceIds.empty();
        for (std::string_view sourceId : rule.sourceIds)
            valid = valid && m_sourceById.contains(sourceId);
        if (!valid)
            throw AppError(
                "Food rule " + std::string(rule.id) + " lacks unique identity or checked source evidence.");
        m_ruleById.emplace(rule.id, &rule);
        for (std::string_view alias : rule.aliases) {
            // Aliases clash in their normalised form, even within one rule: "Soy-Milk" and "soy
            // milk" are the same key and throw.
            const QString key = normalizeName(text(alias));
            if (key.isEmpty() || m_ruleByAlias.contains(key))
                throw AppError(
                    "Food rule " + std::string(rule.id) + " has an empty or conflicting alias.");
            m_ruleByAlias.insert(key, &rule);
        }
    }
    // Needs a pass of its own after all rules are entered, so that a rule may name a component
    // that comes later in the list.
    for (const ReviewedFoodRule &rule : rules) {
        for (std::string_view component : rule.componentIds) {
            if (!m_ruleById.contains(component))
                throw AppError(
                    "Food rule " + std::string(rule.id) + " references an unreviewed component.");
        }
    }
}

const ReviewedFoodRule *LocalFoodInterpreter::ruleForId(std::string_view id) const
{
    const auto it = m_ruleById.find(id);
    return it == m_ruleById.end() ? nullptr : it->second;
}

const FoodSourceReference *LocalFoodInterpreter::source(std::string_view id) const
{
    const auto it = m_sourceById.find(id);
    // The map holds positions, not pointers, so a copied or moved interpreter finds sources in its
    // own vector. The returned pointer is valid as long as that vector is.
    return it == m_sourceById.end() ? nullptr : &m_sources[it->second];
}

// Gentler than food_text::normalizeKey, so the two forms can't be mixed: " Crème–Fraîche " becomes
// "crème fraîche" here, but "creme fraiche" there.
QString LocalFoodInterpreter::normalizeName(QStringView name)
{
    const QString lowered = name.toString().toLower();
    QString out;
    out.reserve(lowered.size());
    bool pendingSpace = false;
    for (QChar c : lowered) {
        switch (c.unicode()) {
        case u'\u2018':
        case u'\u2019':
            c = u'\'';
            break;
        case u'-':
        case u'\u2010':
        case u'\u2011':
        case u'\u2013':
        case u'\u2014':
            // The new space falls into the white-space test below, so a dash at either end
            // vanishes and " - " between words gives one space.
            c = u' ';
            break;
        default:
            break;
        }
        if (c.isSpace()) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !out.isEmpty())
            out += u' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

bool LocalFoodInterpreter::isPlainCalendarDate(std::string_view date)
{
    // The length is tested first because the positions that follow are fixed.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return false;
    int fields[3] = { 0, 0, 0 };
    const int starts[3] = { 0, 5, 8 };
    const int lengths[3] = { 4, 2, 2 };
    for (int f = 0; f < 3; ++f) {
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (date[std::size_t(i)] < '0' || date[std::size_t(i)] > '9')
                return false;
            fields[f] = fields[f] * 10 + (date[std::size_t(i)] - '0');
        }
    }
    const int year = fields[0], month = fields[1], day = fields[2];
    // The month must be in range before it indexes the table of days.
    if (month < 1 || month > 12 || day < 1)
        return false;
    // February 29 is accepted for 2024 and 2000 but not for 1900, which divides by 100 and not by
    // 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}
