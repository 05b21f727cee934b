/*
 * Converts between code points and their UTF-8 bytes and writes the escapes used inside JSON
 * strings. Nothing here keeps state: the decoder reports through its return value, and the append
 * functions add to the end of the caller's string. Control characters that have no short escape go
 * from appendAscii to appendUnitEscape.
 */
#include "utils/json_text.h"

namespace json_text {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

Utf8Char decodeUtf8(const unsigned char *p, const unsigned char *end, bool allowSurrogates)
{
    // Needs p < end, since the lead byte is read before the bounds check below.
    const unsigned char c = *p;
    int extra = 0;
    // These bound the second byte only: E0 needs at least A0 (else overlong), F4 at most 8F (else
    // above U+10FFFF).
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED && !allowSurrogates)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return {};
    }
    if (end - p <= extra || p[1] < lo || p[1] > hi)
        return {};
    for (int i = 1; i <= extra; ++i) {
        if (!isContinuation(p[i]))
            return {};
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return { extra + 1, cp };
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Only the low 16 bits are written, so a code point above U+FFFF takes two calls, one per
// surrogate.
void appendUnitEscape(std::string &out, unsigned unit)
{
    const char buf[6] = { '\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                          kHex[unit & 0xF] };
    out.append(buf, 6);
}

void appendAscii(std::string &out, unsigned char c)
{
    switch (c) {
    case '"': out.append("\\\""); break;
    case '\\': out.append("\\\\"); break;
    case '\b': out.append("\\b"); break;
    case '\t': out.append("\\t"); break;
    case '\n': out.append("\\n"); break;
    case '\f': out.append("\\f"); break;
    case '\r': out.append("\\r"); break;
    default:
        if (c < 0x20)
            appendUnitEscape(out, c);
        else
            out.push_back(char(c));
    }
}

} // namespace json_text
