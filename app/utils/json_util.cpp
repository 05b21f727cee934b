/*
 * Parses JSON text into nlohmann values and converts strings between UTF-8 bytes and QString while
 * keeping lone surrogates. Parsing tries nlohmann first; the hand-written reader runs only after a
 * refusal, and only if the text seems to hold a surrogate escape. That reader stores a lone
 * surrogate in its three-byte form, which toQString turns into a single UTF-16 unit and toStd
 * writes back as the same three bytes.
 */
#include "utils/json_util.h"

#include "utils/json_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace json_util {

namespace {

using json_text::appendUtf8;
using json_text::decodeUtf8;

// A JSON text that nlohmann refuses only because a string holds an escaped
// lone surrogate ("\ud800", as a JavaScript server writes one) is read here.
// Raw bytes must still be valid UTF-8; only escapes may leave a surrogate.
template<typename J>
class LoneSurrogateReader {
public:
    // Only pointers into the text are kept, so its bytes must outlive the reader.
    explicit LoneSurrogateReader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size())
    {
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
            m_p += 3; // nlohmann skips a leading byte-order mark too
    }

    std::optional<J> read()
    {
        J value;
        // On failure the half-filled value is dropped here, so the methods below may leave their
        // output and position in any state when they return false.
        if (!readValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (m_p != m_end)
            return std::nullopt;
        return value;
    }

private:
    // Objects and arrays recurse through readValue, so this bounds stack use. The outermost value
    // has depth 0, which lets 4097 nested arrays through and refuses one more.
    static constexpr int kMaxDepth = 4096;

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool literal(std::string_view word)
    {
        // The length test comes first so that the view never reaches past the end. Text following
        // the word, as in "truex", is left for the caller to refuse.
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    bool readValue(J &out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        skipSpace();
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '{': return readObject(out, depth);
        case '[': return readArray(out, depth);
        case '"': {
            std::string s;
            if (!readString(s))
                return false;
            out = J(std::move(s));
            return true;
        }
        case 't': out = true; return literal("true");
        case 'f': out = false; return literal("false");
        case 'n': out = nullptr; return literal("null");
        default: return readNumber(out);
        }
    }

    bool readObject(J &out, int depth)
    {
        ++m_p;
        out = J::object();
        skipSpace();
        // The empty object is handled before the loop because each round demands a key. That also
        // refuses a trailing comma, as in {"a":1,}.
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        while (true) {
            skipSpace();
            std::string key;
            if (m_p >= m_end || *m_p != '"' || !readString(key))
                return false;
            skipSpace();
            if (m_p >= m_end || *m_p != ':')
                return false;
            ++m_p;
            J value;
            if (!readValue(value, depth + 1))
                return false;
            out[key] = std::move(value); // a repeated key keeps the last value, as nlohmann does
            skipSpace();
            if (m_p >= m_end)
                return false;
            if (*m_p == '}') {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return false;
            ++m_p;
        }
    }

    bool readArray(J &out, int depth)
    {
        ++m_p;
        out = J::array();
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        // After a comma a value must follow: in [1,] the closing bracket reaches readNumber, which
        // refuses it.
        while (true) {
            J value;
            if (!readValue(value, depth + 1))
                return false;
            out.push_back(std::move(value));
            skipSpace();
            if (m_p >= m_end)
                return false;
            if (*m_p == ']') {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return false;
            ++m_p;
        }
    }

    bool readHex4(unsigned &unit)
    {
        if (m_end - m_p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_p[i];
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        m_p += 4;
        return true;
    }

    // One raw UTF-8 character, strictly: no overlong form, no surrogate.
    bool copyRawCharacter(std::string &out)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(m_p);
        const json_text::Utf8Char c = decodeUtf8(p, reinterpret_cast<const unsigned char *>(m_end), false);
        if (c.length == 0)
            return false;
        out.append(m_p, size_t(c.length));
        m_p += c.length;
        return true;
    }

    // Starts on the opening quote and ends just past the closing one. Leaving the loop means that
    // the text ran out before the string was closed.
    bool readString(std::string &out)
    {
        ++m_p;
        while (m_p < m_end) {
            // Without the unsigned type, bytes from 0x80 up would be negative where char is signed
            // and would be refused as control characters.
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!copyRawCharacter(out))
                    return false;
                continue;
            }
            if (c != '\\') {
                out.push_back(char(c));
                ++m_p;
                continue;
            }
            ++m_p;
            if (m_p >= m_end)
                return false;
            const char e = *m_p++;
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                unsigned unit = 0;
                if (!readHex4(unit))
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    const char *mark = m_p;
                    m_p += 2;
                    unsigned low = 0;
                    if (!readHex4(low))
                        return false;
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        appendUtf8(out, char32_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                        break;
                    }
                    m_p = mark; // the next escape stands on its own
                }
                appendUtf8(out, char32_t(unit));
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool readNumber(J &out)
    {
        // The token is first checked against the JSON grammar and only then converted as a whole,
        // because std::from_chars also accepts forms that JSON forbids, such as "inf" or leading
        // zeros.
        const char *start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p >= m_end || *m_p < '0' || *m_p > '9')
            return false;
        const char *intStart = m_p;
        // A leading zero ends the integer part, so in "01" the 1 remains unread and the caller
        // refuses it.
        if (*m_p == '0')
            ++m_p;
        else
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        const char *intEnd = m_p;
        const char *fracStart = nullptr;
        const char *fracEnd = nullptr;
        bool integral = true;
        if (m_p < m_end && *m_p == '.') {
            integral = false;
            fracStart = ++m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            fracEnd = m_p;
            if (fracStart == fracEnd)
                return false;
        }
        long exponent = 0;
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            bool negative = false;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                negative = *m_p++ == '-';
            const char *expStart = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
                // Stops growing once it reaches 100000, which keeps it below 1000000 and clear of
                // overflow. Further digits are still consumed as part of the token.
                if (exponent < 100000)
                    exponent = exponent * 10 + (*m_p - '0');
                ++m_p;
            }
            if (expStart == m_p)
                return false;
            if (negative)
                exponent = -exponent;
        }
        // Signed 64 bits are tried first, then unsigned, then double: 9223372036854775808 is
        // stored unsigned, and 18446744073709551616 falls through to double. A negative number too
        // small for the signed type goes straight to double.
        if (integral) {
            std::int64_t signedValue = 0;
            if (std::from_chars(start, m_p, signedValue).ec == std::errc()) {
                out = signedValue;
                return true;
            }
            std::uint64_t unsignedValue = 0;
            if (*start != '-' && std::from_chars(start, m_p, unsignedValue).ec == std::errc()) {
                out = unsignedValue;
                return true;
            }
        }
        double value = 0;
        const auto result = std::from_chars(start, m_p, value);
        if (result.ec == std::errc::result_out_of_range) {
            // Too large is refused, as nlohmann refuses it; too small is zero.
            long magnitude = exponent;
            // from_chars gives the same error for too large and too small, so the power of ten of
            // the first non-zero digit decides. For 123e400 it is 400 + 3 - 1 = 402, which is
            // refused.
            const char *firstDigit = intStart;
            while (firstDigit < intEnd && *firstDigit == '0')
                ++firstDigit;
            if (firstDigit < intEnd) {
                magnitude += long(intEnd - firstDigit) - 1;
            } else if (fracStart) {
                const char *f = fracStart;
                while (f < fracEnd && *f == '0')
                    ++f;
                // 0.001e-400 has two zeros after the point, so -400 - 3 = -403 and the result is
                // zero.
                magnitude -= long(f - fracStart) + 1;
            }
            if (magnitude > 0)
                return false;
            // The sign survives: -1e-400 reads as -0.0.
            value = *start == '-' ? -0.0 : 0.0;
        } else if (result.ec != std::errc() || result.ptr != m_p || !std::isfinite(value)) {
            // Also refuses a conversion that stopped before the end of the token.
            return false;
        }
        out = value;
        return true;
    }

    // Next unread byte and one past the last; the text may lack a terminating zero, so each read
    // needs a bounds check first.
    const char *m_p;
    const char *m_end;
};

// Whether the text holds a "\uD800".."\uDFFF" escape at all; only then can
// a refusal be about a lone surrogate.
bool mayHoldSurrogateEscape(std::string_view text)
{
    for (size_t i = text.find("\\u"); i != std::string_view::npos; i = text.find("\\u", i + 1)) {
        if (i + 3 < text.size() && (text[i + 2] == 'd' || text[i + 2] == 'D')) {
            const char c = text[i + 3];
            if ((c >= '8' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                return true;
        }
    }
    return false;
}

template<typename J>
std::optional<J> parseText(std::string_view text)
{
    // With exceptions off, nlohmann reports a syntax error as a discarded value, which must be
    // tested before use.
    J value = J::parse(text.begin(), text.end(), nullptr, false);
    if (!value.is_discarded())
        return value;
    if (!mayHoldSurrogateEscape(text))
        return std::nullopt;
    return LoneSurrogateReader<J>(text).read();
}

} // namespace

std::optional<Json> tryParse(std::string_view text)
{
    return parseText<Json>(text);
}

std::optional<OrderedJson> tryParseOrdered(std::string_view text)
{
    return parseText<OrderedJson>(text);
}

QString toQString(std::string_view bytes)
{
    // QString::fromUtf8 drops a leading U+FEFF as a byte-order mark and
    // cannot hold a lone surrogate; both are content in a decoded string.
    const bool leadingBom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
    // ED leads U+D000 to U+DFFF, so without it no three-byte surrogate can occur. Some Korean
    // syllables also take the slower path, with the same result.
    if (!leadingBom && bytes.find('\xED') == std::string_view::npos)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    QString out;
    // UTF-16 never needs more units than UTF-8 needs bytes, so this is enough for the whole loop.
    out.reserve(qsizetype(bytes.size()));
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            out.append(QChar(*p++));
            continue;
        }
        const json_text::Utf8Char c = decodeUtf8(p, end, true);
        if (c.length == 0) {
            // Skips a single byte, so decoding resumes at the very next one: a text cut off after
            // E2 82 ends in two replacement characters.
            out.append(QChar(QChar::ReplacementCharacter));
            ++p;
            continue;
        }
        p += c.length;
        if (c.codePoint >= 0x10000) {
            out.append(QChar::highSurrogate(c.codePoint));
            out.append(QChar::lowSurrogate(c.codePoint));
        } else {
            // A surrogate decoded from three bytes goes in as one unit, unpaired.
            out.append(QChar(char16_t(c.codePoint)));
        }
    }
    return out;
}

std::string toStd(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    bool lone = false;
    // Looks for a surrogate outside a pair; the extra step over a low half keeps it from being
    // taken for a lone one.
    for (qsizetype i = 0; i < n && !lone; ++i) {
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            ++i;
        else if (QChar::isSurrogate(units[i]))
            lone = true;
    }
    // toStdString cannot represent a lone surrogate, so it serves only text that has none.
    if (!lone)
        return text.toStdString();
    std::string out;
    // Three bytes per unit is the upper limit, as a pair takes four bytes for its two units.
    out.reserve(size_t(n) * 3);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(u, units[i + 1]));
            ++i;
        } else {
            appendUtf8(out, char32_t(u));
        }
    }
    return out;
}

} // namespace json_util
