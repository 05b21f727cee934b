#include "models/photo/observation_rules.h"

namespace observation_rules {

namespace {
bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
} // namespace

bool isLowerUuidV4(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!isLowerHex(c)) {
            return false;
        }
    }
    return text[14] == '4' && (text[19] == '8' || text[19] == '9' || text[19] == 'a' || text[19] == 'b');
}

qsizetype codePointCount(std::string_view utf8)
{
    qsizetype count = 0;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

qsizetype codePointCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool isBlank(const QString &text)
{
    // Unicode white space; a stray byte order mark counts as space too.
    for (QChar c : text) {
        if (!c.isSpace() && c != QChar(0xFEFF))
            return false;
    }
    return true;
}

bool isIdentity(std::string_view text, std::size_t maxLength)
{
    if (text.empty() || text.size() > maxLength)
        return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool isValidCancellation(const Json &value)
{
    if (!json_util::hasExactKeys(value, { "delivery_stopped", "compute" }))
        return false;
    const Json &stopped = value.at("delivery_stopped");
    const Json &compute = value.at("compute");
    if (!stopped.is_boolean() || !stopped.get<bool>() || !compute.is_string())
        return false;
    const std::string &c = compute.get_ref<const std::string &>();
    return c == "not_dispatched" || c == "termination_confirmed" || c == "in_flight" || c == "unknown";
}

} // namespace observation_rules
