/*
 * Holds the field checks that the photo result readers share, from request ids and text lengths to
 * image sizes and key sets. The predicates only answer true or false, while checkImage and
 * checkEnvelope turn a failed check into an exception through the Refusal they are handed, so one
 * contract reports one message. checkEnvelope runs first inside readResultEnvelope, which then
 * reads the outcome and the members that depend on it. No state is kept between calls.
 */
#include "models/photo/observation_rules.h"

namespace observation_rules {

namespace {

constexpr qint64 kMaxSide = 8192;
constexpr qint64 kMaxPixels = 16'777'216;

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
} // namespace

bool isLowerUuidV4(std::string_view text)
{
    // The length comes first because the loop and the last line read fixed positions. Position 14
    // holds the version digit and position 19 the variant, so "4" and one of "8", "9", "a", "b"
    // are needed there.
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
        // Bytes of the form 10xxxxxx continue a character, so counting the others counts
        // characters: "é" is C3 A9 and adds one. This holds only for well-formed UTF-8.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

qsizetype codePointCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the second half of a surrogate pair; a lone surrogate still counts as one.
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
    // The flag must be true, not merely present. The string test also has to precede get_ref
    // below, which throws the JSON library's own exception on another type.
    if (!stopped.is_boolean() || !stopped.get<bool>() || !compute.is_string())
        return false;
    const std::string &c = compute.get_ref<const std::string &>();
    return c == "not_dispatched" || c == "termination_confirmed" || c == "in_flight" || c == "unknown";
}

bool hasOnlyKeys(const Json &object, std::initializer_list<std::string_view> required,
                 std::initializer_list<std::string_view> optional)
{
    for (std::string_view key : required) {
        if (!object.contains(key))
            return false;
    }
    for (const auto &[key, value] : object.items()) {
        const std::string_view k = key;
        bool known = false;
        for (std::string_view r : required)
            known = known || r == k;
        for (std::string_view o : optional)
            known = known || o == k;
        if (!known)
            return false;
    }
    return true;
}

void Refusal::raise() const
{
    throw JsonFormatError(std::string(m_message));
}

void checkImage(const Json &image, qint64 width, qint64 height, const Refusal &refusal)
{
    refusal.require(json_util::hasExactKeys(image, { "width", "height" }));
    refusal.require(json_util::isInteger(image.at("width")) && json_util::isInteger(image.at("height")));
    // The integer test above matters here, as get would cut the fraction off a floating value and
    // could make it match.
    refusal.require(image.at("width").get<qint64>() == width && image.at("height").get<qint64>() == height);
    // Since the sides equal the caller's, this limits both. The side limits are tested before the
    // product, so it stays at or below 8192 * 8192 and cannot overflow. For example 8192 x 2048
    // gives exactly 16,777,216 and passes, while 8192 x 2049 is refused.
    refusal.require(width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide
                    && width * height <= kMaxPixels);
}

void detail::checkEnvelope(const Json &root, const ResultContract &contract, const std::string &expectedRequestId)
{
    const Refusal &refusal = contract.refusal;
    // Must stay first: the at() calls below rely on the required keys being there.
    refusal.require(root.is_object()
                    && hasOnlyKeys(root, { "kind", "contract_version", "operation", "request_id", "outcome" },
                                   { "observation", "cancellation", "$schema" }));
    if (root.contains("$schema"))
        refusal.require(refusal.string(root.at("$schema")) == contract.schema);
    refusal.require(refusal.string(root.at("kind")) == "result");
    const Json &version = root.at("contract_version");
    refusal.require(json_util::isInteger(version) && version.get<qint64>() == 1);
    refusal.require(refusal.string(root.at("operation")) == contract.operation);
    // The caller's own id is checked too, so a malformed one is refused even if the body echoes
    // it.
    refusal.require(isLowerUuidV4(expectedRequestId) && refusal.string(root.at("request_id")) == expectedRequestId);
}

} // namespace observation_rules
