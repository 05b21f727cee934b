/*
 * Converts the player's progress records between stored JSON text and structs. A fromText hands
 * its text to parseObject and the resulting object to fromJson, which pulls the members through a
 * FieldReader. The reader notes a wrong type instead of throwing, so failed() must be asked after
 * the last read, before the record is given out. An absent or null member takes its default, but
 * one mistyped member discards the whole record: readOrEmpty then yields the empty one, while
 * MissedQuestion yields none. The toJson methods write the same keys back, with a missing value as
 * null, which reads as absent again.
 */
#include "models/progress/progress_records.h"

#include <cmath>
#include <cstdint>

namespace {

// Reads the fields of one object. A field of the wrong type reads as none
// and marks the whole reading failed: the record then reads as its empty form.
class FieldReader {
public:
    explicit FieldReader(const OrderedJson &object) : m_object(object) {}

    // Stays true once set, so one check after several reads covers them all.
    bool failed() const { return m_failed; }

    // Any JSON number, truncated toward zero; beyond 64 bits it is the wrong type.
    std::optional<qint64> integer(const char *key)
    {
        const OrderedJson *v = member(key);
        if (!v)
            return std::nullopt;
        // The unsigned test comes first because is_number_integer() is also true for unsigned
        // values; read as signed, one above INT64_MAX would turn negative.
        if (v->is_number_unsigned()) {
            if (v->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
                return fail<qint64>();
            return qint64(v->get<std::uint64_t>());
        }
        if (v->is_number_integer())
            return v->get<std::int64_t>();
        if (v->is_number_float()) {
            // 7.9 reads as 7 and -7.9 as -7.
            const double whole = std::trunc(v->get<double>());
            // The bounds are -2^63, allowed, and 2^63, refused, since INT64_MAX itself has no
            // exact double. The negated form also refuses NaN, and casting a value outside this
            // range would be undefined.
            if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
                return fail<qint64>();
            return qint64(whole);
        }
        return fail<qint64>();
    }

    std::optional<QString> text(const char *key)
    {
        const OrderedJson *v = member(key);
        if (!v)
            return std::nullopt;
        if (!v->is_string())
            return fail<QString>();
        return json_util::toQString(v->get<std::string>());
    }

    std::optional<bool> boolean(const char *key)
    {
        const OrderedJson *v = member(key);
        if (!v)
            return std::nullopt;
        if (!v->is_boolean())
            return fail<bool>();
        return v->get<bool>();
    }

    std::optional<QDateTime> date(const char *key, const LocalZone &zone)
    {
        const std::optional<QString> value = text(key);
        // None means the member is absent or text() has already marked the failure, so nothing
        // more needs marking here.
        if (!value)
            return std::nullopt;
        auto date = parseIsoDateTime(*value, zone);
        // A string that does not parse as a date fails the record just as a number in its place
        // would.
        if (!date)
            return fail<QDateTime>();
        return date;
    }

private:
    const OrderedJson *member(const char *key) const
    {
        const auto it = m_object.find(key);
        // Null counts as absent, not as a wrong type, because toJson writes null for a missing
        // value.
        if (it == m_object.end() || it->is_null())
            return nullptr;
        return &*it;
    }

    // Returns none so that the caller's value_or can carry on with a default; that default never
    // gets out, because the flag rejects the record at the end.
    template<typename T> std::optional<T> fail()
    {
        m_failed = true;
        return std::nullopt;
    }

    // A reference, not a copy: the object must outlive the reader, and member() returns pointers
    // into it.
    const OrderedJson &m_object;
    bool m_failed = false;
};

OrderedJson textOrNull(const std::optional<QString> &text)
{
    return text ? OrderedJson(text->toStdString()) : OrderedJson(nullptr);
}

OrderedJson dateOrNull(const std::optional<QDateTime> &date)
{
    return date ? OrderedJson(writeLocalDateTime(*date).toStdString()) : OrderedJson(nullptr);
}

// None for missing text, for text that does not parse and for a top level that is not an object,
// such as [1, 2].
std::optional<OrderedJson> parseObject(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    auto json = json_util::tryParseOrdered(text->toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

// The record `read` builds from `json`, or its empty form when `json` is not
// an object or a field had the wrong type.
template<typename Record, typename Read> Record readOrEmpty(const OrderedJson &json, Read read)
{
    // Checked before `read` runs, so the readers passed in can rely on having an object.
    if (!json.is_object())
        return Record {};
    return read().value_or(Record {});
}

} // namespace

// {"totalAnswered": 12} gives 12 and zeros elsewhere, but {"totalAnswered": 12, "totalCorrect":
// "9"} gives the empty record: the 12 is dropped too, so counts from a half-readable record never
// mix with defaults.
LifetimeStats LifetimeStats::fromJson(const OrderedJson &json, const LocalZone &zone)
{
    return readOrEmpty<LifetimeStats>(json, [&]() -> std::optional<LifetimeStats> {
        FieldReader fields(json);
        LifetimeStats s;
        s.totalAnswered = fields.integer("totalAnswered").value_or(0);
        s.totalCorrect = fields.integer("totalCorrect").value_or(0);
        s.totalQuizzes = fields.integer("totalQuizzes").value_or(0);
        s.firstPlayDate = fields.date("firstPlayDate", zone);
        if (fields.failed())
            return std::nullopt;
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
    // OrderedJson keeps insertion order, so the order of these assignments is the key order of the
    // stored text.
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

// The pointer leads into the vector and holds only until operator[] adds another category, which
// may move the records.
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
    // Appending keeps the order of first appearance. It can also reallocate, so references from
    // earlier calls must not be kept across a call with a new key.
    m_records.emplace_back(key, CategoryRecord {});
    return m_records.back().second;
}

// Returns a copy and, unlike operator[], adds nothing for an unknown key, which reads as zero
// counts.
CategoryRecord CategoryStats::record(const QString &key) const
{
    const CategoryRecord *found = find(key);
    return found ? *found : CategoryRecord {};
}

CategoryStats CategoryStats::fromJson(const OrderedJson &json)
{
    return readOrEmpty<CategoryStats>(json, [&]() -> std::optional<CategoryStats> {
        CategoryStats stats;
        for (const auto &[key, value] : json.items()) {
            // One bad entry discards the categories already read as well: {"a": {"answered": 3},
            // "b": 5} gives empty stats, not just "a".
            if (!value.is_object())
                return std::nullopt;
            // Each entry gets its own reader, so its failure has to be checked before the loop
            // moves on.
            FieldReader fields(value);
            // The reference is used only within this pass; the next key may move the vector's
            // contents.
            CategoryRecord &record = stats[json_util::toQString(key)];
            record.answered = fields.integer("answered").value_or(0);
            record.correct = fields.integer("correct").value_or(0);
            if (fields.failed())
                return std::nullopt;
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
    // Written in vector order, so reading the text back restores the same category order.
    for (const auto &[key, record] : m_records)
        json[json_util::toStd(key)] = record.toJson();
    return json;
}

StreakData StreakData::fromJson(const OrderedJson &json, const LocalZone &zone)
{
    return readOrEmpty<StreakData>(json, [&]() -> std::optional<StreakData> {
        FieldReader fields(json);
        StreakData s;
        s.currentStreak = fields.integer("currentStreak").value_or(0);
        s.longestStreak = fields.integer("longestStreak").value_or(0);
        s.lastPlayDate = fields.date("lastPlayDate", zone);
        s.streakFreezes = fields.integer("streakFreezes").value_or(0);
        // Kept as text, with no date parsing that could fail the record.
        s.lastMonthlyFreezeAwarded = fields.text("lastMonthlyFreezeAwarded");
        s.pendingFreezeToast = fields.boolean("pendingFreezeToast").value_or(false);
        if (fields.failed())
            return std::nullopt;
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

// questionId, category and missedAt are required, since an entry without them has no meaningful
// default. Only missCount may be absent.
std::optional<MissedQuestion> MissedQuestion::fromJson(const OrderedJson &json, const LocalZone &zone)
{
    if (!json.is_object())
        return std::nullopt;
    FieldReader fields(json);
    const auto id = fields.integer("questionId");
    const auto category = fields.text("category");
    const auto missedAt = fields.date("missedAt", zone);
    // Has to come before the dereferences below, as absent members leave these optionals empty
    // without setting failed().
    if (fields.failed() || !id || !category || !missedAt)
        return std::nullopt;
    MissedQuestion entry;
    entry.questionId = *id;
    entry.category = *category;
    entry.missedAt = *missedAt;
    // An absent count means missed once. A mistyped one also yields 1 here, which is why failed()
    // is asked a second time.
    entry.missCount = fields.integer("missCount").value_or(1);
    if (fields.failed())
        return std::nullopt;
    return entry;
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
    json["category"] = json_util::toStd(category);
    json["missedAt"] = writeLocalDateTime(missedAt).toStdString();
    json["missCount"] = missCount;
    return json;
}

bool DailyChallengeData::completedToday(const QDateTime &nowUtc) const
{
    // Compares the day as text, in UTC rather than local time: for a player at UTC-5, 21:00 is
    // already 02:00 of the next UTC day. Without a stored date the answer is false.
    return lastCompletedDate && *lastCompletedDate == isoDateText(nowUtc.toUTC().date());
}

DailyChallengeData DailyChallengeData::fromJson(const OrderedJson &json)
{
    return readOrEmpty<DailyChallengeData>(json, [&]() -> std::optional<DailyChallengeData> {
        FieldReader fields(json);
        DailyChallengeData d;
        d.streak = fields.integer("streak").value_or(0);
        d.allTimeCompletions = fields.integer("allTimeCompletions").value_or(0);
        d.allTimeCorrect = fields.integer("allTimeCorrect").value_or(0);
        // Stays text, so this record needs no zone for reading, unlike those that hold a
        // QDateTime.
        d.lastCompletedDate = fields.text("lastCompletedDate");
        if (fields.failed())
            return std::nullopt;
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
