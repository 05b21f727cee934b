#include "services/forum/forum_content.h"

#include "models/forum/forum_records.h"

#include <gumbo.h>

#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxNodes = 8192;
constexpr int kMaxDepth = 64;
constexpr qsizetype kMaxLinkLength = 2048;
constexpr qsizetype kMaxLinks = 40;
// Formatting elements still open are copied again into every later block by
// the HTML parser, each copy nested in the one before. More open at one time
// than this would nest deeper than the walk takes.
constexpr qsizetype kMaxOpenFormatting = kMaxDepth + 1;
// Copies the parser may make in all: far more than a post that can be shown
// holds, far fewer than would make the parser slow or large.
constexpr qint64 kMaxCopies = 8 * qint64(kMaxNodes);

void refuseTooComplex()
{
    throw JsonFormatError(std::string("Forum content is too complex."));
}

constexpr std::string_view kFormattingNames[] = {"a", "b", "big", "code", "em", "font", "i", "nobr",
                                                 "s", "small", "strike", "strong", "tt", "u"};
// Their contents are text to the parser, never markup.
constexpr std::string_view kRawTextNames[] = {"script", "style", "textarea", "title", "xmp",
                                              "iframe", "noembed", "noframes"};
// Dropped elements that hold markup: the walk skips what is inside them.
constexpr std::string_view kDroppedHolders[] = {"svg", "math", "template", "object", "noscript", "form",
                                                "button", "select", "video", "audio"};
// The parts of a drawing or a formula that hold HTML.
constexpr std::string_view kForeignHtmlParts[] = {"foreignobject", "desc", "title", "mi", "mo",
                                                  "mn", "ms", "mtext", "annotation-xml"};
// HTML tags that end a drawing or a formula where they stand.
constexpr std::string_view kForeignBreakouts[] = {
    "b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "font",
    "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol",
    "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"};
// Start tags that close an open paragraph and the formatting inside it.
constexpr std::string_view kBlockStartNames[] = {
    "address", "article", "aside", "blockquote", "center", "dd", "details", "dialog", "dir", "div", "dl", "dt",
    "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup",
    "hr", "li", "listing", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table", "ul"};

template<std::size_t N>
bool isOneOf(std::string_view name, const std::string_view (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// The first case-insensitive "</name" at or after `from`; npos when none.
std::size_t findEndTag(std::string_view html, std::size_t from, std::string_view name)
{
    for (std::size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 1)) {
        std::size_t j = 0;
        while (j < name.size() && i + 2 + j < html.size() && lower(html[i + 2 + j]) == name[j])
            ++j;
        if (j == name.size())
            return i;
    }
    return std::string_view::npos;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where the tag whose attributes start at `from` ends (its ">"); npos when
// the text ends first. A quote opens a value only after an attribute name
// and "=", as the tokenizer has it; anywhere else it is a plain character.
std::size_t tagEnd(std::string_view html, std::size_t from)
{
    enum { beforeName, inName, afterName, beforeValue, unquoted } state = beforeName;
    for (std::size_t j = from; j < html.size(); ++j) {
        const char c = html[j];
        if (c == '>' && state != beforeValue)
            return j;
        switch (state) {
        case beforeName:
            if (!isSpace(c) && c != '/')
                state = inName; // "=" here starts a name
            break;
        case inName:
            if (c == '=')
                state = beforeValue;
            else if (isSpace(c))
                state = afterName;
            else if (c == '/')
                state = beforeName;
            break;
        case afterName:
            if (c == '=')
                state = beforeValue;
            else if (c == '/')
                state = beforeName;
            else if (!isSpace(c))
                state = inName;
            break;
        case beforeValue:
            if (c == '>')
                return j;
            if (c == '"' || c == '\'') {
                const std::size_t close = html.find(c, j + 1);
                if (close == std::string_view::npos)
                    return std::string_view::npos;
                j = close;
                state = beforeName;
            } else if (!isSpace(c)) {
                state = unquoted;
            }
            break;
        case unquoted:
            if (isSpace(c))
                state = beforeName;
            break;
        }
    }
    return std::string_view::npos;
}

// Bounds the parser's work before it runs, following what the parser does
// with the formatting elements a post leaves open: the list of them (an "a"
// or "nobr" closes the one before, a fourth identical one drops the oldest,
// an end tag removes the latest of its name) and the copies of it that later
// text and tags cause once a block end has closed them; and the elements,
// those shown to the walk's own limit. Markup the parser reads as text
// (comments, the contents of script, style, textarea, …) adds nothing.
void prescan(std::string_view html)
{
    struct Entry {
        std::string name;
        std::string_view tag; // name and attributes as written
    };
    std::vector<Entry> open;
    std::vector<std::string> dropped; // the dropped elements open around the tag
    int shown = 0;
    int hidden = 0;
    std::size_t offStack = 0;
    qint64 copies = 0;
    const auto reconstruct = [&] {
        if ((copies += qint64(offStack)) > kMaxCopies)
            refuseTooComplex();
        offStack = 0;
    };
    std::size_t textFrom = 0;
    const auto textBefore = [&](std::size_t end) {
        if (end > textFrom)
            reconstruct();
    };
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        const std::size_t tagStart = i;
        if (html.compare(i, 4, "<!--") == 0) {
            textBefore(tagStart);
            const std::size_t close = html.find("-->", i + 4);
            if (close == std::string_view::npos)
                return;
            i = textFrom = close + 3;
            continue;
        }
        const bool end = i + 1 < html.size() && html[i + 1] == '/';
        const std::size_t nameStart = i + (end ? 2 : 1);
        if (nameStart >= html.size() || !isAlpha(html[nameStart])) {
            if (nameStart < html.size() && (html[i + 1] == '!' || html[i + 1] == '?' || end)) {
                // A bogus comment, to the next ">".
                textBefore(tagStart);
                const std::size_t close = html.find('>', nameStart);
                if (close == std::string_view::npos)
                    return;
                i = textFrom = close + 1;
            } else {
                ++i; // a "<" that is text
            }
            continue;
        }
        std::string name;
        std::size_t j = nameStart;
        while (j < html.size() && html[j] != '>' && html[j] != '/' && html[j] != ' ' && html[j] != '\t'
               && html[j] != '\n' && html[j] != '\r' && html[j] != '\f') {
            if (name.size() <= 16)
                name += lower(html[j]);
            ++j;
        }
        // The tag ends at the first ">" outside a quoted attribute value,
        // read as the HTML tokenizer reads attributes.
        j = tagEnd(html, j);
        if (j == std::string_view::npos)
            return; // an unfinished tag is dropped by the parser
        textBefore(tagStart);
        i = textFrom = j + 1;
        // Inside a drawing or a formula (not in its HTML parts) tags are
        // foreign: never raw text, never formatting, and a self-closed one
        // holds nothing; an HTML tag there leaves the foreign content.
        const auto inForeign = [&dropped] {
            for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
                if (*it == "svg" || *it == "math")
                    return true;
                if (*it == "#html")
                    return false;
            }
            return false;
        };
        if (end) {
            const std::string closes = isOneOf(name, kForeignHtmlParts) ? std::string("#html") : name;
            if (const auto it = std::find(dropped.rbegin(), dropped.rend(), closes); it != dropped.rend())
                dropped.erase(std::next(it).base(), dropped.end());
            if (inForeign())
                continue;
            if (isOneOf(name, kFormattingNames)) {
                for (auto it = open.rbegin(); it != open.rend(); ++it) {
                    if (it->name == name) {
                        open.erase(std::next(it).base());
                        break;
                    }
                }
                offStack = std::min(offStack, open.size());
            } else {
                // A block end pops what is open inside it.
                offStack = open.size();
            }
            continue;
        }
        const bool selfClosed = html[j - 1] == '/';
        if (inForeign() && isOneOf(name, kForeignBreakouts)) {
            while (!dropped.empty() && (dropped.back() == "svg" || dropped.back() == "math"))
                dropped.pop_back();
        }
        // Elements the walk visits are held to its limit here already; those
        // inside a dropped element to the same, for the parser's sake: its
        // scope checks walk the elements open, so their number bounds its work.
        const bool foreign = inForeign();
        if (!(foreign && selfClosed) && ++(dropped.empty() ? shown : hidden) > kMaxNodes)
            refuseTooComplex();
        if (foreign) {
            if (selfClosed)
                continue;
            if (name == "svg" || name == "math")
                dropped.push_back(name);
            else if (isOneOf(name, kForeignHtmlParts))
                dropped.push_back("#html");
            continue;
        }
        if (isOneOf(name, kDroppedHolders) && !((name == "svg" || name == "math") && selfClosed))
            dropped.push_back(name);
        if (name == "plaintext")
            return; // the rest is text
        if (isOneOf(name, kRawTextNames)) {
            const std::size_t close = findEndTag(html, i, name);
            if (close == std::string_view::npos)
                return;
            i = textFrom = close;
            continue;
        }
        if (isOneOf(name, kBlockStartNames)) {
            offStack = open.size();
            continue;
        }
        reconstruct();
        if (!isOneOf(name, kFormattingNames))
            continue;
        const std::string_view tag = html.substr(nameStart, j - nameStart);
        if (name == "a" || name == "nobr") {
            open.erase(std::remove_if(open.begin(), open.end(), [&](const Entry &e) { return e.name == name; }),
                       open.end());
        }
        const auto same = std::count_if(open.begin(), open.end(), [&](const Entry &e) { return e.tag == tag; });
        if (same >= 3) {
            open.erase(std::find_if(open.begin(), open.end(), [&](const Entry &e) { return e.tag == tag; }));
        }
        open.push_back({name, tag});
        if (qsizetype(open.size()) > kMaxOpenFormatting)
            refuseTooComplex();
    }
    textBefore(html.size());
}

bool isDropped(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_BASE:
        return true;
    default:
        return false;
    }
}

bool isBlock(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TR:
        return true;
    default:
        return false;
    }
}

struct GumboDeleter {
    const GumboOptions *options;
    void operator()(GumboOutput *output) const { gumbo_destroy_output(options, output); }
};

class Walker {
public:
    std::string text;
    QList<QUrl> links;
    QStringList linkTexts;

    void visit(const GumboNode *node, int depth)
    {
        if (++_count > kMaxNodes || depth > kMaxDepth)
            refuseTooComplex();
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            text += node->v.text.text;
            return;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            element(node->v.element, depth);
            return;
        default:
            return;
        }
    }

private:
    int _count = 0;

    void element(const GumboElement &element, int depth)
    {
        const GumboTag tag = element.tag;
        if (isDropped(tag))
            return;
        if (tag == GUMBO_TAG_BR) {
            text += '\n';
            return;
        }
        const bool block = isBlock(tag);
        if (block)
            text += '\n';
        if (tag == GUMBO_TAG_LI)
            text += "\u2022 ";
        if (tag == GUMBO_TAG_A) {
            const GumboAttribute *href = gumbo_get_attribute(&element.attributes, "href");
            consider(href ? href->value : "");
        }
        for (unsigned i = 0; i < element.children.length; ++i)
            visit(static_cast<const GumboNode *>(element.children.data[i]), depth + 1);
        if (block)
            text += '\n';
    }

    void consider(const char *href)
    {
        const QUrl url(QString::fromUtf8(href), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
            || !url.userInfo().isEmpty())
            return;
        const QString form = url.toString(QUrl::FullyEncoded);
        if (form.size() > kMaxLinkLength || links.size() >= kMaxLinks || linkTexts.contains(form))
            return;
        links.append(url);
        linkTexts.append(form);
    }
};

} // namespace

ForumContent ForumContent::parse(std::string_view html)
{
    forumText(ForumJson(std::string(html)), 65536, {.allowEmpty = true});
    prescan(html);

    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0;
    std::unique_ptr<GumboOutput, GumboDeleter> output(
        gumbo_parse_with_options(&options, html.data(), html.size()), GumboDeleter{&options});
    if (!output || !output->root)
        throw JsonFormatError(std::string("Forum content could not be read."));

    Walker walker;
    const GumboVector &top = output->root->v.element.children;
    for (unsigned i = 0; i < top.length; ++i)
        walker.visit(static_cast<const GumboNode *>(top.data[i]), 0);

    QStringList paragraphs;
    for (const QString &piece : QString::fromUtf8(walker.text).split(QLatin1Char('\n'))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            paragraphs.append(trimmed);
    }
    ForumContent content;
    content._text = paragraphs.join(QStringLiteral("\n\n"));
    content.m_links = std::move(walker.links);
    return content;
}

ForumContent ForumContent::parse(const QString &html)
{
    const QByteArray utf8 = html.toUtf8();
    return parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}
