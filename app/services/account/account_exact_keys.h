#pragma once

// Private to the account service's own source files: the exact-key-set test
// every account and sign-in answer passes first.

#include "utils/json_util.h"

#include <initializer_list>
#include <string_view>

// True when `object` is a JSON object with exactly these keys.
bool _hasExactKeys(const Json &object, std::initializer_list<std::string_view> keys);
