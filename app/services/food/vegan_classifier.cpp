/*
 * Reads an ingredient label and decides for its entries whether they are vegan, usually vegan, not
 * vegan or unknown. The constructor indexes the ingredient table by normalised name and plural.
 * classify then sends the label through _items, which cleans and splits the text, _expand, which
 * turns brackets into nested parts, and _classifyItem, which weighs an item against its parts
 * using _match. classifyName skips the label steps and judges one name. After construction the
 * index is only read, and the table's rows must outlive the classifier because entries point to
 * them.
 */
#include "services/food/vegan_classifier.h"
#include "utils/app_error.h"

#include "services/food/food_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_set>

// One label entry with its nested content: "chocolate (sugar, cocoa)" is an item named chocolate
// with two parts.
struct VeganClassifier::Item {
    QString name; // as cut from the label, not normalised
    std::vector<Item> parts; // read from the brackets that followed it
};

// A result on its way to becoming an IngredientFinding. The key lets classify drop repeats, and a
// missing status means the name is unknown.
struct VeganClassifier::Found {
    QString name;
    std::string key; // normalised name
    std::optional<IngredientStatus> status;
    // A view of the table's text; classify and classifyName copy it into a QString before it
    // leaves the classifier.
    std::optional<std::string_view> family;
};

using namespace food_text;

namespace {

// Brackets are read this many levels deep; deeper content is dropped.
constexpr int kMaxBracketDepth = 7;

// Rewrites \s outside and inside character classes to the white space of
// label texts (food_text::isSpace), no-break and typographic spaces included.
QString withSpaces(const char *pattern)
{
    static const QString spaceChars = QStringLiteral(
        "\\t\\n\\x0b\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}");
    const QString in = QString::fromLatin1(pattern);
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        // An escape is copied as a pair, so an escaped bracket isn't taken for the start or end of
        // a character class.
        if (c == u'\\' && i + 1 < in.size()) {
            if (in[i + 1] == u's')
                out += inClass ? spaceChars : QStringLiteral("[") + spaceChars + QStringLiteral("]");
            else
                out += in.mid(i, 2);
            ++i;
            continue;
        }
        if (c == u'[')
            inClass = true;
        else if (c == u']')
            inClass = false;
        out += c;
    }
    return out;
}

QRegularExpression pattern(const char *source, bool caseInsensitive)
{
    QRegularExpression re(withSpaces(source),
        caseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
    // Compiles the pattern now instead of during its first matches.
    re.optimize();
    return re;
}

struct LabelPatterns {
    // The word needs a colon or hyphen after it, so "ingredients" inside a sentence doesn't start
    // the panel.
    QRegularExpression panelStart = pattern(R"(\bingredients?\s*[:\-])", true);
    QRegularExpression panelEnd = pattern(
        R"(\b(?:nutrition(?:al)? (?:facts|information)|distributed by|manufactured (?:by|for)|net (?:wt|weight)|serving size|directions|storage)\b)",
        true);
    QRegularExpression lineBreaks = pattern(R"([\r\n]+)", false);
    // Matches a percentage together with its brackets, such as "(min. 40%)" or "(12,5 %)".
    QRegularExpression bracketedPercent
        = pattern(R"(\(\s*(?:min\.?|max\.?|minimum|maximum)?\s*\d+(?:[.,]\d+)?\s*%\s*\))", true);
    QRegularExpression percent = pattern(R"(\d+(?:[.,]\d+)?\s*%)", false);
    // Written for text whose percentages are already gone: "contains less than 2% of: salt"
    // arrives without the "2%" and matches up to the colon.
    QRegularExpression ofHeading = pattern(R"(\b(?:contains\s+)?(?:less than\s+)?(?:or less\s+)?of\s*:)", true);
    QRegularExpression lessThan = pattern(R"(\b(?:contains\s+)?(?:less than|or less)\b(?:\s+of)?)", true);
    // Cross-contact, advisory and storage statements, each up to the next full stop.
    std::array<QRegularExpression, 7> crossContact {
        pattern(R"(\bmay (?:also )?contain\b[^.]*)", true),
        pattern(R"(\btraces? of\b[^.]*)", true),
        pattern(
            R"(\b(?:produced|manufactured|made|processed|packed|packaged)\b[^.]*?\b(?:facility|factory|equipment|site|line|premises)\b[^.]*)",
            true),
        pattern(R"(\b(?:allergy|allergen) (?:advice|information)\b[^.]*)", true),
        pattern(R"(\bfor allergens\b[^.]*)", true),
        pattern(R"(\bnot suitable for\b[^.]*)", true),
        pattern(R"(\b(?:best before|store in|keep refrigerated|once opened)\b[^.]*)", true),
    };
    QRegularExpression andOr = pattern(R"(\s+(?:and/or|and|or|&)\s+)", true);
};

const LabelPatterns &labelPatterns()
{
    // Built on first use and shared by later calls, since compiling the patterns for each label
    // would be costly.
    static const LabelPatterns patterns;
    return patterns;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Texts that are never an ingredient of their own: headings and filler words.
bool isSkipWord(std::string_view key)
{
    // Compared in normalised form, so "Non-GMO" is found as "non gmo". A skipped heading still has
    // its parts read: "contains (milk)" gives a finding for milk.
    static const std::unordered_set<std::string_view> words { "ingredient", "ingredients", "contains", "organic",
        "certified organic", "non gmo", "fairtrade", "fair trade", "and", "or", "of", "the", "with", "from", "added",
        "natural", "artificial", "e", "ins", "other", "less", "min", "max", "to", "for", "as" };
    return words.contains(key);
}

// Claims such as "no added sugar", "gluten free" or "kosher".
bool isClaim(std::string_view key)
{
    for (std::string_view prefix :
        { "no", "without", "free from", "contains no", "does not contain", "suitable for" }) {
        // The prefix must end at a word boundary: "no added sugar" is a claim, "nougat" is not.
        if (startsWith(key, prefix) && (key.size() == prefix.size() || key[prefix.size()] == ' '))
            return true;
    }
    constexpr std::string_view freeSuffix = " free";
    if (key.size() > freeSuffix.size() && key.ends_with(freeSuffix)) {
        const std::string_view word = key.substr(0, key.size() - freeSuffix.size());
        // Just one word may stand before "free", because a space fails the letter test: "gluten
        // free" is a claim, "gluten and dairy free" is not.
        if (std::all_of(word.begin(), word.end(), isLower))
            return true;
    }
    return key == "vegan" || key == "vegetarian" || key == "kosher" || key == "halal";
}

// Both fields are views into the key given to parseENumber, so they are valid only while that key
// is.
struct ENumber {
    std::string_view digits;
    std::string_view letter;
};

// An E or INS number: "e471", "ins 471", "471", "e160a", "e150 ii".
std::optional<ENumber> parseENumber(std::string_view key)
{
    std::size_t pos = 0;
    // A bare number starts at position 0. Ordinary words with a leading e, such as "egg", also
    // pass here and fail the digit count below.
    if (startsWith(key, "ins "))
        pos = 4;
    else if (startsWith(key, "e"))
        pos = 1;
    std::size_t end = pos;
    while (end < key.size() && isDigit(key[end]))
        ++end;
    if (end - pos < 3 || end - pos > 4)
        return std::nullopt;
    ENumber number { key.substr(pos, end - pos), {} };
    if (end < key.size() && isLower(key[end])) {
        number.letter = key.substr(end, 1);
        ++end;
    }
    if (end == key.size())
        return number;
    if (key[end] != ' ' || end + 1 == key.size())
        return std::nullopt;
    // After a space, only the letters i, v and x may follow. "e150 ii" is read as 150 and the
    // suffix is dropped, while "471 mg" is no E number.
    for (std::size_t i = end + 1; i < key.size(); ++i) {
        if (key[i] != 'i' && key[i] != 'v' && key[i] != 'x')
            return std::nullopt;
    }
    return number;
}

// A certified colour such as "red 40", "fd c yellow no 5" or "blue 1 aluminum lake".
bool isCertifiedColour(std::string_view key)
{
    // Normalising turns "FD&C" into "fd c", which is the form tested here.
    if (startsWith(key, "fd c "))
        key.remove_prefix(5);
    bool colour = false;
    for (std::string_view name : { "red ", "yellow ", "blue ", "green ", "orange ", "citrus red " }) {
        if (startsWith(key, name)) {
            key.remove_prefix(name.size());
            colour = true;
            break;
        }
    }
    if (!colour)
        return false;
    if (startsWith(key, "no "))
        key.remove_prefix(3);
    std::size_t digits = 0;
    while (digits < key.size() && isDigit(key[digits]))
        ++digits;
    // One or two digits are required, so "red pepper" fails.
    if (digits < 1 || digits > 2)
        return false;
    key.remove_prefix(digits);
    // The lengths include the leading space: "blue 1 aluminum lake" is down to " aluminum lake"
    // here, then " lake", then nothing.
    if (startsWith(key, " aluminum"))
        key.remove_prefix(9);
    else if (startsWith(key, " aluminium"))
        key.remove_prefix(10);
    if (key == " lake")
        key.remove_prefix(5);
    // Leftover text means a longer name: "red 3 onions" still holds " onions" and is no colour.
    return key.empty();
}

// Pieces split at top-level separators; the separator belongs to no piece and
// a dot between two digits is a decimal point. Empty pieces are kept.
std::vector<QStringView> splitTopLevel(QStringView text)
{
    std::vector<QStringView> pieces;
    int depth = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'(' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u']') {
            // Stopping at zero keeps a stray closing bracket from pushing the depth below the top
            // level, where later separators would no longer split.
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && (c == u'.' || c == u';' || c == u',')) {
            // "0.5" stays whole, but a comma between digits does split.
            if (c == u'.' && i > 0 && i < n - 1 && text[i - 1].isDigit() && text[i - 1].unicode() < 0x80
                && text[i + 1].isDigit() && text[i + 1].unicode() < 0x80)
                continue;
            pieces.push_back(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.sliced(start));
    return pieces;
}

// Colons inside brackets don't count, so a heading within a bracket can't cut off the name in
// front of it.
std::optional<qsizetype> lastTopLevelColon(QStringView text)
{
    std::optional<qsizetype> last;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(' || c == u'[')
            ++depth;
        else if (c == u')' || c == u']')
            depth = std::max(0, depth - 1);
        else if (c == u':' && depth == 0)
            last = i;
    }
    return last;
}

// Expects the position of an opening bracket. Round and square brackets count alike, so "(a]" is
// closed; in "(a (b) c)" the inner pair raises and lowers the counter and the last bracket is
// returned. No result means the bracket is never closed.
std::optional<qsizetype> matchingClose(QStringView text, qsizetype open)
{
    int counter = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(' || c == u'[') {
            ++counter;
        } else if (c == u')' || c == u']') {
            if (counter == 1)
                return i;
            --counter;
        }
    }
    return std::nullopt;
}

} // namespace

// ---- verdict ------------------------------------------------------------

VeganVerdictKind VeganVerdict::kind() const
{
    if (m_findings.isEmpty())
        return VeganVerdictKind::empty;
    bool unknown = false;
    for (const IngredientFinding &f : m_findings) {
        // One item that isn't vegan settles the verdict at once, whatever else is unknown.
        // Usually-vegan items count as vegan here and are listed separately by usuallyVegan.
        if (f.status == IngredientStatus::notVegan)
            return VeganVerdictKind::notVegan;
        unknown = unknown || !f.status;
    }
    return unknown ? VeganVerdictKind::checkThese : VeganVerdictKind::vegan;
}

QList<IngredientFinding> VeganVerdict::_withStatus(std::optional<IngredientStatus> status) const
{
    QList<IngredientFinding> out;
    for (const IngredientFinding &f : m_findings) {
        // Two empty optionals are equal, which is how unknown selects the findings without a
        // status.
        if (f.status == status)
            out.append(f);
    }
    return out;
}

QList<IngredientFinding> VeganVerdict::notVegan() const
{
    return _withStatus(IngredientStatus::notVegan);
}

QList<IngredientFinding> VeganVerdict::unknown() const
{
    return _withStatus(std::nullopt);
}

QList<IngredientFinding> VeganVerdict::usuallyVegan() const
{
    return _withStatus(IngredientStatus::usuallyVegan);
}

// ---- index ----------------------------------------------------------------

VeganClassifier::VeganClassifier(std::span<const IngredientRow> table)
{
    // Collects views of the map's keys and pointers to its entries for ranking below, so the map
    // must keep both in place while names are added.
    std::vector<std::pair<std::string_view, Entry *>> order;
    for (const IngredientRow &row : table) {
        for (std::string_view name : row.names) {
            std::string key = normalizeKey(QString::fromUtf8(name.data(), qsizetype(name.size())));
            // Names are compared after normalising, so two spellings with the same key stop
            // construction, even within one row.
            if (key.empty() || _byAlias.contains(key))
                throw AppError("Ingredient \"" + std::string(name) + "\" is empty or listed twice.");
            auto it = _byAlias.emplace(std::move(key), Entry { &row, 0 }).first;
            order.emplace_back(it->first, &it->second);
        }
    }
    // Table names always win over plural forms; among plurals the earlier row wins.
    for (const IngredientRow &row : table) {
        for (std::string_view name : row.names) {
            const std::string key = normalizeKey(QString::fromUtf8(name.data(), qsizetype(name.size())));
            for (std::string &plural : _plurals(key)) {
                if (_byAlias.contains(plural))
                    continue;
                auto it = _byAlias.emplace(std::move(plural), Entry { &row, 0 }).first;
                order.emplace_back(it->first, &it->second);
            }
        }
    }
    // Longest name first. The stable sort keeps equal lengths in the order they were added, so
    // table names come before plurals.
    std::stable_sort(
        order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    _aliases.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Replaces the placeholder 0 with the position in that order; _match sorts by it so that
        // longer names are considered first.
        order[i].second->rank = int(i);
        _aliases.push_back(order[i].first);
        // Spaces plus one is the number of words. The maximum limits how long a run of words
        // _match has to look up.
        m_maxAliasWords
            = std::max(m_maxAliasWords, int(std::count(order[i].first.begin(), order[i].first.end(), ' ')) + 1);
    }
    // The spaces on both sides make a qualifier match whole words: "vegan" is found in "vegan
    // cheese" but not in "veganaise".
    for (const char *word : { "vegan", "plant based", "dairy free", "non dairy", "milk free", "egg free", "nondairy" })
        _qualifiers.push_back(' ' + normalizeKey(QString::fromLatin1(word)) + ' ');
}

QString VeganClassifier::normalize(QStringView text)
{
    const std::string key = normalizeKey(text);
    // A normal form is pure ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

// Expects a normalised name. One that ends in s or holds a digit gets no plural, so "oats" and
// "e471" stay as listed.
std::vector<std::string> VeganClassifier::_plurals(std::string_view name)
{
    if (name.empty() || name.back() == 's' || std::any_of(name.begin(), name.end(), isDigit))
        return {};
    const std::string text(name);
    auto isVowel = [](char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; };
    // "berry" gives "berries", but "soy" has a vowel before the y and falls through to "soys".
    if (text.size() >= 2 && text.back() == 'y' && !isVowel(text[text.size() - 2]))
        return { text.substr(0, text.size() - 1) + "ies" };
    // Both spellings are indexed, "tomatoes" and "tomatos", as labels may use either.
    if (text.back() == 'o')
        return { text + "es", text + "s" };
    if (text.back() == 'x' || text.ends_with("ch") || text.ends_with("sh"))
        return { text + "es" };
    return { text + "s" };
}

const VeganClassifier::Entry *VeganClassifier::_entry(std::string_view key) const
{
    const auto it = _byAlias.find(key);
    return it == _byAlias.end() ? nullptr : &it->second;
}

const IngredientRow *VeganClassifier::rowFor(std::string_view key) const
{
    const Entry *entry = _entry(key);
    return entry ? entry->row : nullptr;
}

// ---- classification --------------------------------------------------------

VeganVerdict VeganClassifier::classify(QStringView text) const
{
    QList<IngredientFinding> findings;
    std::unordered_set<std::string> kept;
    _items(text, [&](const Item &item) {
        for (Found &found : _classifyItem(item)) {
            // Repeats are recognised by key, so "Sugar" and "SUGAR" give one finding; the first
            // one stays with its spelling and status.
            if (!kept.insert(found.key).second)
                continue;
            std::optional<QString> family;
            if (found.family)
                family = QString::fromLatin1(found.family->data(), qsizetype(found.family->size()));
            findings.append(IngredientFinding { std::move(found.name), found.status, std::move(family) });
        }
    });
    return VeganVerdict(std::move(findings));
}

// Takes the name as one item, without looking for a panel, brackets or "and". With no parts there
// is at most one result, and none for a claim, a filler word or noise.
std::optional<IngredientFinding> VeganClassifier::classifyName(QStringView name) const
{
    const std::vector<Found> found = _classifyItem(Item { name.toString(), {} });
    if (found.empty())
        return std::nullopt;
    const Found &first = found.front();
    std::optional<QString> family;
    if (first.family)
        family = QString::fromLatin1(first.family->data(), qsizetype(first.family->size()));
    return IngredientFinding { first.name, first.status, family };
}

void VeganClassifier::_items(QStringView label, const std::function<void(const Item &)> &visit) const
{
    const LabelPatterns &p = labelPatterns();

    // Cut the text down to the ingredient panel.
    QString text = label.toString();
    // Without a heading the whole text is read as ingredients.
    if (const QRegularExpressionMatch start = p.panelStart.match(text); start.hasMatch())
        text = text.sliced(start.capturedEnd());
    // Searched after the front is cut off, so nutrition facts printed before the ingredients don't
    // end the panel. A match at position 0 is ignored because it would leave nothing to read.
    if (const QRegularExpressionMatch end = p.panelEnd.match(text); end.hasMatch() && end.capturedStart() > 0)
        text.truncate(end.capturedStart());

    // Comes first, since later patterns hold plain spaces: "may" and "contain" on two lines must
    // become "may contain" to match.
    text.replace(p.lineBreaks, QStringLiteral(" "));
    // Must precede the plain percentage, which would take the number out of "(12%)" and leave an
    // empty bracket pair.
    text.replace(p.bracketedPercent, QStringLiteral(" "));
    text.replace(p.percent, QStringLiteral(" "));
    // The comma parts the amount from what comes before: "sugar less than 2% of: salt" becomes
    // "sugar , salt". This runs before the next pattern, which would take the words and leave the
    // colon behind.
    text.replace(p.ofHeading, QStringLiteral(","));
    text.replace(p.lessThan, QStringLiteral(","));
    // Each statement is removed up to its full stop, which stays and still separates. In "Salt.
    // May contain milk. Sugar" milk is never read as an ingredient.
    for (const QRegularExpression &statement : p.crossContact)
        text.replace(statement, QStringLiteral(" "));
    // Footnote marks become spaces, so they don't show up in the displayed names.
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == u'*' || u == u'†' || u == u'‡' || u == u'¹' || u == u'²' || u == u'³')
            c = u' ';
    }

    // Items are produced piece by piece and handed on at once.
    std::vector<Item> items;
    // The pieces are views into the local text, which must not change from here on; the items hold
    // strings of their own.
    for (QStringView piece : splitTopLevel(text)) {
        items.clear();
        _expand(piece, 0, items);
        for (const Item &item : items)
            visit(item);
    }
}

void VeganClassifier::_expand(QStringView piece, int depth, std::vector<Item> &out) const
{
    QStringView text = trimmedSpaces(piece);
    if (text.isEmpty())
        return;
    // A heading such as "Filling:" goes.
    if (const std::optional<qsizetype> colon = lastTopLevelColon(text)) {
        // Cuts at the last colon, so nested headings go together: "Cake: Filling: sugar" leaves
        // "sugar".
        text = trimmedSpaces(text.sliced(*colon + 1));
        if (text.isEmpty())
            return;
    }

    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'(' || text[i] == u'[') {
            open = i;
            break;
        }
    }
    if (open < 0) {
        for (QString &name : _andSplit(text))
            out.push_back(Item { std::move(name), {} });
        return;
    }

    const std::optional<qsizetype> close = matchingClose(text, open);
    if (!close) {
        // With a bracket left open, all brackets become spaces and the text is read again, which
        // can't recurse further because none remain. "chocolate (sugar, milk" stays a single item,
        // and _match looks for known names inside it.
        QString flat = text.toString();
        for (QChar &c : flat) {
            if (c == u'(' || c == u')' || c == u'[' || c == u']')
                c = u' ';
        }
        _expand(flat, depth, out);
        return;
    }

    // Only the first bracket group is read as parts; anything after it joins
    // the outer text as it stands.
    const QString outer
        = trimmedSpaces(QString(text.first(open).toString() + u' ' + text.sliced(*close + 1).toString())).toString();
    std::vector<Item> parts;
    // At the depth limit the name in front of the bracket is still recorded; just the bracket's
    // content is skipped.
    if (depth < kMaxBracketDepth) {
        for (QStringView inner : splitTopLevel(text.sliced(open + 1, *close - open - 1)))
            _expand(inner, depth + 1, parts);
    }

    // An outer text of punctuation only names nothing, so the bracket's
    // content stands on its own rather than being lost with it.
    QStringList names = outer.isEmpty() ? QStringList() : _andSplit(outer);
    // Also covers an outer text that isn't empty but normalises to nothing, for which _andSplit
    // returns no names.
    if (names.isEmpty()) {
        std::move(parts.begin(), parts.end(), std::back_inserter(out));
        return;
    }
    // A bracket after several names belongs to all of them, so "peppers and onions (salt)" gives
    // two items with their own copy of the parts.
    for (QString &name : names)
        out.push_back(Item { std::move(name), parts });
}

// Returns no names for text without letters or digits, which _expand relies on; otherwise at least
// one.
QStringList VeganClassifier::_andSplit(QStringView text) const
{
    const std::string key = normalizeKey(text);
    if (key.empty())
        return {};
    // A known name such as "mono and diglycerides" is never split.
    if (_entry(key))
        return { text.toString() };
    const std::string padded = ' ' + key + ' ';
    // Tests for whole words, so the "and" in "candy" doesn't count.
    if (padded.find(" and ") == std::string::npos && padded.find(" or ") == std::string::npos)
        return { text.toString() };

    QStringList parts;
    for (const QString &part : text.toString().split(labelPatterns().andOr)) {
        const QStringView trimmed = trimmedSpaces(part);
        if (!trimmed.isEmpty())
            parts.append(trimmed.toString());
    }
    // "and salt" passes the test above, but the pattern needs white space before the "and", so one
    // part results and the text stays whole.
    if (parts.size() < 2)
        return { text.toString() };

    // "red and green peppers": a lone word borrows the last word of the list.
    const std::vector<QStringView> lastWords = whitespaceWords(parts.last());
    const QString lastWord = lastWords.empty() ? QString() : lastWords.back().toString();
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // With "red and green peppers", "red" becomes "red peppers" unless the table knows "red"
        // itself. The last part must have two words or more, so in "sugar and salt" nothing is
        // borrowed.
        if (i + 1 < parts.size() && whitespaceWords(part).size() == 1 && lastWords.size() >= 2
            && !_entry(normalizeKey(part)))
            names.append(part + u' ' + lastWord);
        else
            names.append(part);
    }
    return names;
}

// Judges an item and its parts together. A name that isn't vegan decides alone, then parts that
// aren't vegan, and otherwise the item's own finding stands, adjusted by its parts.
std::vector<VeganClassifier::Found> VeganClassifier::_classifyItem(const Item &item) const
{
    // The key is taken from the cleaned name, so a leading "Contains" is gone before the lookup.
    const QString display = displayName(item.name);
    const std::string key = normalizeKey(display);
    std::optional<Found> own;
    if (!key.empty() && !isSkipWord(key))
        own = _match(key, display);

    std::vector<Found> partFindings;
    for (const Item &part : item.parts) {
        std::vector<Found> found = _classifyItem(part);
        std::move(found.begin(), found.end(), std::back_inserter(partFindings));
    }

    // The parts are not reported in this case, since the name already explains the verdict.
    if (own && own->status == IngredientStatus::notVegan)
        return { std::move(*own) };
    std::vector<Found> animal;
    for (const Found &f : partFindings) {
        if (f.status == IngredientStatus::notVegan)
            animal.push_back(f);
    }
    // The animal parts replace the item: "chocolate (sugar, milk)" reports milk, provided
    // chocolate itself isn't listed as not vegan.
    if (!animal.empty())
        return animal;
    // A heading, filler word or claim has no finding of its own, so its parts stand in its place.
    if (!own)
        return partFindings;

    auto firstUsuallyVegan = [&]() -> const Found * {
        for (const Found &f : partFindings) {
            if (f.status == IngredientStatus::usuallyVegan)
                return &f;
        }
        return nullptr;
    };
    // A name missing from the table can be settled by its content: if all its parts are known, it
    // is vegan, or usually vegan if one part is. One unknown part leaves the name unknown.
    if (!own->status) {
        const bool allKnown = std::all_of(
            partFindings.begin(), partFindings.end(), [](const Found &f) { return f.status.has_value(); });
        // The emptiness test is needed because all_of is true for an empty list, which would make
        // an unknown name without parts vegan.
        if (!partFindings.empty() && allKnown) {
            if (const Found *usually = firstUsuallyVegan()) {
                own->status = IngredientStatus::usuallyVegan;
                own->family = usually->family;
            } else {
                own->status = IngredientStatus::vegan;
                own->family.reset();
            }
        }
    } else if (own->status == IngredientStatus::vegan) {
        // A part that is usually vegan lowers a vegan item to the same status and passes on its
        // family. An unknown part leaves the item as it is.
        if (const Found *usually = firstUsuallyVegan()) {
            own->status = IngredientStatus::usuallyVegan;
            own->family = usually->family;
        }
    }
    return { std::move(*own) };
}

// Goes from the surest evidence to the weakest: claim, exact table name, E number, certified
// colour, then table names inside the key. No result means the text is not an ingredient; a result
// without a status means an unknown one.
std::optional<VeganClassifier::Found> VeganClassifier::_match(const std::string &key, const QString &display) const
{
    auto finding = [&](std::optional<IngredientStatus> status, std::optional<std::string_view> family) {
        return Found { display, key, status, family };
    };
    if (isClaim(key))
        return std::nullopt;
    // An exact name comes before the qualifier check, so a listed product keeps the status of its
    // own row.
    if (const Entry *entry = _entry(key))
        return finding(entry->row->status, entry->row->family);
    if (const std::optional<ENumber> number = parseENumber(key)) {
        std::string code = 'e' + std::string(number->digits);
        // The number with its letter is tried first and then without it: "160a" looks for "e160a",
        // then "e160".
        const Entry *entry = _entry(code + std::string(number->letter));
        if (!entry)
            entry = _entry(code);
        if (entry)
            return finding(entry->row->status, entry->row->family);
        // An unlisted number counts as vegan, so numbers with another status have to be in the
        // table.
        return finding(IngredientStatus::vegan, std::nullopt);
    }
    if (isCertifiedColour(key))
        return finding(IngredientStatus::vegan, std::nullopt);

    const std::string padded = ' ' + key + ' ';
    const bool qualified = std::any_of(_qualifiers.begin(), _qualifiers.end(),
        [&](const std::string &q) { return padded.find(q) != std::string::npos; });

    // Every table name found whole-word inside the key: the n-grams of its
    // words, in the order of the longest-first alias list.
    struct Hit {
        int rank;
        std::size_t start;
        std::size_t end;
        const IngredientRow *row;
    };
    std::vector<Hit> hits;
    const std::vector<std::string_view> words = splitWords(key);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::size_t start = std::size_t(words[i].data() - key.data());
        // If the longest table name has two words, "coconut milk powder" is looked up as
        // "coconut", "coconut milk", "milk", "milk powder" and "powder".
        for (std::size_t j = i; j < words.size() && int(j - i) < m_maxAliasWords; ++j) {
            const std::size_t end = std::size_t(words[j].data() - key.data()) + words[j].size();
            if (const Entry *entry = _entry(std::string_view(key).substr(start, end - start)))
                hits.push_back(Hit { entry->rank, start, end, entry->row });
        }
    }
    // Longer names come first, so they supply the reported family; the position decides when one
    // name occurs twice.
    std::sort(hits.begin(), hits.end(),
        [](const Hit &a, const Hit &b) { return a.rank != b.rank ? a.rank < b.rank : a.start < b.start; });

    // A qualifier such as "vegan" in "vegan cheese" skips the search for animal names, and the key
    // ends as vegan on the last line.
    if (!qualified) {
        // "peanut butter" covers "butter"; "coconut milk" covers "milk". A
        // covering hit must be strictly longer, but a vegan hit spanning
        // exactly the same text would be the same name of the same row, so
        // reaching at least as far from a start at or before is enough.
        std::vector<std::pair<std::size_t, std::size_t>> veganSpans;
        for (const Hit &hit : hits) {
            if (hit.row->status == IngredientStatus::vegan)
                veganSpans.emplace_back(hit.start, hit.end);
        }
        std::sort(veganSpans.begin(), veganSpans.end());
        // Carries the furthest end forward, so one lookup answers for all earlier spans. Spans
        // 0–20 and 5–10 become 0–20 and 5–20; a hit at 12–16 is then covered, which the second
        // span alone would miss.
        for (std::size_t i = 1; i < veganSpans.size(); ++i)
            veganSpans[i].second = std::max(veganSpans[i].second, veganSpans[i - 1].second);
        auto covered = [&](const Hit &hit) {
            // Finds the first vegan span that starts after the hit; the one before it is the last
            // to start at or before it. In "peanut butter", "butter" is 7–13 and the vegan span is
            // 0–13, so it is covered.
            const auto after = std::upper_bound(veganSpans.begin(), veganSpans.end(), hit.start,
                [](std::size_t start, const auto &span) { return start < span.first; });
            return after != veganSpans.begin() && std::prev(after)->second >= hit.end;
        };
        // All hits are tried as not vegan before any is tried as usually vegan, so a short animal
        // name wins over a longer doubtful one.
        for (IngredientStatus status : { IngredientStatus::notVegan, IngredientStatus::usuallyVegan }) {
            for (const Hit &hit : hits) {
                if (hit.row->status == status && !covered(hit))
                    return finding(status, hit.row->family);
            }
        }
        if (hits.empty()) {
            // Tells an unknown ingredient from leftover text: at most five words, no digits and at
            // least three letters without the spaces. "lot 123" and "xy" give no finding.
            const bool looksLikeName = words.size() <= 5 && std::none_of(key.begin(), key.end(), isDigit)
                && key.size() - (words.size() - 1) >= 3;
            if (looksLikeName)
                return finding(std::nullopt, std::nullopt);
            return std::nullopt;
        }
    }
    // Reached with a qualifier, or when the hits are vegan or covered by a vegan name. Unlisted
    // words beside such a hit don't make the name unknown.
    return finding(IngredientStatus::vegan, std::nullopt);
}
