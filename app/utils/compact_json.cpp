#include "utils/compact_json.h"

#include "utils/canonical_json.h"
#include "utils/json_text.h"

#include <cmath>

namespace {

using namespace json_text;

[[noreturn]] void unencodable()
{
    throw JsonFormatError(std::string("Unencodable JSON value."));
}

// Members in their own order; raw UTF-8 is copied, a kept lone surrogate
// (three-byte form after 0xED) is written as its \u escape, anything else is
// not text.
struct CompactStyle {
    template<typename J>
    static void object(std::string &out, const J &value)
    {
        writeMembers<CompactStyle>(out, value.items());
    }

    static void string(std::string &out, const std::string &s)
    {
        out.push_back('"');
        const auto *p = reinterpret_cast<const unsigned char *>(s.data());
        const auto *end = p + s.size();
        while (p < end) {
            if (*p < 0x80) {
                appendAscii(out, *p++);
                continue;
            }
            const Utf8Char c = decodeUtf8(p, end, true);
            if (c.length == 0)
                unencodable();
            if (c.codePoint >= 0xD800 && c.codePoint <= 0xDFFF)
                appendUnitEscape(out, unsigned(c.codePoint));
            else
                out.append(reinterpret_cast<const char *>(p), size_t(c.length));
            p += c.length;
        }
        out.push_back('"');
    }

    // The same shortest round-trip spelling as the canonical writer
    // ("1e-7", "10000000000000000.0"), not dump()'s "1e-07"/"1e+16".
    static void number(std::string &out, double value)
    {
        if (!std::isfinite(value))
            unencodable();
        out.append(canonicalDouble(value));
    }

    [[noreturn]] static void refuse() { unencodable(); }
};

template<typename J>
std::string compact(const J &value)
{
    std::string out;
    writeJson<CompactStyle>(out, value);
    return out;
}

} // namespace

std::string compactJson(const Json &value) { return compact(value); }
std::string compactJson(const OrderedJson &value) { return compact(value); }
