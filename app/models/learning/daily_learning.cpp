/*
 * Turns the daily learning JSON into checked values, and refuses a value rather than repairing it.
 * The binding is parsed first from its release, question, fact and announcement, and a fault in
 * one of them yields no binding. The forum sections come next, and the discussion is then checked
 * against both those sections and the daily learning object it sits in. A fault in sections or
 * discussion costs only that part, so the binding still stands without them. The parsers are
 * noexcept and turn a thrown refusal into their failure result.
 */
#include "models/learning/daily_learning.h"

#include "models/learning/learning_values.h"
#include "utils/canonical_json.h"
#include "utils/strict_fields.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

// Upper bound for topic ids as well as category ids.
constexpr qint64 kMaxCategoryId = 2147483647;

// The type test comes first because get_ref throws on a value that is not a string.
bool matchesText(const OrderedJson &value, const QRegularExpression &pattern)
{
    return value.is_string() && pattern.match(json_util::toQString(value.get_ref<const std::string &>())).hasMatch();
}

const QRegularExpression &releaseVersionPattern()
{
    // Anchoring makes hasMatch cover the whole text. Without it "v1 beta" would pass, because "v1"
    // alone matches.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]{1,80}")));
    return re;
}

const QRegularExpression &identityPattern()
{
    // One leading lower-case letter plus up to 95 more characters, so 96 at most; "1abc" fails on
    // its first character.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]{0,95}")));
    return re;
}

// Accepts null, so lookups can be chained and checked once at the end. The result points into the
// given object and lasts only as long as that object is alive and unchanged. A member holding JSON
// null still gives a non-null pointer.
const OrderedJson *member(const OrderedJson *object, std::string_view key)
{
    if (!object || !object->is_object())
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

// The member when it is an object; none otherwise.
const OrderedJson *objectMember(const OrderedJson &object, std::string_view key)
{
    const OrderedJson *value = member(&object, key);
    return value && value->is_object() ? value : nullptr;
}

// None for a missing value, for one learningInteger refuses, and for anything outside 1 to max,
// both ends included.
std::optional<qint64> positiveInteger(const OrderedJson *value, qint64 max = INT64_MAX)
{
    if (!value)
        return std::nullopt;
    const auto v = learningInteger(*value);
    if (!v || *v < 1 || *v > max)
        return std::nullopt;
    return v;
}

// The digits are returned as they were written, with no change of case.
std::optional<QString> hexText(const OrderedJson *value)
{
    if (!value || !learningHex64(*value))
        return std::nullopt;
    return json_util::toQString(value->get_ref<const std::string &>());
}

std::optional<QString> patternText(const OrderedJson *value, const QRegularExpression &pattern)
{
    if (!value || !matchesText(*value, pattern))
        return std::nullopt;
    return json_util::toQString(value->get_ref<const std::string &>());
}

// Compares the canonical texts because equality on OrderedJson itself also depends on the order of
// members.
bool sameCanonical(const OrderedJson &a, const OrderedJson &b)
{
    return canonicalJson(a) == canonicalJson(b);
}

} // namespace

// ---------------------------------------------------------------------------
// DailyForumSections

const QStringList &DailyForumSections::sectionKeys()
{
    // Serves both as the list of allowed keys and as the number of sections a valid answer must
    // hold.
    static const QStringList keys { QStringLiteral("daily_discussions"), QStringLiteral("recipes"),
        QStringLiteral("eating_out_reviews"), QStringLiteral("nutrition_health") };
    return keys;
}

// Accepts the sections in any order and keeps that order in the result.
std::optional<DailyForumSections> DailyForumSections::tryParse(const OrderedJson &value) noexcept
{
    try {
        if (!json_util::hasExactKeys(value, { "state", "schema_version", "app_id", "scope_sha256", "sections" }))
            return std::nullopt;
        // An empty optional is unequal to 1, so a schema_version that is no integer is refused by
        // the same comparison.
        if (!learningTextIs(value.at("state"), "available") || learningInteger(value.at("schema_version")) != 1
            || !learningTextIs(value.at("app_id"), "tamsel") || !learningHex64(value.at("scope_sha256"))
            || !value.at("sections").is_array())
            return std::nullopt;

        DailyForumSections result;
        result.m_scopeSha256 = json_util::toQString(value.at("scope_sha256").get<std::string>());
        QSet<QString> seenKeys;
        QSet<qint64> seenIds;
        for (const OrderedJson &entry : value.at("sections")) {
            if (!json_util::hasExactKeys(entry, { "key", "name", "category_id" }))
                return std::nullopt;
            const OrderedJson &keyValue = entry.at("key");
            if (!keyValue.is_string())
                return std::nullopt;
            const QString key = json_util::toQString(keyValue.get<std::string>());
            if (!sectionKeys().contains(key) || seenKeys.contains(key))
                return std::nullopt;
            // Two sections may not share a category, even under different keys.
            const auto categoryId = positiveInteger(&entry.at("category_id"), kMaxCategoryId);
            if (!categoryId || seenIds.contains(*categoryId))
                return std::nullopt;
            // Two limits apply: 320 for strictText and 80 UTF-16 units below. A name of 41 emoji
            // outside the basic plane takes 164 UTF-8 bytes but 82 units, so the second limit
            // refuses it.
            const QString name = strictText(entry.at("name"), 320, { .plain = true });
            if (name.size() > 80)
                return std::nullopt;
            seenKeys.insert(key);
            seenIds.insert(*categoryId);
            result._sections.append(ForumSection { key, name, *categoryId });
        }
        // Every key seen is known and distinct, so equal counts mean none is missing; three
        // sections give 3 against 4 and are refused.
        if (seenKeys.size() != sectionKeys().size())
            return std::nullopt;
        return result;
    } catch (...) {
        return std::nullopt;
    }
}

// Scans the whole list instead of stopping at the first hit, so that a duplicate key throws too.
// The returned reference lives no longer than this object.
const ForumSection &DailyForumSections::section(const QString &key) const
{
    const ForumSection *found = nullptr;
    for (const ForumSection &s : _sections) {
        if (s.key != key)
            continue;
        if (found)
            throw std::out_of_range("several forum sections share the key " + key.toStdString());
        found = &s;
    }
    if (!found)
        throw std::out_of_range("no forum section has the key " + key.toStdString());
    return *found;
}

// ---------------------------------------------------------------------------
// DailyDiscussionReference

DailyDiscussionReference DailyDiscussionReference::parseOptional(const OrderedJson &discussion,
    const OrderedJson &dailyLearning, const std::optional<DailyForumSections> &sections) noexcept
{
    // Built before the try block so the catch can return it as well.
    const DailyDiscussionReference unavailable(DailyDiscussionState::unavailable);
    try {
        if (!discussion.is_object())
            return unavailable;
        const OrderedJson *state = member(&discussion, "state");
        // These two states must stand alone: "not_admitted" with an added topic_id becomes
        // unavailable.
        for (const auto &[name, value] : { std::pair { "not_admitted", DailyDiscussionState::notAdmitted },
                 std::pair { "unavailable", DailyDiscussionState::unavailable } }) {
            if (state && learningTextIs(*state, name))
                return json_util::hasExactKeys(discussion, { "state" }) ? DailyDiscussionReference(value) : unavailable;
        }
        const bool available = state && learningTextIs(*state, "available");
        if (!available && !(state && learningTextIs(*state, "pending")))
            return unavailable;

        // A pending discussion must lack topic_id and receipt_sha256, and an available one must
        // have both. A mismatch throws and ends as unavailable.
        if (available)
            strictExactKeys(discussion,
                { "state", "app_id", "challenge_date", "learning_release", "question", "fact", "announcement",
                    "scope_sha256", "category_id", "topic_id", "receipt_sha256" });
        else
            strictExactKeys(discussion,
                { "state", "app_id", "challenge_date", "learning_release", "question", "fact", "announcement",
                    "scope_sha256", "category_id" });

        if (!learningTextIs(discussion.at("app_id"), "tamsel"))
            return unavailable;
        // The date must equal the one in the enclosing object. Sections are required here because
        // the checks below dereference them.
        const OrderedJson *date = member(&dailyLearning, "challenge_date");
        if (!date || !date->is_string() || discussion.at("challenge_date") != *date || !sections)
            return unavailable;
        const OrderedJson &scope = discussion.at("scope_sha256");
        if (!scope.is_string() || json_util::toQString(scope.get<std::string>()) != sections->scopeSha256())
            return unavailable;
        // Needs no range check of its own, since it must equal a category id that was already
        // checked when the sections were parsed.
        const auto categoryId = learningInteger(discussion.at("category_id"));
        if (!categoryId || *categoryId != sections->section(QStringLiteral("daily_discussions")).categoryId)
            return unavailable;
        // The discussion repeats these four values, and each must match the enclosing object. One
        // made for an earlier fact revision is therefore not shown as belonging to this day.
        for (const char *key : { "learning_release", "question", "fact", "announcement" }) {
            const OrderedJson *bound = member(&dailyLearning, key);
            if (!bound || !sameCanonical(discussion.at(key), *bound))
                return unavailable;
        }

        DailyDiscussionReference result(available ? DailyDiscussionState::available : DailyDiscussionState::pending);
        result.m_categoryId = categoryId;
        result.m_scopeSha256 = sections->scopeSha256();
        // Topic and receipt are filled in only for the available state.
        if (available) {
            result.m_topicId = positiveInteger(&discussion.at("topic_id"), kMaxCategoryId);
            result.m_receiptSha256 = hexText(&discussion.at("receipt_sha256"));
            if (!result.m_topicId || !result.m_receiptSha256)
                return unavailable;
        }
        return result;
    } catch (...) {
        return unavailable;
    }
}

// Only available references can match, so a pending one is not the same target even as itself.
bool DailyDiscussionReference::sameTarget(const DailyDiscussionReference &other) const
{
    return _state == DailyDiscussionState::available && other._state == DailyDiscussionState::available
        && m_categoryId == other.m_categoryId && m_topicId == other.m_topicId && m_scopeSha256 == other.m_scopeSha256
        && m_receiptSha256 == other.m_receiptSha256;
}

// ---------------------------------------------------------------------------
// DailyLearningBinding

std::optional<DailyLearningBinding> DailyLearningBinding::tryParse(const OrderedJson &dailyLearning,
    const QString &challengeDate, qint64 questionId, const OrderedJson &forumSections) noexcept
{
    try {
        if (!dailyLearning.is_object())
            return std::nullopt;
        const OrderedJson *schema = member(&dailyLearning, "schema_version");
        const OrderedJson *appId = member(&dailyLearning, "app_id");
        const OrderedJson *state = member(&dailyLearning, "state");
        const OrderedJson *date = member(&dailyLearning, "challenge_date");
        // The caller's date must match, so an answer for another day gives no binding.
        if (!schema || learningInteger(*schema) != 1 || !appId || !learningTextIs(*appId, "tamsel") || !state
            || !learningTextIs(*state, "available") || !date || !learningTextIs(*date, challengeDate.toStdString()))
            return std::nullopt;

        // A missing or non-object member becomes null and passes through the helpers as none, so
        // the single check below covers every way this part can fail.
        const OrderedJson *release = objectMember(dailyLearning, "learning_release");
        const auto releaseVersion = patternText(member(release, "version"), releaseVersionPattern());
        const auto releaseChecksum = hexText(member(release, "checksum"));
        if (!releaseVersion || !releaseChecksum)
            return std::nullopt;

        const OrderedJson *question = objectMember(dailyLearning, "question");
        const auto boundId = positiveInteger(member(question, "id"));
        const auto snapshot = hexText(member(question, "snapshot_sha256"));
        // An empty boundId also differs from questionId. With questionId 42, a document naming
        // question 43 is refused.
        if (questionId < 1 || boundId != questionId || !snapshot)
            return std::nullopt;

        const OrderedJson *fact = objectMember(dailyLearning, "fact");
        const auto factId = patternText(member(fact, "id"), identityPattern());
        const auto factRevision = positiveInteger(member(fact, "revision"));
        const auto factChecksum = hexText(member(fact, "checksum"));
        if (!factId || !factRevision || !factChecksum)
            return std::nullopt;

        const OrderedJson *announcement = objectMember(dailyLearning, "announcement");
        const auto itemId = patternText(member(announcement, "item_id"), identityPattern());
        const auto itemRevision = positiveInteger(member(announcement, "revision"));
        const auto itemChecksum = hexText(member(announcement, "checksum"));
        if (!itemId || !itemRevision || !itemChecksum)
            return std::nullopt;

        DailyLearningBinding binding;
        binding.challengeDate = challengeDate;
        binding.releaseVersion = *releaseVersion;
        binding.releaseChecksum = *releaseChecksum;
        binding.questionId = questionId;
        binding.snapshotSha256 = *snapshot;
        binding.factId = *factId;
        binding.factRevision = *factRevision;
        binding.factChecksum = *factChecksum;
        binding.itemId = *itemId;
        binding.announcementRevision = *itemRevision;
        binding.announcementChecksum = *itemChecksum;
        // Must come before the discussion, which is checked against it. A failure here leaves the
        // binding valid but makes a pending or available discussion unavailable.
        binding.forumSections = DailyForumSections::tryParse(forumSections);
        const OrderedJson *discussion = member(&dailyLearning, "discussion");
        // An absent discussion is passed as JSON null, which is no object and so reads as
        // unavailable.
        binding.discussion = DailyDiscussionReference::parseOptional(
            discussion ? *discussion : OrderedJson(), dailyLearning, binding.forumSections);
        return binding;
    } catch (...) {
        return std::nullopt;
    }
}
