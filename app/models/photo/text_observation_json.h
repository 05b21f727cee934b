#pragma once

#include "utils/json_util.h"

#include <QByteArrayView>

// The one refusal of the photo reading service's strict answer reader.
inline constexpr char kInvalidTextObservationResult[] = "Invalid text observation result.";
inline constexpr qsizetype kTextObservationDefaultMaxBytes = 262144;

// Reads an untrusted answer of the photo reading service or the photo
// reservation as one bounded, well-formed UTF-8 JSON value: no byte order
// mark, no nesting deeper than 32, no raw control characters in strings, no
// lone surrogates, no duplicate keys, no trailing commas and only finite
// numbers. Every refusal throws JsonFormatError(kInvalidTextObservationResult);
// other errors (out of memory) pass through.
Json decodeTextObservationJson(QByteArrayView bytes, qsizetype maxBytes = kTextObservationDefaultMaxBytes);
