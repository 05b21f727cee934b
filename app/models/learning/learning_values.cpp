/*
 * Holds the low-level rules that decide whether a JSON value or text counts as a date, address,
 * text, integer or digest. The date, text and integer readers test the JSON type first and answer
 * a wrong one with none, so callers can chain them without catching exceptions. The strict date
 * check on plain text is the base of the other date readers, and the blank test and the address
 * check share one definition of white space.
 */
#include "models/learning/learning_values.h"

#include "utils/canonical_json.h"
#include "utils/strict_fields.h"

#include <QDateTime>

namespace {

// QChar::isDigit would also accept digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isTrimmedSpace(QChar c)
{
    // QChar::isSpace does not cover U+FEFF, so it is added by hand.
    return c.isSpace() || c == QChar(0xFEFF);
}

} // namespace

std::optional<QDate> learningStrictDate(const QString &text)
{
    // The length test comes first because the fixed positions are indexed without further checks.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    for (int i : { 0, 1, 2, 3, 5, 6, 8, 9 }) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
    }
    const int year = text.left(4).toInt();
    const int month = text.mid(5, 2).toInt();
    const int day = text.mid(8, 2).toInt();
    // Year 0 has no QDate; no release is dated then.
    const QDate date(year, month, day);
    // QDate does not carry overflow into the next month, so 2025-04-31 passes the digit loop but
    // is refused here.
    if (!date.isValid() || learningDateText(date) != text)
        return std::nullopt;
    return date;
}

std::optional<QDate> learningStrictDate(const OrderedJson &value)
{
    if (!value.is_string())
        return std::nullopt;
    return learningStrictDate(json_util::toQString(value.get_ref<const std::string &>()));
}

std::optional<QDate> learningLenientDate(const OrderedJson &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = json_util::toQString(value.get_ref<const std::string &>());
    if (auto date = learningStrictDate(text))
        return date;
    if (text.size() < 11 || !learningStrictDate(text.left(10)))
        return std::nullopt;
    const QChar separator = text[10];
    if (separator != u'T' && separator != u't' && separator != u' ')
        return std::nullopt;
    QString isoText = text;
    // One separator lets the three accepted spellings be parsed alike.
    isoText[10] = u'T';
    // Parsed only to prove that the time part is real. "2024-03-01T23:30:00-05:00" still gives
    // 2024-03-01, although it is already 2 March in UTC.
    const QDateTime time = QDateTime::fromString(isoText, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // The day as written, whatever offset follows it.
    return learningStrictDate(text.left(10));
}

QString learningDateText(const QDate &date)
{
    // Zero padding keeps the width at ten for years up to 9999, which the comparison in
    // learningStrictDate relies on.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

std::optional<QUrl> learningHttpsUrl(const QString &text, LearningUrlRules rules)
{
    for (const QChar c : text) {
        // Spaces and controls are never part of an address.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || isTrimmedSpace(c))
            return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return std::nullopt;
    // The authority as written: "https://" up to the first "/", "?" or "#".
    QString authority = text.mid(8);
    // Cutting at all three marks keeps a later ":" or "@" out of the tests below: "host/a:b?c@d"
    // becomes "host".
    for (const QChar end : { u'/', u'?', u'#' })
        authority = authority.section(end, 0, 0);
    if (!text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return std::nullopt;
    // The raw text is searched as well, because an empty user name before "@" leaves userInfo
    // empty.
    if (!url.userInfo().isEmpty() || authority.contains(u'@'))
        return std::nullopt;
    if (!rules.allowPort) {
        // Any ":" after the host is an explicit (possibly empty) port.
        const qsizetype bracket = authority.lastIndexOf(u']');
        // The search starts at the closing bracket so that colons inside an IPv6 host do not
        // count: "[::1]" passes, while "[::1]:8443" has a colon at index 5 and is refused.
        if (url.port() != -1 || authority.indexOf(u':', bracket < 0 ? 0 : bracket) >= 0)
            return std::nullopt;
    }
    return url;
}

// Empty text counts as blank, since the loop finds nothing to object to.
bool learningBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!isTrimmedSpace(c))
            return false;
    }
    return true;
}

std::optional<QString> learningNonBlankText(const OrderedJson &value)
{
    if (!value.is_string())
        return std::nullopt;
    QString text = json_util::toQString(value.get_ref<const std::string &>());
    if (learningBlank(text))
        return std::nullopt;
    // Returned as written, with surrounding white space kept.
    return text;
}

QString learningDigest(const OrderedJson &value)
{
    // Hashing the canonical form makes the digest independent of the spacing in the original text.
    return contentDigest(canonicalJson(value));
}

bool learningHex64(const OrderedJson &value)
{
    return isLowerHex64(value);
}

std::optional<qint64> learningInteger(const OrderedJson &value)
{
    if (!json_util::isInteger(value))
        return std::nullopt;
    return value.get<std::int64_t>();
}

bool learningTextIs(const OrderedJson &value, std::string_view text)
{
    // The type test must come first, because get_ref throws on a value that is not a string. The
    // match is byte for byte, without trimming or case folding.
    return value.is_string() && value.get_ref<const std::string &>() == text;
}
