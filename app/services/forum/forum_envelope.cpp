/*
 * Holds stateless checks that turn a raw forum answer into trimmed-down, typed data or a refusal.
 * Headers are gathered with header() and fed to the content type, caching and length rules; the
 * body then goes through decodeAnswerObject(). A refusal object becomes one of a fixed set of
 * codes, while a success object passes an envelope reader that hands back its "result". The public
 * readers take that result and check authors before they let a model class parse the rest. Shape
 * errors in envelopes and pages throw, whereas header and body checks report through their return
 * value.
 */
#include "services/forum/forum_envelope.h"

#include <QSet>

#include <array>
#include <limits>
#include <string_view>

namespace forum_wire {

namespace {

[[noreturn]] void fail(const char *message) { throw JsonFormatError(std::string(message)); }

// Drops spaces and tabs anywhere in the value, not only at its ends, so "application/json;
// charset=utf-8" matches the form without the inner space.
QByteArray withoutBlanks(const QByteArray &value)
{
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c != ' ' && c != '\t')
            out.append(c);
    }
    return out;
}

// An empty value, a sign or a separator fails. A repeated Content-Length that header() joined as
// "10, 10" is therefore no count, even though both halves agree.
bool allDigits(const QByteArray &value)
{
    if (value.isEmpty())
        return false;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool textIs(const ForumJson &value, std::string_view expected)
{
    return value.is_string() && value.get_ref<const std::string &>() == expected;
}

// The type test must come first, because get() throws on a string and would silently turn a
// fraction such as 1.5 into 1.
bool integerIs(const ForumJson &value, qint64 expected)
{
    return json_util::isInteger(value) && value.get<std::int64_t>() == expected;
}

// at() throws its own exception for a missing key, so both callers establish the exact key set
// before they call this.
bool envelopeMatches(const ForumJson &object, const QString &operation)
{
    return integerIs(object.at("contract_version"), 1) && textIs(object.at("app_id"), "tamsel")
           && textIs(object.at("operation"), operation.toStdString());
}

// Each entry of the named list must be an object whose author passes the
// public rule, before the page reader looks at anything else.
void checkPublicAuthors(const ForumJson &result, const char *listKey)
{
    if (!result.is_object())
        fail("Invalid forum object.");
    const auto list = result.find(listKey);
    if (list == result.end() || !list->is_array())
        fail("Invalid forum object.");
    // An empty list passes. The first author that breaks the rule throws, which refuses the whole
    // page instead of dropping one entry.
    for (const ForumJson &item : *list) {
        if (!item.is_object())
            fail("Invalid forum object.");
        const auto author = item.find("author");
        if (author == item.end())
            fail("Invalid forum object.");
        checkPublicAuthor(*author);
    }
}

} // namespace

// Values are joined in the order they arrived: "private" followed by "no-store" reads as "private,
// no-store", which noStore() then accepts. A header that is present but empty still gives a value,
// unlike an absent one.
std::optional<QByteArray> header(const ForumHeaders &headers, const QByteArray &name)
{
    std::optional<QByteArray> found;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            found->append(", ").append(value);
        else
            found = value;
    }
    return found;
}

// The whole value is compared, so a quoted charset, another parameter or a trailing semicolon is
// refused.
bool jsonContentType(const std::optional<QByteArray> &value)
{
    if (!value)
        return false;
    const QByteArray normal = withoutBlanks(value->toLower());
    return normal == "application/json" || normal == "application/json;charset=utf-8";
}

// The directive has to fill its part: "max-age=0, No-Store" passes, while "no-store=1" does not.
bool noStore(const std::optional<QByteArray> &value)
{
    if (!value)
        return false;
    for (const QByteArray &part : value->toLower().split(',')) {
        if (part.trimmed() == "no-store")
            return true;
    }
    return false;
}

// The three outcomes differ for codeOfHead(): an absent length gives 0 and passes its cap test,
// leaving the size to be counted as chunks arrive; a malformed one gives none and is refused; an
// oversized one gives a number above the cap.
std::optional<qint64> nativeDeclaredLength(const std::optional<QByteArray> &value)
{
    if (!value)
        return 0;
    const QByteArray digits = value->trimmed();
    if (!allDigits(digits))
        return std::nullopt;
    // Beyond 18 digits the count is over any cap; keep it from overflowing.
    if (digits.size() > 18)
        return std::numeric_limits<qint64>::max();
    // At most 18 digits get here, and 999,999,999,999,999,999 still fits a qint64.
    return digits.toLongLong();
}

bool publicDeclaredLengthAllowed(const std::optional<QByteArray> &value)
{
    if (!value)
        return true;
    const QByteArray digits = value->trimmed();
    // The tests run left to right, so the conversion sees at most 9,999,999,999. "2097152" passes
    // and "2097153" fails; leading zeros count as digits, so an 11-digit "00000000005" fails too.
    return allDigits(digits) && digits.size() <= 10 && digits.toLongLong() <= kPublicCap;
}

bool publicCarriesCredential(const ForumHeaders &headers)
{
    for (const char *name : {"set-cookie", "authorization", "x-tovel-account-id", "x-tovel-session-revision"}) {
        // Presence alone counts, so one of these headers with an empty value is enough.
        if (header(headers, name))
            return true;
    }
    return false;
}

std::optional<ForumJson> decodeAnswerObject(const QByteArray &body)
{
    auto value = json_util::tryParseOrdered(body);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

// Other keys beside "error" are tolerated here, unlike in publicRefusalCode(). An unlisted code is
// replaced, so a caller only has to handle the codes in this set.
QString nativeRefusalCode(const ForumJson &object)
{
    static const QSet<QString> allowed{
        QStringLiteral("forum_not_activated"),
        QStringLiteral("public_referral_consent_not_activated"),
        QStringLiteral("authentication_required"),
        QStringLiteral("session_changed"),
        QStringLiteral("forum_rate_limited"),
        QStringLiteral("public_confirmation_required"),
        QStringLiteral("legacy_evidence_required"),
        QStringLiteral("legacy_association_requires_review"),
        QStringLiteral("association_unavailable"),
        QStringLiteral("native_read_refused"),
        QStringLiteral("category_outside_scope"),
        QStringLiteral("operation_outside_scope"),
        QStringLiteral("actor_unavailable"),
        QStringLiteral("invalid_forum_request"),
        QStringLiteral("forum_unavailable"),
    };
    const QString fallback = QStringLiteral("forum_unavailable");
    if (!object.is_object())
        return fallback;
    const auto error = object.find("error");
    if (error == object.end() || !error->is_string())
        return fallback;
    const QString code = json_util::toQString(error->get_ref<const std::string &>());
    return allowed.contains(code) ? code : fallback;
}

QString publicRefusalCode(int status, const ForumJson &object)
{
    static const std::array<std::pair<const char *, int>, 6> table{{
        {"invalid_public_request", 400},
        {"public_read_disabled", 403},
        {"public_scope_refused", 403},
        {"public_content_unavailable", 404},
        {"public_rate_limited", 429},
        {"public_reader_unavailable", 503},
    }};
    const QString fallback = QStringLiteral("public_reader_unavailable");
    if (!json_util::hasExactKeys(object, {"error"}))
        return fallback;
    const ForumJson &error = object.at("error");
    for (const auto &[code, codeStatus] : table) {
        // A known code with the wrong status ends the search at once: "public_rate_limited" is
        // returned with 429, but with 503 it becomes the fallback. The fallback is also a listed
        // code, so a caller cannot tell the two cases apart.
        if (textIs(error, code))
            return codeStatus == status ? QString::fromLatin1(code) : fallback;
    }
    return fallback;
}

ForumJson readForumEnvelope(const ForumJson &object, const QString &operation)
{
    // Runs before envelopeMatches(), which relies on these keys being there.
    forumExact(object, {"contract_version", "app_id", "operation", "result"});
    if (!envelopeMatches(object, operation))
        fail("Forum authority mismatch.");
    return object.at("result");
}

ForumJson readPublicEnvelope(const ForumJson &object, const QString &operation)
{
    // The order of the two tests matters: the || stops at a wrong key set, so envelopeMatches()
    // never looks up a missing key.
    if (!json_util::hasExactKeys(object, {"contract_version", "app_id", "operation", "result"})
        || !envelopeMatches(object, operation))
        fail("Public forum authority mismatch.");
    return object.at("result");
}

void checkPublicAuthor(const ForumJson &author)
{
    if (!author.is_object())
        fail("Invalid forum object.");
    const auto availability = author.find("availability");
    if (availability != author.end() && textIs(*availability, "unavailable")) {
        // An unavailable author may hold nothing else: {"availability": "unavailable"} passes, and
        // the same object with a name added is refused, so no profile data gets through under that
        // label.
        forumExact(author, {"availability"});
        return;
    }
    const auto visibility = author.find("visibility");
    // Both markers are required; "available" without "visibility", or with a value other than
    // "public", falls through to the throw. The profile's other keys are not examined here.
    if (availability != author.end() && textIs(*availability, "available") && visibility != author.end()
        && textIs(*visibility, "public"))
        return;
    fail("Unavailable public author leaked profile metadata.");
}

ForumScope readPublicScope(const ForumJson &result)
{
    return ForumScope::publicScope(result);
}

ForumCategoryPage readPublicCategoryPage(const ForumJson &result, const ForumScope &scope, qint64 categoryId,
                                         qint64 offset)
{
    // Has to precede the parse, so that no page is built from a result with a refused author. The
    // scope, category and offset that were asked for go to the parser along with the result.
    checkPublicAuthors(result, "topics");
    return ForumCategoryPage::parse(result, scope, categoryId, offset);
}

ForumTopicPage readPublicTopicPage(const ForumJson &result, const ForumScope &scope, qint64 categoryId,
                                   qint64 topicId, qint64 offset)
{
    checkPublicAuthors(result, "posts");
    return ForumTopicPage::parse(result, scope, categoryId, topicId, offset);
}

ForumPost readPublicPost(const ForumJson &result, const ForumScope &scope, qint64 categoryId, qint64 postId)
{
    if (!result.is_object())
        fail("Invalid forum object.");
    const auto author = result.find("author");
    if (author == result.end())
        fail("Invalid forum object.");
    checkPublicAuthor(*author);
    // The id asked for travels as the expected post, and the other expectations keep their
    // defaults.
    return ForumPost::parse(result, scope, categoryId, {.post = postId});
}

} // namespace forum_wire
