#pragma once

// Checks shared by the photo reading result contracts.

#include "utils/json_util.h"

#include <QString>

#include <string>
#include <string_view>

namespace observation_rules {

// A lower-case UUID version 4, as the client makes request ids.
bool isLowerUuidV4(std::string_view text);
inline bool isLowerUuidV4(const QString &text) { return isLowerUuidV4(std::string_view(text.toStdString())); }

// Code points of well-formed UTF-8 (a surrogate pair counts once).
qsizetype codePointCount(std::string_view utf8);
qsizetype codePointCount(const QString &text);

// Empty after trimming whitespace (U+FEFF counts as whitespace).
bool isBlank(const QString &text);

// 1 to `maxLength` characters of A-Z, a-z, 0-9, "_" and "-".
bool isIdentity(std::string_view text, std::size_t maxLength);

// The "cancellation" object of a cancelled or expired result.
bool isValidCancellation(const Json &value);

} // namespace observation_rules
