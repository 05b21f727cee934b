#pragma once

#include "utils/json_util.h"

#include <functional>
#include <string>

// The message of the JsonFormatError that `f` throws; "" when it throws none.
inline std::string refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const JsonFormatError &error) {
        return error.what();
    }
    return {};
}
