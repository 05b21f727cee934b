#pragma once

#include "utils/json_util.h"

#include <QString>

#include <string>
#include <string_view>

// The one byte-exact writing of a decoded JSON value that both the server
// and the app hash: keys sorted by UTF-16 code units, compact, numbers in
// their shortest round-trip form, everything above ASCII as \u escapes.
// Throws std::invalid_argument for a non-finite number.
std::string canonicalJson(const Json &value);
std::string canonicalJson(const OrderedJson &value);

// SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal digits.
QString contentDigest(std::string_view utf8);
QString contentDigest(const QString &text);

// A double as the canonical writer writes it ("2.0", "0.1", "1e+21", "1e-7").
std::string canonicalDouble(double value);
