#include "models/progress/progress_records.h"

#include <cmath>
#include <cstdint>

namespace {

// Thrown inside a reader when a field has the wrong type; the record then
// reads as its empty form.
struct Unreadable { };

const OrderedJson *member(const OrderedJson &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Any JSON number, truncated toward zero; beyond 64 bits it is the wrong type.
std::optional<qint64> intField(const OrderedJson &object, const char *key)
{
    const OrderedJson *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_unsigned()) {
        if (v->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            throw Unreadable {};
        return qint64(v->get<std::uint64_t>());
    }
    if (v->is_number_integer())
        return v->get<std::int64_t>();
    if (v->is_number_float()) {
        const double whole = std::trunc(v->get<double>());
        if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
            throw Unreadable {};
        return qint64(whole);
    }
    throw Unreadable {};
}

std::optional<QString> textField(const OrderedJson &object, const char *key)
{
    const OrderedJson *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw Unreadable {};
    return json_util::toQString(v->get<std::string>());
}

std::optional<bool> boolField(const OrderedJson &object, const char *key)
{
    const OrderedJson *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        throw Unreadable {};
    return v->get<bool>();
}

std::optional<QDateTime> dateField(const OrderedJson &object, const char *key, const LocalZone &zone)
{
    const std::optional<QString> text = textField(object, key);
    if (!text)
        return std::nullopt;
    auto date = parseIsoDateTime(*text, zone);
    if (!date)
        throw Unreadable {};
    return date;
}

OrderedJson textOrNull(const std::optional<QString> &text)
{
    return text ? OrderedJson(text->toStdString()) : OrderedJson(nullptr);
}

OrderedJson dateOrNull(const std::optional<QDateTime> &date)
{
    return date ? OrderedJson(writeLocalDateTime(*date).toStdString()) : OrderedJson(nullptr);
}

std::optional<OrderedJson> parseObject(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    auto json = json_util::tryParseOrdered(text->toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

template<typename Record, typename Read> Record readOrEmpty(const OrderedJson &json, Read read)
{
    if (!json.is_object())
        return Record {};
    try {
        return read();
    } catch (const Unreadable &) {
        return Record {};
    }
}

} // namespace

LifetimeStats LifetimeStats::fromJson(const OrderedJson &json, const LocalZone &zone)
{
    return readOrEmpty<LifetimeStats>(json, [&] {
        LifetimeStats s;
        s.totalAnswered = intField(json, "totalAnswered").value_or(0);
        s.totalCorrect = intField(json, "totalCorrect").value_or(0);
        s.totalQuizzes = intField(json, "totalQuizzes").value_or(0);
        s.firstPlayDate = dateField(json, "firstPlayDate", zone);
        return s;
    });
}

LifetimeStats LifetimeStats::fromText(const std::optional<QString> &text, const LocalZone &zone)
{
    const auto json = parseObject(text);
    return json ? fromJson(*json, zone) : LifetimeStats {};
}

OrderedJson LifetimeStats::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["totalAnswered"] = totalAnswered;
    json["totalCorrect"] = totalCorrect;
    json["totalQuizzes"] = totalQuizzes;
    json["firstPlayDate"] = dateOrNull(firstPlayDate);
    return json;
}

OrderedJson CategoryRecord::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["answered"] = answered;
    json["correct"] = correct;
    return json;
}

QStringList CategoryStats::keys() const
{
    QStringList result;
    for (const auto &[key, record] : m_records)
        result.append(key);
    return result;
}

const CategoryRecord *CategoryStats::find(const QString &key) const
{
    for (const auto &entry : m_records) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

CategoryRecord &CategoryStats::operator[](const QString &key)
{
    for (auto &entry : m_records) {
        if (entry.first == key)
            return entry.second;
    }
    m_records.emplace_back(key, CategoryRecord {});
    return m_records.back().second;
}

CategoryRecord CategoryStats::record(const QString &key) const
{
    const CategoryRecord *found = find(key);
    return found ? *found : CategoryRecord {};
}

CategoryStats CategoryStats::fromJson(const OrderedJson &json)
{
    return readOrEmpty<CategoryStats>(json, [&] {
        CategoryStats stats;
        for (const auto &[key, value] : json.items()) {
            if (!value.is_object())
                throw Unreadable {};
            CategoryRecord &record = stats[json_util::toQString(key)];
            record.answered = intField(value, "answered").value_or(0);
            record.correct = intField(value, "correct").value_or(0);
        }
        return stats;
    });
}

CategoryStats CategoryStats::fromText(const std::optional<QString> &text)
{
    const auto json = parseObject(text);
    return json ? fromJson(*json) : CategoryStats {};
}

OrderedJson CategoryStats::toJson() const
{
    OrderedJson json = OrderedJson::object();
    for (const auto &[key, record] : m_records)
        json[key.toStdString()] = record.toJson();
    return json;
}

StreakData StreakData::fromJson(const OrderedJson &json, const LocalZone &zone)
{
    return readOrEmpty<StreakData>(json, [&] {
        StreakData s;
        s.currentStreak = intField(json, "currentStreak").value_or(0);
        s.longestStreak = intField(json, "longestStreak").value_or(0);
        s.lastPlayDate = dateField(json, "lastPlayDate", zone);
        s.streakFreezes = intField(json, "streakFreezes").value_or(0);
        s.lastMonthlyFreezeAwarded = textField(json, "lastMonthlyFreezeAwarded");
        s.pendingFreezeToast = boolField(json, "pendingFreezeToast").value_or(false);
        return s;
    });
}

StreakData StreakData::fromText(const std::optional<QString> &text, const LocalZone &zone)
{
    const auto json = parseObject(text);
    return json ? fromJson(*json, zone) : StreakData {};
}

OrderedJson StreakData::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["currentStreak"] = currentStreak;
    json["longestStreak"] = longestStreak;
    json["lastPlayDate"] = dateOrNull(lastPlayDate);
    json["streakFreezes"] = streakFreezes;
    json["lastMonthlyFreezeAwarded"] = textOrNull(lastMonthlyFreezeAwarded);
    json["pendingFreezeToast"] = pendingFreezeToast;
    return json;
}

std::optional<MissedQuestion> MissedQuestion::fromJson(const OrderedJson &json, const LocalZone &zone)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        const auto id = intField(json, "questionId");
        const auto category = textField(json, "category");
        const auto missedAt = dateField(json, "missedAt", zone);
        if (!id || !category || !missedAt)
            return std::nullopt;
        MissedQuestion entry;
        entry.questionId = *id;
        entry.category = *category;
        entry.missedAt = *missedAt;
        entry.missCount = intField(json, "missCount").value_or(1);
        return entry;
    } catch (const Unreadable &) {
        return std::nullopt;
    }
}

std::optional<MissedQuestion> MissedQuestion::fromText(const QString &text, const LocalZone &zone)
{
    const auto json = parseObject(text);
    return json ? fromJson(*json, zone) : std::nullopt;
}

OrderedJson MissedQuestion::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["questionId"] = questionId;
    json["category"] = category.toStdString();
    json["missedAt"] = writeLocalDateTime(missedAt).toStdString();
    json["missCount"] = missCount;
    return json;
}

bool DailyChallengeData::completedToday(const QDateTime &nowUtc) const
{
    return lastCompletedDate && *lastCompletedDate == isoDateText(nowUtc.toUTC().date());
}

DailyChallengeData DailyChallengeData::fromJson(const OrderedJson &json)
{
    return readOrEmpty<DailyChallengeData>(json, [&] {
        DailyChallengeData d;
        d.streak = intField(json, "streak").value_or(0);
        d.allTimeCompletions = intField(json, "allTimeCompletions").value_or(0);
        d.allTimeCorrect = intField(json, "allTimeCorrect").value_or(0);
        d.lastCompletedDate = textField(json, "lastCompletedDate");
        return d;
    });
}

DailyChallengeData DailyChallengeData::fromText(const std::optional<QString> &text)
{
    const auto json = parseObject(text);
    return json ? fromJson(*json) : DailyChallengeData {};
}

OrderedJson DailyChallengeData::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["streak"] = streak;
    json["allTimeCompletions"] = allTimeCompletions;
    json["allTimeCorrect"] = allTimeCorrect;
    json["lastCompletedDate"] = textOrNull(lastCompletedDate);
    return json;
}
