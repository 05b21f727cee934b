#include "utils/canonical_json.h"

#include "utils/json_text.h"

#include <QCryptographicHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using namespace json_text;

// Decoded JSON text is valid UTF-8; anything else is written code unit by
// code unit as if it were Latin-1 rather than dropped.
void appendString(std::string &out, const std::string &s)
{
    out.push_back('"');
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *end = p + s.size();
    while (p < end) {
        // Copy a run of plain ASCII at once.
        const auto *run = p;
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
            ++p;
        if (p != run)
            out.append(reinterpret_cast<const char *>(run), size_t(p - run));
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            appendAscii(out, c);
            ++p;
            continue;
        }
        unsigned cp = 0;
        int extra = 0;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            appendUnitEscape(out, c);
            ++p;
            continue;
        }
        if (end - p <= extra) {
            appendUnitEscape(out, c);
            ++p;
            continue;
        }
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!ok) {
            appendUnitEscape(out, c);
            ++p;
            continue;
        }
        p += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendUnitEscape(out, 0xD800 + (cp >> 10));
            appendUnitEscape(out, 0xDC00 + (cp & 0x3FF));
        } else {
            appendUnitEscape(out, cp);
        }
    }
    out.push_back('"');
}

// UTF-8 byte order equals code point order, which equals UTF-16 code unit
// order except between U+E000..U+FFFF, kept lone surrogates (lead byte 0xED)
// and the supplementary planes. A key holding a lead byte 0xED or above
// needs the slow comparison.
bool needsUtf16Order(const std::string &key)
{
    for (unsigned char c : key) {
        if (c >= 0xED)
            return true;
    }
    return false;
}

std::u16string toUtf16(const std::string &s)
{
    const QString q = json_util::toQString(s);
    return std::u16string(reinterpret_cast<const char16_t *>(q.utf16()), size_t(q.size()));
}

void appendDouble(std::string &out, double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("canonicalJson: non-finite number");
    if (value == 0) {
        out.append(std::signbit(value) ? "-0.0" : "0.0");
        return;
    }
    // Shortest round-trip digits and decimal exponent, then the ECMAScript
    // layout: plain notation for 1e-7 < |x| < 1e21, exponent form otherwise.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char *p = sci;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    char digits[24];
    int k = 0;
    while (p < r.ptr && *p != 'e') {
        if (*p != '.')
            digits[k++] = *p;
        ++p;
    }
    ++p; // 'e'
    int exponent = 0;
    if (*p == '+')
        ++p;
    std::from_chars(p, r.ptr, exponent);
    const int n = exponent + 1; // position of the decimal point
    if (k <= n && n <= 21) {
        out.append(digits, size_t(k));
        out.append(size_t(n - k), '0');
        out.append(".0");
    } else if (0 < n && n <= 21) {
        out.append(digits, size_t(n));
        out.push_back('.');
        out.append(digits + n, size_t(k - n));
    } else if (-6 < n && n <= 0) {
        out.append("0.");
        out.append(size_t(-n), '0');
        out.append(digits, size_t(k));
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits + 1, size_t(k - 1));
        }
        out.push_back('e');
        out.push_back(n - 1 < 0 ? '-' : '+');
        char expBuf[8];
        const auto e = std::to_chars(expBuf, expBuf + sizeof expBuf, std::abs(n - 1));
        out.append(expBuf, e.ptr);
    }
}

// Keys in UTF-16 code unit order, everything above ASCII escaped, numbers
// in their shortest round-trip form.
struct CanonicalStyle {
    template<typename J>
    static void object(std::string &out, const J &value)
    {
        using Iter = typename J::const_iterator;
        bool slowOrder = false;
        for (Iter it = value.cbegin(); it != value.cend() && !slowOrder; ++it)
            slowOrder = needsUtf16Order(it.key());
        // A std::map-backed object already iterates in byte order, which is the
        // wanted order unless a key holds characters above U+E000.
        if (std::is_same_v<J, Json> && !slowOrder) {
            writeMembers<CanonicalStyle>(out, value.items());
            return;
        }
        std::vector<Iter> members;
        members.reserve(value.size());
        for (Iter it = value.cbegin(); it != value.cend(); ++it)
            members.push_back(it);
        if (slowOrder) {
            std::stable_sort(members.begin(), members.end(),
                             [](const Iter &a, const Iter &b) { return toUtf16(a.key()) < toUtf16(b.key()); });
        } else {
            std::sort(members.begin(), members.end(), [](const Iter &a, const Iter &b) { return a.key() < b.key(); });
        }
        writeMembers<CanonicalStyle>(out, members);
    }

    static void string(std::string &out, const std::string &s) { appendString(out, s); }
    static void number(std::string &out, double value) { appendDouble(out, value); }
    [[noreturn]] static void refuse() { throw std::invalid_argument("canonicalJson: value of no JSON kind"); }
};

template<typename J>
std::string canonical(const J &value)
{
    // Written into a reused buffer so a multi-megabyte bundle is not copied
    // again at every doubling; the result is one exact-size copy.
    thread_local std::string scratch;
    scratch.clear();
    writeJson<CanonicalStyle>(scratch, value);
    std::string out(scratch);
    if (scratch.capacity() > (size_t(64) << 20))
        std::string().swap(scratch);
    return out;
}

} // namespace

std::string canonicalDouble(double value)
{
    std::string out;
    appendDouble(out, value);
    return out;
}

std::string canonicalJson(const Json &value)
{
    return canonical(value);
}

std::string canonicalJson(const OrderedJson &value)
{
    return canonical(value);
}

QString contentDigest(std::string_view utf8)
{
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(utf8.data(), qsizetype(utf8.size())), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex());
}

QString contentDigest(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return contentDigest(std::string_view(utf8.constData(), size_t(utf8.size())));
}
