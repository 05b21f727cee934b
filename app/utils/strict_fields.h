#pragma once

// Strict field readers shared by the record readers (forum, referral,
// learning): they check a value and never repair, trim or default it. A
// check that fails throws JsonFormatError with the caller's fixed message.

#include "utils/json_util.h"

#include <QString>

#include <cstddef>
#include <initializer_list>
#include <string_view>

// Every required key present and no key outside the required and optional
// ones; values are not looked at. Otherwise throws `refusal`.
void strictExactKeys(const OrderedJson &map, std::initializer_list<std::string_view> required,
                     std::initializer_list<std::string_view> optional = {},
                     const char *refusal = "Unexpected fields.");

struct StrictTextOptions {
    bool allowEmpty = false;
    // Nothing trimmable at the ends, no "<" or ">", no control or format character.
    bool plain = false;
};
struct StrictTextRefusals {
    const char *invalid = "Invalid text.";
    const char *notPlain = "Invalid plain text.";
};
// The text unchanged: well-formed UTF-8 of at most `limitBytes` bytes, not
// blank unless `allowEmpty`, without control characters other than tab,
// line feed and carriage return, and plain when asked. Otherwise throws
// `refusals.notPlain` for a text that is only not plain, else `refusals.invalid`.
QString strictText(const OrderedJson &value, std::size_t limitBytes, StrictTextOptions options = {},
                   StrictTextRefusals refusals = {});

// A text of exactly 64 lower-case hexadecimal digits (codes, ids, digests).
bool isLowerHex64(const Json &value);
bool isLowerHex64(const OrderedJson &value);
bool isLowerHex64(const QString &value);
