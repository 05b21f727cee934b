#pragma once

// The character-level pieces the JSON readers and writers share.

#include <nlohmann/json.hpp>

#include <charconv>
#include <string>

namespace json_text {

// One well-formed UTF-8 character: no overlong form, nothing above U+10FFFF.
struct Utf8Char {
    int length = 0; // 0: the bytes at hand are not one
    char32_t codePoint = 0;
};

// The character at `p`. A surrogate in its three-byte form (WTF-8, how a
// decoded "\ud800" escape is kept) counts only when `allowSurrogates`.
Utf8Char decodeUtf8(const unsigned char *p, const unsigned char *end, bool allowSurrogates);

// Appends a code point as UTF-8; a lone surrogate in its three-byte form.
void appendUtf8(std::string &out, char32_t codePoint);

// "\u" and four lower-case hexadecimal digits.
void appendUnitEscape(std::string &out, unsigned unit);

// An ASCII character inside a JSON string: quotation mark, reverse solidus
// and control characters escaped, the rest as it is.
void appendAscii(std::string &out, unsigned char c);

// Writes `value` compactly. `Style` decides what differs between writers:
// `Style::object(out, value)` (member order; it writes each member with
// `writeJson<Style>`), `Style::string(out, text)`, `Style::number(out, double)`
// and `[[noreturn]] Style::refuse()` for a value of no JSON kind.
template<typename Style, typename J>
void writeJson(std::string &out, const J &value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object:
        Style::object(out, value);
        break;
    case nlohmann::json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out.push_back(',');
            first = false;
            writeJson<Style>(out, item);
        }
        out.push_back(']');
        break;
    }
    case nlohmann::json::value_t::string:
        Style::string(out, *value.template get_ptr<const typename J::string_t *>());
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
    case nlohmann::json::value_t::number_float:
        Style::number(out, *value.template get_ptr<const typename J::number_float_t *>());
        break;
    default:
        Style::refuse();
    }
}

// Writes an object's members in the order given (each has key() and value()).
template<typename Style, typename Members>
void writeMembers(std::string &out, const Members &members)
{
    out.push_back('{');
    bool first = true;
    for (const auto &it : members) {
        if (!first)
            out.push_back(',');
        first = false;
        Style::string(out, it.key());
        out.push_back(':');
        writeJson<Style>(out, it.value());
    }
    out.push_back('}');
}

} // namespace json_text
