#include "models/photo/text_observation_json.h"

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
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

void appendUtf8(std::string &out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(char(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(char(0xC0 | (codePoint >> 6)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(char(0xE0 | (codePoint >> 12)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (codePoint >> 18)));
        out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    }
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
            if (token[i] == '0')
                ++leadingZeros;
            else
                seenSignificant = true;
        }
    }
    if (!seenSignificant)
        return false;
    long long exponent = 0;
    if (i < token.size()) { // 'e' or 'E'
        ++i;
        bool negative = false;
        if (token[i] == '+' || token[i] == '-')
            negative = token[i++] == '-';
        for (; i < token.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (token[i] - '0'), 1'000'000'000);
        if (negative)
            exponent = -exponent;
    }
    return integerDigits - 1 - leadingZeros + exponent >= 0;
}

// One pass over the text that refuses what a lenient decoder would let
// through or quietly resolve: depth, raw control characters, lone
// surrogates, duplicate keys, trailing commas and non-finite numbers.
class JsonFraming {
public:
    explicit JsonFraming(std::string_view text) : _text(text) {}

    void run()
    {
        skipWhitespace();
        value(0);
        skipWhitespace();
        if (_pos != _text.size())
            refuse();
    }

private:
    static constexpr int kMaxDepth = 32;

    bool atEnd() const { return _pos >= _text.size(); }
    char peek() const { return _text[_pos]; }

    void skipWhitespace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++_pos;
        }
    }

    void expect(char c)
    {
        if (atEnd() || peek() != c)
            refuse();
        ++_pos;
    }

    void value(int depth)
    {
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

    void list(int depth)
    {
        ++_pos;
        skipWhitespace();
        if (!atEnd() && peek() == ']') {
            ++_pos;
            return;
        }
        for (;;) {
            skipWhitespace();
            value(depth + 1);
            skipWhitespace();
            if (atEnd())
                refuse();
            const char c = _text[_pos++];
            if (c == ']')
                return;
            if (c != ',')
                refuse();
        }
    }

    void object(int depth)
    {
        ++_pos;
        skipWhitespace();
        if (!atEnd() && peek() == '}') {
            ++_pos;
            return;
        }
        std::unordered_set<std::string> keys;
        for (;;) {
            skipWhitespace();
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
            skipWhitespace();
            if (atEnd())
                refuse();
            const char c = _text[_pos++];
            if (c == '}')
                return;
            if (c != ',')
                refuse();
        }
    }

    std::uint32_t hexUnit()
    {
        if (_text.size() - _pos < 4)
            refuse();
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(_text[_pos++]);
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
        ++_pos;
        for (;;) {
            if (atEnd())
                refuse();
            const char c = _text[_pos++];
            if (c == '"')
                return;
            if (static_cast<unsigned char>(c) < 0x20)
                refuse();
            if (c != '\\') {
                if (out)
                    out->push_back(c);
                continue;
            }
            if (atEnd())
                refuse();
            const char escape = _text[_pos++];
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
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                refuse();
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (_text.size() - _pos < 2 || _text[_pos] != '\\' || _text[_pos + 1] != 'u')
                    refuse();
                _pos += 2;
                const std::uint32_t low = hexUnit();
                if (low < 0xDC00 || low > 0xDFFF)
                    refuse();
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            if (out)
                appendUtf8(*out, unit);
        }
    }

    void scalar()
    {
        const std::size_t start = _pos;
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']' || c == '}')
                break;
            ++_pos;
        }
        const std::string_view token = _text.substr(start, _pos - start);
        if (token == "true" || token == "false" || token == "null")
            return;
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

    std::string_view _text;
    std::size_t _pos = 0;
};

} // namespace

Json decodeTextObservationJson(QByteArrayView bytes, qsizetype maxBytes)
{
    if (bytes.size() > maxBytes)
        refuse();
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        refuse();
    if (!isStrictUtf8(text))
        refuse();
    JsonFraming(text).run();
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &) {
        refuse();
    }
}
