#include "utils/compact_json.h"

#include <cmath>

namespace {

template<typename J>
bool allFinite(const J &value)
{
    if (value.is_number_float())
        return std::isfinite(value.template get<double>());
    if (value.is_structured()) {
        for (const auto &child : value) {
            if (!allFinite(child))
                return false;
        }
    }
    return true;
}

template<typename J>
std::string write(const J &value)
{
    // dump() would write a non-finite number as null and silently change the value.
    if (!allFinite(value))
        throw JsonFormatError(std::string("Unencodable JSON value."));
    try {
        return value.dump(-1, ' ', false, J::error_handler_t::strict);
    } catch (const nlohmann::json::exception &) {
        throw JsonFormatError(std::string("Unencodable JSON value."));
    }
}

} // namespace

std::string compactJson(const Json &value) { return write(value); }
std::string compactJson(const OrderedJson &value) { return write(value); }
