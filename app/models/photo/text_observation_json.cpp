/*
 * Decodes a result body into a Json value after stricter checks than the JSON library makes by
 * itself. decodeTextObservationJson tests the size, the byte order mark and the UTF-8, then lets
 * JsonFraming walk the text once, and only then builds the value with Json::parse. JsonFraming is
 * a recursive descent over one shared position and builds no values; it keeps just the decoded
 * keys of the objects it is inside. Failures in these steps throw the same message.
 */
#include "models/photo/text_observation_json.h"

#include "utils/json_text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

[[noreturn]] void refuse()
{
    throw JsonFormatError(std::string(kInvalidTextObservationResult));
}

// Well-formed UTF-8 only: no overlong forms, no encoded surrogates, nothing
// above U+10FFFF.
bool isStrictUtf8(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        // ASCII bytes are stepped over directly; the decoder is called only for longer sequences.
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = json_text::decodeUtf8(p, end, false).length;
        // A length of 0 marks a bad sequence, and it must end the loop here, as adding it would
        // never move forward.
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when the number token (already known to be well formed) does not fit
// a double because it is too large; a token too small merely becomes 0.
bool overflowsDouble(std::string_view token)
{
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // from_chars reports the same range error for a value too large and one too small, so the
    // error alone cannot decide.
    if (error == std::errc() && end == token.data() + token.size())
        return false;
    // Out of range: decide by the decimal exponent of the first significant digit.
    std::size_t i = token.front() == '-' ? 1 : 0;
    long long integerDigits = 0;
    long long leadingZeros = 0;
    bool seenSignificant = false;
    bool inFraction = false;
    for (; i < token.size() && (isDigit(token[i]) || token[i] == '.'); ++i) {
        if (token[i] == '.') {
            inFraction = true;
            continue;
        }
        if (!inFraction)
            ++integerDigits;
        if (!seenSignificant) {
            // Zeros before the first significant digit count on both sides of the point: 0.001 has
            // three.
            if (token[i] == '0')
                ++leadingZeros;
            else
                seenSignificant = true;
        }
    }
    // With zeros only, the value is 0 whatever the exponent says.
    if (!seenSignificant)
        return false;
    long long exponent = 0;
    if (i < token.size()) { // 'e' or 'E'
        ++i;
        bool negative = false;
        if (token[i] == '+' || token[i] == '-')
            negative = token[i++] == '-';
        // The cap keeps a very long exponent from overflowing the integer while leaving it far
        // beyond the range of a double.
        for (; i < token.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (token[i] - '0'), 1'000'000'000);
        if (negative)
            exponent = -exponent;
    }
    // This is the power of ten of the first significant digit. 0.001e400 has one integer digit and
    // three leading zeros, so 1 - 1 - 3 + 400 = 397 and it is too large; 1e-400 gives -400 and is
    // let through. The sign is enough, because only values far from 1 get here.
    return integerDigits - 1 - leadingZeros + exponent >= 0;
}

// One pass over the text that refuses what a lenient decoder would let
// through or quietly resolve: depth, raw control characters, lone
// surrogates, duplicate keys, trailing commas and non-finite numbers.
class JsonFraming {
public:
    explicit JsonFraming(std::string_view text) : m_text(text) {}

    void run()
    {
        skipWhitespace();
        value(0);
        skipWhitespace();
        // Anything but white space after the root value is refused.
        if (m_pos != m_text.size())
            refuse();
    }

private:
    // The root is at depth 0, so a value at depth 32 is still read and one at 33 is refused. This
    // also bounds the recursion of value, list and object.
    static constexpr int kMaxDepth = 32;

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }

    void skipWhitespace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    void expect(char c)
    {
        if (atEnd() || peek() != c)
            refuse();
        ++m_pos;
    }

    void value(int depth)
    {
        // The end test guards peek below, and makes an empty body a refusal.
        if (depth > kMaxDepth || atEnd())
            refuse();
        switch (peek()) {
        case '"':
            string(nullptr);
            return;
        case '[':
            list(depth);
            return;
        case '{':
            object(depth);
            return;
        default:
            scalar();
        }
    }

    // At an opening bracket: steps over it, and over the closing one too when
    // nothing stands between them.
    bool isEmpty(char closing)
    {
        ++m_pos;
        skipWhitespace();
        if (!atEnd() && peek() == closing) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // After an item: true at the closing bracket, false at a comma.
    bool closes(char closing)
    {
        skipWhitespace();
        if (atEnd())
            refuse();
        const char c = m_text[m_pos++];
        if (c == closing)
            return true;
        if (c != ',')
            refuse();
        return false;
    }

    void list(int depth)
    {
        if (isEmpty(']'))
            return;
        do {
            skipWhitespace();
            // After a trailing comma the next character is the closing bracket, which scalar reads
            // as an empty token and refuses.
            value(depth + 1);
        } while (!closes(']'));
    }

    void object(int depth)
    {
        if (isEmpty('}'))
            return;
        std::unordered_set<std::string> keys;
        do {
            skipWhitespace();
            // A comma must be followed by another key, so a trailing comma in an object fails
            // here.
            if (atEnd() || peek() != '"')
                refuse();
            std::string key;
            string(&key);
            if (!keys.insert(std::move(key)).second)
                refuse();
            skipWhitespace();
            expect(':');
            skipWhitespace();
            value(depth + 1);
        } while (!closes('}'));
    }

    std::uint32_t hexUnit()
    {
        // The position never passes the end of the text, so this unsigned subtraction cannot wrap.
        if (m_text.size() - m_pos < 4)
            refuse();
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(m_text[m_pos++]);
            if (digit < 0)
                refuse();
            unit = unit * 16 + std::uint32_t(digit);
        }
        return unit;
    }

    // Decodes the string at the current quotation mark into `out` (when
    // given), refusing bad escapes, raw control characters and lone surrogates.
    void string(std::string *out)
    {
        ++m_pos;
        for (;;) {
            if (atEnd())
                refuse();
            const char c = m_text[m_pos++];
            if (c == '"')
                return;
            // Control characters must be escaped; the comparison is unsigned because bytes of 0x80
            // and above may be negative as char.
            if (static_cast<unsigned char>(c) < 0x20)
                refuse();
            if (c != '\\') {
                if (out)
                    out->push_back(c);
                continue;
            }
            if (atEnd())
                refuse();
            const char escape = m_text[m_pos++];
            char plain = 0;
            switch (escape) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': break;
            default: refuse();
            }
            if (escape != 'u') {
                if (out)
                    out->push_back(plain);
                continue;
            }
            std::uint32_t unit = hexUnit();
            // A low surrogate is valid only right after a high one, and that case is consumed
            // below.
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                refuse();
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (m_text.size() - m_pos < 2 || m_text[m_pos] != '\\' || m_text[m_pos + 1] != 'u')
                    refuse();
                m_pos += 2;
                const std::uint32_t low = hexUnit();
                if (low < 0xDC00 || low > 0xDFFF)
                    refuse();
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            if (out)
                json_text::appendUtf8(*out, char32_t(unit));
        }
    }

    void scalar()
    {
        const std::size_t start = m_pos;
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']' || c == '}')
                break;
            ++m_pos;
        }
        const std::string_view token = m_text.substr(start, m_pos - start);
        if (token == "true" || token == "false" || token == "null")
            return;
        // The grammar test must come first: overflowsDouble reads the first character and the one
        // after "e" without checking that they exist.
        if (!isNumber(token) || overflowsDouble(token))
            refuse();
    }

    static bool isNumber(std::string_view t)
    {
        std::size_t i = 0;
        if (i < t.size() && t[i] == '-')
            ++i;
        if (i >= t.size())
            return false;
        // A leading zero stands alone, so "01" stops after the 0 and fails the final length test.
        if (t[i] == '0') {
            ++i;
        } else if (isDigit(t[i])) {
            while (i < t.size() && isDigit(t[i]))
                ++i;
        } else {
            return false;
        }
        if (i < t.size() && t[i] == '.') {
            ++i;
            const std::size_t digits = i;
            while (i < t.size() && isDigit(t[i]))
                ++i;
            // At least one digit must follow the point, so "1." is refused; the exponent below has
            // the same rule.
            if (i == digits)
                return false;
        }
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-'))
                ++i;
            const std::size_t digits = i;
            while (i < t.size() && isDigit(t[i]))
                ++i;
            if (i == digits)
                return false;
        }
        return i == t.size();
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

Json decodeTextObservationJson(QByteArrayView bytes, qsizetype maxBytes)
{
    // A body of exactly maxBytes is accepted. The size is tested first so that an oversized one is
    // never scanned.
    if (bytes.size() > maxBytes)
        refuse();
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    // Refused here because the library would skip a leading byte order mark.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        refuse();
    if (!isStrictUtf8(text))
        refuse();
    // Runs after the UTF-8 test, as it copies raw bytes into the keys it compares.
    JsonFraming(text).run();
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &) {
        // Turns a library exception into the contract's own error, so callers need to handle only
        // JsonFormatError for a bad body.
        refuse();
    }
}
