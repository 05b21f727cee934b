#pragma once

// The answer checks of the two forum channels that need no network: header
// rules, request and answer size limits, refusal codes, the answer
// envelopes and the public page readers. Kept apart from the channels so the
// fuzzer reaches every one of them.

#include "models/forum/forum_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

using ForumHeaders = QList<std::pair<QByteArray, QByteArray>>;

namespace forum_wire {

inline constexpr qint64 kNativeRequestLimit = 24576;
inline constexpr qint64 kNativeSuccessCap = 2097152;
inline constexpr qint64 kNativeRefusalCap = 4096;
inline constexpr qint64 kPublicRequestLimit = 4096;
inline constexpr qint64 kPublicCap = 2097152;

inline constexpr const char *kAppRequestHeader = "X-Tovel-App-Request";
inline constexpr const char *kAppRequestValue = "tamsel-native-v1";

// A header's value, names matched without regard to case; repeated headers
// read as one list joined by ", ", as HTTP defines. None when absent.
std::optional<QByteArray> header(const ForumHeaders &headers, const QByteArray &name);

// Lower-cased with blanks removed: "application/json" or
// "application/json;charset=utf-8". A missing value fails.
bool jsonContentType(const std::optional<QByteArray> &value);
// Lower-cased, split at commas, parts trimmed: one part is "no-store". A
// missing value fails.
bool noStore(const std::optional<QByteArray> &value);

// The signed-in channel's declared length: 0 when absent, none when it is not
// a plain decimal count.
std::optional<qint64> nativeDeclaredLength(const std::optional<QByteArray> &value);
// The public channel's declared length rule: absent, or 1 to 10 decimal
// digits of at most 2,097,152.
bool publicDeclaredLengthAllowed(const std::optional<QByteArray> &value);
// Headers no public answer may carry: a cookie, credentials or account data.
bool publicCarriesCredential(const ForumHeaders &headers);

// The body as UTF-8 JSON text of a JSON object; none otherwise.
std::optional<ForumJson> decodeAnswerObject(const QByteArray &body);

// The code of a signed-in refusal: "error" when it is one of the fifteen the
// channel takes from the server, else "forum_unavailable".
QString nativeRefusalCode(const ForumJson &object);
// The code of a public refusal: an object of exactly "error" whose code comes
// with its own status, else "public_reader_unavailable".
QString publicRefusalCode(int status, const ForumJson &object);

// The signed-in envelope's "result": exactly "contract_version", "app_id",
// "operation" and "result" ("Unexpected forum fields."), version 1, app
// "tamsel" and the operation asked for ("Forum authority mismatch.").
ForumJson readForumEnvelope(const ForumJson &object, const QString &operation);
// The same shape on the public channel; any mismatch throws "Public forum
// authority mismatch.".
ForumJson readPublicEnvelope(const ForumJson &object, const QString &operation);

// An author on a public page: the short unavailable form or a public
// available profile; anything else throws "Unavailable public author leaked
// profile metadata." ("Invalid forum object." when it is no object).
void checkPublicAuthor(const ForumJson &author);

// The public results, each refused whole with JsonFormatError.
ForumScope readPublicScope(const ForumJson &result);
ForumCategoryPage readPublicCategoryPage(const ForumJson &result, const ForumScope &scope, qint64 categoryId,
                                         qint64 offset);
ForumTopicPage readPublicTopicPage(const ForumJson &result, const ForumScope &scope, qint64 categoryId,
                                   qint64 topicId, qint64 offset);
ForumPost readPublicPost(const ForumJson &result, const ForumScope &scope, qint64 categoryId, qint64 postId);

} // namespace forum_wire
