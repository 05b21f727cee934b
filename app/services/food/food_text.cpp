/*
 * Turns raw label text and food names into the forms the program compares and shows. normalizeKey
 * builds the comparison key: it lowers case, folds accents, turns other characters into word
 * breaks and passes the result to joinENumbers, and splitWords later takes such a key apart.
 * trimmedSpaces and whitespaceWords work on the raw text instead and return views into it, so the
 * caller's text must outlive their results. displayName makes a separate, readable form that keeps
 * accents and inner punctuation. No state is shared between calls.
 */
#include "services/food/food_text.h"

#include <algorithm>

namespace food_text {

namespace {

// Label texts are matched with the white space of the regular expressions
// that the label rules were written for, which includes no-break and
// typographic spaces.
constexpr char16_t kSpaces[] = u"\t\n\v\f\r \u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005"
                               u"\u2006\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000\ufeff";

// Together with the single space, these are the characters a normal form can hold; normalizeKey
// treats the rest as word breaks.
bool isLowerOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Holds lower-case letters alone, so normalizeKey must lower the text first. A letter missing here
// stays non-ASCII and becomes a word break: "œuf" ends up as "uf". A combining accent is a break
// too, so a decomposed "pâté" gives "pa te".
char16_t foldAccent(char16_t c)
{
    switch (c) {
    case u'á':
    case u'à':
    case u'â':
    case u'ä':
    case u'ã':
    case u'å':
        return u'a';
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
        return u'e';
    case u'í':
    case u'ì':
    case u'î':
    case u'ï':
        return u'i';
    case u'ó':
    case u'ò':
    case u'ô':
    case u'ö':
    case u'õ':
        return u'o';
    case u'ú':
    case u'ù':
    case u'û':
    case u'ü':
        return u'u';
    case u'ñ':
        return u'n';
    case u'ç':
        return u'c';
    default:
        return c;
    }
}

bool isWordChar16(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isApostrophe(char16_t c)
{
    return c == u'\'' || c == u'\u2018' || c == u'\u2019';
}

// "e 471" -> "e471": a lone word e, one space, three or four digits and an
// optional letter, ending a word.
std::string joinENumbers(const std::string &s)
{
    // Without an "e " there is nothing to join, and the key goes back without being rebuilt.
    if (s.find("e ") == std::string::npos)
        return s;
    std::string out;
    out.reserve(s.size());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // The e must be a word by itself: in "cheese 471" the last e follows an s, so nothing is
        // joined.
        if (s[i] == 'e' && (i == 0 || s[i - 1] == ' ') && i + 1 < n && s[i + 1] == ' ') {
            std::size_t j = i + 2;
            while (j < n && isDigit(s[j]))
                ++j;
            const std::size_t digits = j - (i + 2);
            std::size_t end = j;
            if (end < n && isLower(s[end]))
                ++end;
            // "e 47" and "e 12345" fail the digit count and "e 160ab" fails the word-end test, so
            // all three are copied unchanged by the lines below.
            if ((digits == 3 || digits == 4) && (end == n || s[end] == ' ')) {
                out += 'e';
                // Starting the copy at i + 2 leaves out the space: "e 160a" becomes "e160a".
                out.append(s, i + 2, end - (i + 2));
                i = end;
                continue;
            }
        }
        out += s[i];
        ++i;
    }
    return out;
}

// The second argument must already be lower case, because capitals are folded in the first one
// alone. The length test keeps both indexes in range.
bool asciiEqualsIgnoringCase(QStringView text, std::string_view lower)
{
    if (std::size_t(text.size()) != lower.size())
        return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        char16_t c = text[qsizetype(i)].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (c != char16_t(lower[i]))
            return false;
    }
    return true;
}

} // namespace

bool isSpace(char16_t c)
{
    if (c == u' ')
        return true;
    // Settles ordinary ASCII without searching the table; the control characters 0x09 to 0x0d go
    // on to the search.
    if (c < 0x09 || (c > 0x0d && c < 0xa0))
        return false;
    // The count is one short of the array size to leave out the literal's closing null.
    return std::char_traits<char16_t>::find(kSpaces, std::size(kSpaces) - 1, c) != nullptr;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

std::string normalizeKey(QStringView text)
{
    // Plain ASCII text skips the Unicode lower-casing and its copy, since the lambda below lowers
    // A to Z by itself.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    QString lowered;
    QStringView src = text;
    if (!ascii) {
        // The lowered string is declared outside this block because src keeps pointing into it for
        // the rest of the function.
        lowered = text.toString().toLower();
        src = lowered;
    }
    const qsizetype n = src.size();
    auto at = [&](qsizetype i) {
        char16_t c = src[i].unicode();
        if (c >= u'A' && c <= u'Z')
            return char16_t(c + 32);
        return foldAccent(c);
    };
    std::string out;
    out.reserve(std::size_t(n));
    // A break is only remembered and is written just before the next kept character. Runs of
    // breaks therefore give one space, and none appears at the start or end.
    bool pendingSpace = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = at(i);
        if (c < 0x80 && isLowerOrDigit(char(c))) {
            if (pendingSpace && !out.empty())
                out += ' ';
            pendingSpace = false;
            out += char(c);
        } else if (isApostrophe(c) && i + 1 < n && at(i + 1) == u's' && (i + 2 == n || !isWordChar16(at(i + 2)))) {
            // A possessive: the apostrophe goes, the s stays.
        } else {
            // Punctuation, symbols and unfolded letters all separate words here: "Jalapeño-Dip"
            // becomes "jalapeno dip" and "l'eau" becomes "l eau".
            pendingSpace = true;
        }
    }
    // Joining comes last because it expects single spaces and lower case: "E-471" is first "e
    // 471", then "e471".
    return joinENumbers(out);
}

// The words are views into the key, and _match in the classifier subtracts the key's address from
// theirs to get offsets, so they must never be copies. An empty key gives one empty word, not an
// empty list.
std::vector<std::string_view> splitWords(std::string_view key)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find(' ', start);
        if (end == std::string_view::npos)
            end = key.size();
        words.push_back(key.substr(start, end - start));
        // After the last word this is one past the key's size, which ends the loop.
        start = end + 1;
    }
    return words;
}

// Both space tests are needed, as neither set contains the other: QChar::isSpace knows U+0085 but
// not U+FEFF, and isSpace is the reverse. Blank text gives an empty view.
QStringView trimmedSpaces(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (isSpace(s[b].unicode()) || s[b].isSpace()))
        ++b;
    while (e > b && (isSpace(s[e - 1].unicode()) || s[e - 1].isSpace()))
        --e;
    return s.sliced(b, e - b);
}

// Unlike splitWords, this copes with leading, trailing and repeated white space and gives no empty
// words; blank text gives an empty list.
std::vector<QStringView> whitespaceWords(QStringView s)
{
    std::vector<QStringView> words;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i].unicode()))
            ++i;
        const qsizetype start = i;
        while (i < s.size() && !isSpace(s[i].unicode()))
            ++i;
        if (i > start)
            words.push_back(s.sliced(start, i - start));
    }
    return words;
}

// The item name as shown to the user.
QString displayName(QStringView name)
{
    QString s;
    s.reserve(name.size());
    bool pendingSpace = false;
    for (QChar c : name) {
        if (isSpace(c.unicode())) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !s.isEmpty())
            s += u' ';
        pendingSpace = false;
        s += c;
    }
    // Edge punctuation is stripped from the shown name while the same characters stay inside it:
    // "- Salt, fine." is shown as "Salt, fine".
    auto isEdge = [](QChar c) { return c == u' ' || c == u',' || c == u'.' || c == u';' || c == u':' || c == u'-'; };
    qsizetype b = 0, e = s.size();
    while (b < e && isEdge(s[b]))
        ++b;
    while (e > b && isEdge(s[e - 1]))
        --e;
    QStringView view = QStringView(s).sliced(b, e - b);
    // "Contains milk" is shown as "milk". Spaces are already collapsed and trimmed, so one
    // character follows the word and text remains after it; "Contains" alone is kept.
    if (view.size() > 8 && view[8] == u' ' && asciiEqualsIgnoringCase(view.first(8), "contains"))
        view = view.sliced(9);
    QString result = view.toString();

    // Decides whether the name is set in capitals. Four capitals in a row and no a to z are
    // needed, so "WHEAT FLOUR" is lowered while "MSG" and "WHEAT flour" stay as they are.
    bool hasLower = false;
    bool hasNonAscii = false;
    int capitalRun = 0;
    bool longCapitalRun = false;
    for (QChar c : result) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            hasLower = true;
        else if (u >= 0x80)
            hasNonAscii = true;
        capitalRun = (u >= u'A' && u <= u'Z') ? capitalRun + 1 : 0;
        longCapitalRun = longCapitalRun || capitalRun >= 4;
    }
    if (!longCapitalRun || hasLower)
        return result;
    // The loop doesn't see lower-case letters outside ASCII, so upper-casing must change nothing
    // before the name counts as capitals: "GRUYÈRE" is lowered, "GRUYèRE" is kept.
    if (hasNonAscii && result.toUpper() != result)
        return result;
    return result.toLower();
}

} // namespace food_text
