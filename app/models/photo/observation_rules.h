#pragma once

// Checks shared by the photo reading result contracts.

#include "utils/json_util.h"

#include <QString>

#include <array>
#include <initializer_list>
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

// Every key in `required` is there and every other one is in `optional`.
bool hasOnlyKeys(const Json &object, std::initializer_list<std::string_view> required,
                 std::initializer_list<std::string_view> optional);

// A contract's one refusal: a failed check throws JsonFormatError with it.
class Refusal {
public:
    constexpr explicit Refusal(const char *message) : m_message(message) {}

    [[noreturn]] void raise() const;
    void require(bool condition) const
    {
        if (!condition)
            raise();
    }
    const std::string &string(const Json &value) const
    {
        require(value.is_string());
        return value.get_ref<const std::string &>();
    }

private:
    const char *m_message;
};

// What sets one photo reading result contract apart.
struct ResultContract {
    std::string_view operation;
    std::string_view schema;
    Refusal refusal;
};

// The "image" of an observation: exactly a width and a height, integers
// equal to those of the photo sent and within the reading limits.
void checkImage(const Json &image, qint64 width, qint64 height, const Refusal &refusal);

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

namespace detail {
// The envelope members every outcome has.
void checkEnvelope(const Json &root, const ResultContract &contract, const std::string &expectedRequestId);
} // namespace detail

// Checks a result's envelope and returns its outcome: only known members,
// the kind, version, operation, request id and schema of the contract, a
// "cancellation" exactly with a cancelled or expired outcome and an
// "observation" exactly with a completed one.
template<typename E, std::size_t N>
E readResultEnvelope(const Json &root, const ResultContract &contract, const EnumNames<E, N> &outcomes,
                     const std::string &expectedRequestId)
{
    const Refusal &refusal = contract.refusal;
    detail::checkEnvelope(root, contract, expectedRequestId);
    const std::optional<E> outcome = outcomes.fromWire(refusal.string(root.at("outcome")));
    refusal.require(outcome.has_value());
    const bool stopped = *outcome == E::cancelled || *outcome == E::expired;
    refusal.require(root.contains("cancellation") == stopped);
    if (stopped)
        refusal.require(isValidCancellation(root.at("cancellation")));
    refusal.require(root.contains("observation") == (*outcome == E::completed));
    return *outcome;
}

} // namespace observation_rules
