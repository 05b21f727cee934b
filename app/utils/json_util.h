#pragma once

#include "utils/app_error.h"
#include "utils/indexed_ordered_map.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

using Json = nlohmann::json;
// Member order kept, lookups indexed (see indexed_ordered_map.h).
using OrderedJson = nlohmann::basic_json<IndexedOrderedMap>;

// A strict reader's one fixed refusal.
class JsonFormatError : public AppError {
public:
    explicit JsonFormatError(const std::string &message) : AppError(message) {}
    explicit JsonFormatError(const QString &message) : AppError(message) {}
    QString message() const { return userMessage(); }
};

namespace json_util {

// Parses text; nullopt when it is not one complete JSON value. A string may
// hold an escaped lone surrogate; raw bytes must be valid UTF-8.
std::optional<Json> tryParse(std::string_view text);
std::optional<OrderedJson> tryParseOrdered(std::string_view text);
inline std::optional<Json> tryParse(const QByteArray &text) { return tryParse(std::string_view(text.constData(), size_t(text.size()))); }
inline std::optional<OrderedJson> tryParseOrdered(const QByteArray &text) { return tryParseOrdered(std::string_view(text.constData(), size_t(text.size()))); }

// An integer token that fits in 64 signed bits. 1.0 is not an integer, and
// neither is a token too large for 64 bits.
template<typename J>
bool isInteger(const J &value)
{
    if (value.is_number_unsigned())
        return value.template get<std::uint64_t>() <= std::uint64_t(INT64_MAX);
    return value.is_number_integer();
}

template<typename J>
bool hasExactKeys(const J &object, std::initializer_list<std::string_view> keys)
{
    if (!object.is_object() || object.size() != keys.size())
        return false;
    for (std::string_view key : keys) {
        if (!object.contains(key))
            return false;
    }
    return true;
}

// Decoded JSON strings are UTF-8 that may also hold lone surrogates in their
// three-byte form (WTF-8), kept from "\ud800"-style escapes. These convert
// without losing either those or a leading U+FEFF, which is content here and
// not a byte-order mark.
QString toQString(std::string_view bytes);
inline QString toQString(const std::string &bytes) { return toQString(std::string_view(bytes)); }
inline QString toQString(const char *bytes) { return toQString(std::string_view(bytes)); }
std::string toStd(const QString &text);

// Strict access: every failure throws the reader's one fixed message.
template<typename J>
class Strict {
public:
    Strict(const J &object, std::string message) : m_object(object), m_message(std::move(message))
    {
        if (!m_object.is_object())
            fail();
    }

    [[noreturn]] void fail() const { throw JsonFormatError(m_message); }

    void requireExactKeys(std::initializer_list<std::string_view> keys) const
    {
        if (!hasExactKeys(m_object, keys))
            fail();
    }
    bool has(std::string_view key) const { return m_object.contains(key); }

    const J &value(std::string_view key) const
    {
        const auto it = m_object.find(key);
        if (it == m_object.end())
            fail();
        return *it;
    }
    std::string string(std::string_view key) const
    {
        const J &v = value(key);
        if (!v.is_string())
            fail();
        return v.template get<std::string>();
    }
    QString qstring(std::string_view key) const { return toQString(string(key)); }
    std::int64_t integer(std::string_view key) const
    {
        const J &v = value(key);
        if (!isInteger(v))
            fail();
        return v.template get<std::int64_t>();
    }
    double number(std::string_view key) const
    {
        const J &v = value(key);
        if (!v.is_number())
            fail();
        return v.template get<double>();
    }
    bool boolean(std::string_view key) const
    {
        const J &v = value(key);
        if (!v.is_boolean())
            fail();
        return v.template get<bool>();
    }
    const J &object(std::string_view key) const
    {
        const J &v = value(key);
        if (!v.is_object())
            fail();
        return v;
    }
    const J &array(std::string_view key) const
    {
        const J &v = value(key);
        if (!v.is_array())
            fail();
        return v;
    }
    bool isNull(std::string_view key) const { return value(key).is_null(); }

private:
    const J &m_object;
    std::string m_message;
};

// Lenient access: a missing or wrongly typed member gives nullopt.
template<typename J>
std::optional<std::string> optString(const J &object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->template get<std::string>();
}

template<typename J>
std::optional<QString> optQString(const J &object, std::string_view key)
{
    auto s = optString(object, key);
    if (!s)
        return std::nullopt;
    return toQString(*s);
}

template<typename J>
std::optional<std::int64_t> optInteger(const J &object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !isInteger(*it))
        return std::nullopt;
    return it->template get<std::int64_t>();
}

template<typename J>
std::optional<double> optNumber(const J &object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->template get<double>();
}

template<typename J>
std::optional<bool> optBool(const J &object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return std::nullopt;
    return it->template get<bool>();
}

} // namespace json_util
