#include "utils/compact_json.h"

#include "utils/canonical_json.h"

#include <charconv>
#include <cmath>

namespace {

[[noreturn]] void unencodable()
{
    throw JsonFormatError(std::string("Unencodable JSON value."));
}

constexpr char kHex[] = "0123456789abcdef";

void appendUnitEscape(std::string &out, unsigned unit)
{
    const char buf[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                         kHex[unit & 0xF]};
    out.append(buf, 6);
}

// Raw UTF-8 is copied; a kept lone surrogate (three-byte form after 0xED)
// is written as its \u escape; anything else is not text.
void appendString(std::string &out, const std::string &s)
{
    out.push_back('"');
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default:
                if (c < 0x20)
                    appendUnitEscape(out, c);
                else
                    out.push_back(char(c));
            }
            continue;
        }
        int extra = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            unencodable();
        }
        if (end - p <= extra || p[1] < lo || p[1] > hi)
            unencodable();
        for (int i = 2; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                unencodable();
        }
        if (c == 0xED && p[1] >= 0xA0)
            appendUnitEscape(out, 0xD000u | unsigned(p[1] & 0x3F) << 6 | unsigned(p[2] & 0x3F));
        else
            out.append(reinterpret_cast<const char *>(p), size_t(extra + 1));
        p += extra + 1;
    }
    out.push_back('"');
}

template<typename J>
void write(std::string &out, const J &value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (auto it = value.cbegin(); it != value.cend(); ++it) {
            if (!first)
                out.push_back(',');
            first = false;
            appendString(out, it.key());
            out.push_back(':');
            write(out, it.value());
        }
        out.push_back('}');
        break;
    }
    case nlohmann::json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out.push_back(',');
            first = false;
            write(out, item);
        }
        out.push_back(']');
        break;
    }
    case nlohmann::json::value_t::string:
        appendString(out, *value.template get_ptr<const typename J::string_t *>());
        break;
    case nlohmann::json::value_t::boolean:
        out.append(*value.template get_ptr<const typename J::boolean_t *>() ? "true" : "false");
        break;
    case nlohmann::json::value_t::null:
        out.append("null");
        break;
    case nlohmann::json::value_t::number_integer: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, *value.template get_ptr<const typename J::number_integer_t *>());
        out.append(buf, r.ptr);
        break;
    }
    case nlohmann::json::value_t::number_unsigned: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, *value.template get_ptr<const typename J::number_unsigned_t *>());
        out.append(buf, r.ptr);
        break;
    }
    case nlohmann::json::value_t::number_float: {
        // The same shortest round-trip spelling as the canonical writer
        // ("1e-7", "10000000000000000.0"), not dump()'s "1e-07"/"1e+16".
        const double number = *value.template get_ptr<const typename J::number_float_t *>();
        if (!std::isfinite(number))
            unencodable();
        out.append(canonicalDouble(number));
        break;
    }
    default:
        unencodable();
    }
}

template<typename J>
std::string compact(const J &value)
{
    std::string out;
    write(out, value);
    return out;
}

} // namespace

std::string compactJson(const Json &value) { return compact(value); }
std::string compactJson(const OrderedJson &value) { return compact(value); }
