/*
 * Checks JSON values, throwing JsonFormatError through fail() at the first broken rule, so a
 * normal return means the value passed. strictText decodes the UTF-8 into code points and tests
 * those, but returns the text untrimmed; the trimmed range it computes serves the blank and plain
 * tests alone. The isLowerHex64 overloads report a bool instead, and the JSON ones reject
 * non-strings before handing over to the QString one.
 */
#include "utils/strict_fields.h"

#include <QChar>
#include <QRegularExpression>

#include <string>

namespace {

[[noreturn]] void fail(const char *message) { throw JsonFormatError(std::string(message)); }

// Strict UTF-8 decoding: no overlong forms, no surrogates, nothing past U+10FFFF.
bool decodeUtf8(std::string_view bytes, std::u32string &out)
{
    out.clear();
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // The lead byte and its `extra` followers must all fit: E2 82 at the end of the input
        // leaves 2 bytes where 3 are needed.
        if (n - i <= static_cast<std::size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        // `min` is the smallest value that needs this length, so C0 80, which decodes to 0, is
        // refused as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

// Unicode White_Space.
bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

bool isRefusedControl(char32_t c)
{
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

bool isControlOrFormat(char32_t c)
{
    const auto category = QChar::category(static_cast<char32_t>(c));
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

void strictExactKeys(const OrderedJson &map, std::initializer_list<std::string_view> required,
                     std::initializer_list<std::string_view> optional, const char *refusal)
{
    if (!map.is_object())
        fail(refusal);
    for (const auto key : required) {
        if (!map.contains(key))
            fail(refusal);
    }
    // Presence alone would let extra keys by, so each key is also looked up in both lists; an
    // absent optional key passes.
    for (const auto &item : map.items()) {
        const std::string &key = item.key();
        bool known = false;
        for (const auto k : required)
            known = known || key == k;
        for (const auto k : optional)
            known = known || key == k;
        if (!known)
            fail(refusal);
    }
}

QString strictText(const OrderedJson &value, std::size_t limitBytes, StrictTextOptions options,
                   StrictTextRefusals refusals)
{
    if (!value.is_string())
        fail(refusals.invalid);
    const auto &bytes = value.get_ref<const std::string &>();
    if (bytes.size() > limitBytes)
        fail(refusals.invalid);
    std::u32string chars;
    if (!decodeUtf8(bytes, chars))
        fail(refusals.invalid);
    std::size_t first = 0;
    std::size_t end = chars.size();
    while (first < end && isWhiteSpace(chars[first]))
        ++first;
    while (end > first && isWhiteSpace(chars[end - 1]))
        --end;
    if (!options.allowEmpty && first == end)
        fail(refusals.invalid);
    // Covers the whole text, ends included, and comes before the plain checks, so a forbidden
    // control is reported as `invalid` even when `plain` is set.
    for (const char32_t c : chars) {
        if (isRefusedControl(c))
            fail(refusals.invalid);
    }
    if (options.plain) {
        if (first != 0 || end != chars.size())
            fail(refusals.notPlain);
        for (const char32_t c : chars) {
            // Tab and line feed passed the control check above but belong to Other_Control, so
            // plain text refuses them here.
            if (c == U'<' || c == U'>' || isControlOrFormat(c))
                fail(refusals.notPlain);
        }
    }
    return json_util::toQString(bytes);
}

bool isLowerHex64(const QString &value)
{
    // Anchoring makes the 64 digits the entire text, so a longer hex run or a trailing newline
    // fails.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return re.match(value).hasMatch();
}

bool isLowerHex64(const Json &value)
{
    return value.is_string() && isLowerHex64(json_util::toQString(value.get_ref<const std::string &>()));
}

bool isLowerHex64(const OrderedJson &value)
{
    return value.is_string() && isLowerHex64(json_util::toQString(value.get_ref<const std::string &>()));
}
