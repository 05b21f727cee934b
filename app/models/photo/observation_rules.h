#pragma once

// Checks shared by the photo reading result contracts.

#include "utils/json_util.h"

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace observation_rules {

// A lower-case UUID version 4, as the client makes request ids.
bool isLowerUuidV4(std::string_view text);
inline bool isLowerUuidV4(const QString &text) { return isLowerUuidV4(std::string_view(text.toStdString())); }

// Code points of well-formed UTF-8 (a surrogate pair counts once).
qsizetype codePointCount(std::string_view utf8);
qsizetype codePointCount(const QString &text);

// Empty after trimming whitespace (U+FEFF counts as whitespace).
bool isBlank(const QString &text);

// 1 to `maxLength` characters of A-Z, a-z, 0-9, "_" and "-".
bool isIdentity(std::string_view text, std::size_t maxLength);

// The "cancellation" object of a cancelled or expired result.
bool isValidCancellation(const Json &value);

// The names of an enumeration's values in declaration order: the wire name
// of each and its enumerator name (the same unless given apart).
template<typename E, std::size_t N>
class EnumNames {
public:
    using Names = std::array<std::string_view, N>;

    constexpr EnumNames(std::string_view type, Names names) : EnumNames(type, names, names) {}
    constexpr EnumNames(std::string_view type, Names wire, Names names) : m_type(type), m_wire(wire), m_names(names) {}

    QString wireName(E value) const { return latin1(m_wire[std::size_t(value)]); }
    std::optional<E> fromWire(std::string_view name) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (m_wire[i] == name)
                return E(i);
        }
        return std::nullopt;
    }
    // "Type.name", as the value is written in diagnostics.
    QString toString(E value) const
    {
        return latin1(m_type) + QLatin1Char('.') + latin1(m_names[std::size_t(value)]);
    }

private:
    static QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

    std::string_view m_type;
    Names m_wire;
    Names m_names;
};

} // namespace observation_rules
