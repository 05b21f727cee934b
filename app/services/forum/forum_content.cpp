#include "services/forum/forum_content.h"

#include "models/forum/forum_records.h"

#include <gumbo.h>

#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kMaxNodes = 8192;
constexpr int kMaxDepth = 64;
constexpr qsizetype kMaxLinkLength = 2048;
constexpr qsizetype kMaxLinks = 40;
// Formatting elements still open are copied again into every later block by
// the HTML parser, so a short post with many of them left open makes it build
// millions of nodes. What counts is how many are open at one time, not how
// many a post uses.
constexpr int kMaxOpenFormatting = 64;

void refuseTooComplex()
{
    throw JsonFormatError(std::string("Forum content is too complex."));
}

constexpr std::string_view kFormattingNames[] = {"a", "b", "big", "code", "em", "font", "i", "nobr",
                                                 "s", "small", "strike", "strong", "tt", "u"};

int formattingIndex(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kFormattingNames); ++i) {
        if (kFormattingNames[i] == name)
            return int(i);
    }
    return -1;
}

// Bounds the parser's work before it runs: the formatting elements open at
// one time (an end tag closes one only when one of its name is open, as the
// parser does), the copies of them that later tags can cause, and the number
// of elements, since a tree with more nodes than the walker takes is refused
// anyway.
void prescan(std::string_view html)
{
    int openByName[std::size(kFormattingNames)] = {};
    int open = 0;
    int elements = 0;
    qint64 copies = 0;
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '<')
            continue;
        const bool end = i + 1 < html.size() && html[i + 1] == '/';
        std::size_t start = i + (end ? 2 : 1);
        if (start >= html.size() || !isAlpha(html[start]))
            continue;
        std::string name;
        for (std::size_t j = start; j < html.size() && name.size() <= 8; ++j) {
            const char c = html[j];
            if (!isAlpha(c) && !(c >= '0' && c <= '9'))
                break;
            name += char(c | 0x20);
        }
        if (!end && ++elements > kMaxNodes)
            refuseTooComplex();
        const int formatting = formattingIndex(name);
        if (formatting >= 0) {
            if (end) {
                if (openByName[formatting] > 0) {
                    --openByName[formatting];
                    --open;
                }
            } else {
                ++openByName[formatting];
                if (++open > kMaxOpenFormatting)
                    refuseTooComplex();
            }
        } else if ((copies += open) > kMaxNodes) {
            refuseTooComplex();
        }
    }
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
