#pragma once

// Compact JSON text that keeps non-ASCII characters as raw UTF-8, so its
// size is the byte count that request and storage limits are measured in.

#include "utils/json_util.h"

#include <string>

// Throws JsonFormatError "Unencodable JSON value." for a number that is not
// finite or a string that is not valid UTF-8.
std::string compactJson(const Json &value);
std::string compactJson(const OrderedJson &value);
