#pragma once

// Value rules shared by the learning release readers: strict calendar dates,
// public HTTPS addresses, non-blank texts and content digests; and the one
// revision lookup of their catalogs.

#include "utils/json_util.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A text of the exact form YYYY-MM-DD naming a real calendar date
// (2025-02-29 is refused, 2024-02-29 accepted).
std::optional<QDate> learningStrictDate(const OrderedJson &value);
std::optional<QDate> learningStrictDate(const QString &text);

// A date or date-time text; the calendar day as written, or none.
std::optional<QDate> learningLenientDate(const OrderedJson &value);

// The date as YYYY-MM-DD.
QString learningDateText(const QDate &date);

struct LearningUrlRules {
    bool allowPort = true;
};
// An absolute https address with a host and no user information; none otherwise.
std::optional<QUrl> learningHttpsUrl(const QString &text, LearningUrlRules rules = {});

// Blank after trimming white space (the BOM counts as white space here).
bool learningBlank(const QString &text);
// The text of a string value that is not blank; none otherwise.
std::optional<QString> learningNonBlankText(const OrderedJson &value);

// SHA-256 of the canonical JSON of the value, as 64 lower-case hex digits.
QString learningDigest(const OrderedJson &value);

// 64 lower-case hexadecimal digits.
bool learningHex64(const OrderedJson &value);

// The integer value of an integer token (1.0 is not one).
std::optional<qint64> learningInteger(const OrderedJson &value);

// Whether a string value equals the given text exactly.
bool learningTextIs(const OrderedJson &value, std::string_view text);

// The newest revision of the record with `id`, or the given revision; none
// when the newest revision is withdrawn (a retired record is gone as a
// whole), and none when the given one is missing or withdrawn.
template<typename Record, typename IsWithdrawn>
std::optional<Record> learningResolveRevision(const QList<Record> &records, const QString &id,
    std::optional<qint64> revision, IsWithdrawn isWithdrawn)
{
    const Record *newest = nullptr;
    const Record *asked = nullptr;
    for (const Record &record : records) {
        if (record.id != id)
            continue;
        if (!newest || record.revision > newest->revision)
            newest = &record;
        if (revision && record.revision == *revision)
            asked = &record;
    }
    if (!newest || isWithdrawn(*newest))
        return std::nullopt;
    if (!revision)
        return *newest;
    if (!asked || isWithdrawn(*asked))
        return std::nullopt;
    return *asked;
}
