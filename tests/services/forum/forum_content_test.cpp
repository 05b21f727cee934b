/*
 * Feeds HTML to the parser for forum posts and checks what it yields, plain text and a list of
 * links, or the message with which it refuses the input. The first tests cover what is shown:
 * blocks are set apart by empty lines, some elements vanish with their contents, and only https
 * links are kept. The later ones cover limits on bytes, shown nodes and nesting, including a
 * refusal made before parsing because open formatting elements multiply. Inputs on either side of
 * a limit pin its exact value.
 */
#include "services/forum/forum_content.h"

#include "utils/json_util.h"
#include "support/refusal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeat(const std::string &unit, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += unit;
    return s;
}

// Hides the shared helper of the same name, so the call has to be qualified: a plain refusal would
// find this function, which takes no lambda.
std::string refusal(const std::string &html)
{
    return ::refusal([&] { ForumContent::parse(html); });
}

QStringList linkTexts(const ForumContent &content)
{
    QStringList texts;
    for (const QUrl &url : content.links())
        texts.append(url.toString(QUrl::FullyEncoded));
    return texts;
}

} // namespace

TEST(ForumContent, TextOfMarkup)
{
    // Blocks are separated by an empty line but table cells are not, so a row of a and b gives
    // "ab". A line break in the source separates as well: inside pre the second line also loses
    // its indent, and a carriage return with its line feed gives one break, not two.
    struct Case {
        const char *name;
        std::string html;
        std::string text;
    } cases[] = {
        {"paragraphs", "<p>One <b>bold</b> word</p><p>Second</p>", "One bold word\n\nSecond"},
        {"list", "<ul><li>Oats</li><li>Soy</li></ul>", "\u2022 Oats\n\n\u2022 Soy"},
        {"ordered list", "<ol><li>First</li></ol>", "\u2022 First"},
        {"line break", "Half a<br>sentence", "Half a\n\nsentence"},
        {"script dropped", "<script>alert('x')</script>Only this", "Only this"},
        {"entities", "Fish &amp; chips &lt;3 &quot;yes&quot; &#8364;5", "Fish & chips <3 \"yes\" \u20ac5"},
        {"non-breaking spaces trimmed", "&nbsp;Tofu&nbsp;", "Tofu"},
        {"heading and quote", "<h2>Title</h2><blockquote>Said</blockquote>tail", "Title\n\nSaid\n\ntail"},
        {"table rows", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "ab\n\nc"},
        {"pre keeps inner lines", "<pre>x\n  y</pre>", "x\n\ny"},
        {"comment not shown", "a<!-- secret -->b", "ab"},
        {"unknown element keeps text", "<custom-tag>kept</custom-tag>", "kept"},
        {"broken markup repaired", "<p>open <i>italic<p>next", "open italic\n\nnext"},
        {"text as plain characters", "&lt;b&gt;not bold&lt;/b&gt;", "<b>not bold</b>"},
        {"empty", "", ""},
        {"white space only", " \n\t &nbsp; ", ""},
        {"carriage returns", "a\r\nb", "a\n\nb"},
    };
    for (const auto &c : cases) {
        const ForumContent content = ForumContent::parse(c.html);
        EXPECT_EQ(content.text().toStdString(), c.text) << c.name;
    }
}

TEST(ForumContent, DroppedElementsNeverShow)
{
    const char *dropped[] = {"script", "style", "iframe", "object", "svg", "math", "template",
                             "noscript", "form", "button", "select", "textarea", "video", "audio"};
    for (const char *tag : dropped) {
        const std::string html = std::string("<") + tag + ">hidden<a>deeper</a></" + tag + ">";
        EXPECT_EQ(ForumContent::parse(html).text(), "") << tag;
        EXPECT_EQ(ForumContent::parse("shown" + html).text(), "shown") << tag;
    }
    // Void elements hold nothing; they must simply not add text or links.
    EXPECT_EQ(ForumContent::parse(R"(<img src="https://x.example/a.png" alt="alt"><input value="v"><link href="https://x.example/s.css"><meta content="m"><base href="https://x.example/"><embed src="https://x.example/e">)")
                  .text(),
              "");
    EXPECT_TRUE(ForumContent::parse(R"(<svg><a href="https://x.example/">in svg</a></svg>)").links().isEmpty());
}

TEST(ForumContent, HttpsLinksOnly)
{
    const std::string long2048 = "https://example.com/" + repeat("a", 2048 - 20);
    const std::string long2049 = long2048 + "a";
    // A link that is not accepted loses its address but keeps its text, and the post is still
    // read. In accepted ones the scheme and host are put in lower case while the path keeps its
    // capitals, and an escaped ampersand is decoded before the address is read.
    struct Case {
        const char *name;
        std::string html;
        QStringList links;
        std::string text;
    } cases[] = {
        {"https", R"(See <a href="https://example.com/x?q=1#f">this</a>.)", {"https://example.com/x?q=1#f"},
         "See this."},
        {"plain http", R"(<a href="http://example.com/">site</a>)", {}, "site"},
        {"user information", R"(<a href="https://user:pw@example.com/">site</a>)", {}, "site"},
        {"user name only", R"(<a href="https://user@example.com/">site</a>)", {}, "site"},
        {"no host", R"(<a href="https:///path">site</a>)", {}, "site"},
        {"no authority", R"(<a href="https:path">site</a>)", {}, "site"},
        {"relative", R"(<a href="/forum/1">site</a>)", {}, "site"},
        {"script scheme", R"x(<a href="javascript:alert(1)">site</a>)x", {}, "site"},
        {"missing href", R"(<a>site</a>)", {}, "site"},
        {"unparseable", R"(<a href="https://exa mple.com/">site</a>)", {}, "site"},
        {"scheme in capitals", R"(<a href="HTTPS://Example.COM/Path">x</a>)", {"https://example.com/Path"}, "x"},
        {"entity in href", R"(<a href="https://example.com/?a=1&amp;b=2">x</a>)", {"https://example.com/?a=1&b=2"},
         "x"},
        {"2048 characters", "<a href=\"" + long2048 + "\">long</a>", {QString::fromStdString(long2048)}, "long"},
        {"2049 characters", "<a href=\"" + long2049 + "\">long</a>", {}, "long"},
        {"same link three times",
         R"(<a href="https://example.com/">a</a> <a href="https://example.com/">b</a> <a href="https://example.com/">c</a>)",
         {"https://example.com/"}, "a b c"},
    };
    for (const auto &c : cases) {
        const ForumContent content = ForumContent::parse(c.html);
        EXPECT_EQ(linkTexts(content), c.links) << c.name;
        EXPECT_EQ(content.text().toStdString(), c.text) << c.name;
    }
}

TEST(ForumContent, AtMostFortyLinksInFirstOrder)
{
    // Counts down so that the order found differs from sorted order: of the links 41 to 1, those
    // from 41 to 2 are kept and the last one found, 1, is dropped.
    std::string html;
    for (int i = 41; i >= 1; --i)
        html += "<a href=\"https://example.com/" + std::to_string(i) + "\">l</a>";
    const ForumContent content = ForumContent::parse(html);
    ASSERT_EQ(content.links().size(), 40);
    EXPECT_EQ(content.links().first().toString(), "https://example.com/41");
    EXPECT_EQ(content.links().last().toString(), "https://example.com/2");
}

TEST(ForumContent, Limits)
{
    const auto nested = [](int levels) {
        return repeat("<div>", levels) + "deep" + repeat("</div>", levels);
    };
    // The text itself takes a level: 64 divs put it on level 65, and one more div pushes it to 66.
    // This agrees with the 65 nested bold elements without text that the next test accepts.
    EXPECT_EQ(ForumContent::parse(nested(64)).text(), "deep");
    EXPECT_EQ(refusal(nested(65)), "Forum content is too complex.");

    // Each "<br>" is one node.
    EXPECT_EQ(refusal(repeat("<br>", 8192)), "");
    EXPECT_EQ(refusal(repeat("<br>", 8193)), "Forum content is too complex.");
    // Dropped elements count, their contents do not.
    EXPECT_EQ(refusal("<script>" + repeat("x", 1000) + "</script>" + repeat("<br>", 8191)), "");
    // The div is a node too: 1 + 8191 = 8192 passes, and one more line break makes 8193.
    EXPECT_EQ(refusal("<div>" + repeat("<br>", 8191) + "</div>"), "");
    EXPECT_EQ(refusal("<div>" + repeat("<br>", 8192) + "</div>"), "Forum content is too complex.");

    EXPECT_EQ(refusal(repeat("a", 65536)), "");
    EXPECT_EQ(refusal(repeat("a", 65537)), "Invalid forum text.");
    // The limit is in bytes of UTF-8: 32768 two-byte letters plus one more byte make 65537, though
    // that is only 32769 characters.
    EXPECT_EQ(refusal(repeat("\xC3\xA9", 32768) + "a"), "Invalid forum text.");
    EXPECT_EQ(refusal("bad \x01 control"), "Invalid forum text.");
    EXPECT_EQ(refusal("bad \xFF byte"), "Invalid forum text.");
    // The length is given because a plain literal would end at the zero byte, leaving just "nul"
    // and a space.
    EXPECT_EQ(refusal(std::string("nul \0 byte", 10)), "Invalid forum text.");
}

TEST(ForumContent, OpenFormattingCopiedIntoEveryParagraphIsRefusedBeforeParsing)
{
    // Formatting elements left open, each with its own attributes, then short
    // paragraphs up to the size limit: the parser would copy every open one
    // into every paragraph (minutes and gigabytes for the first case).
    const auto hostile = [](int formatting) {
        // The numbered attribute makes every element different. An HTML parser keeps at most three
        // identical formatting elements in its list of those to reopen, so without the numbers the
        // list would stay short.
        static const char *const tags[] = {"b", "i", "u", "s", "em", "strong", "small", "big", "tt", "code", "font", "a", "nobr", "strike"};
        std::string html = "<p>";
        for (int i = 0; i < formatting; ++i)
            html += "<" + std::string(tags[i % 14]) + " x" + std::to_string(i) + ">";
        // 8 is the length of one short paragraph with its tags. Stopping at 65536 bytes keeps the
        // size check out of it. With 3 elements left open, the first 21 bytes leave room for 8189
        // paragraphs.
        while (html.size() + 8 <= 65536)
            html += "<p>x</p>";
        return html;
    };
    for (const int formatting : {3000, 100, 3}) {
        SCOPED_TRACE(formatting);
        EXPECT_EQ(refusal(hostile(formatting)), "Forum content is too complex.");
    }
    // Hidden where nothing shows, the copies would still be made.
    std::string hidden = "<div>";
    // 60 stays under the 65 that may nest, so nesting alone cannot explain the refusal. The bold
    // elements outlive the closing div and would be opened again in each paragraph of the form,
    // whose contents are dropped.
    for (int i = 0; i < 60; ++i)
        hidden += "<b x" + std::to_string(i) + ">";
    hidden += "</div><form>";
    while (hidden.size() + 8 <= 65536)
        hidden += "<p>x</p>";
    EXPECT_EQ(refusal(hidden), "Forum content is too complex.");

    // Nor markup that only looks foreign: the parser reads it as HTML.
    for (const std::string front : {"<!-- <b> --><script></b></script>", "<svg>", "<svg><title>", "<math><mi>"}) {
        SCOPED_TRACE(front);
        // Cut to 65536 bytes, as the text put in front could otherwise exceed the size limit and
        // give the other message.
        EXPECT_EQ(refusal((front + hostile(100)).substr(0, 65536)), "Forum content is too complex.");
    }

    // Open at one time, 65 nest as deep as the walk goes; one more is too deep.
    EXPECT_EQ(refusal(repeat("<b>", 65)), "");
    EXPECT_EQ(refusal(repeat("<b>", 66)), "Forum content is too complex.");
    // An end tag of a name that is not open closes nothing.
    EXPECT_EQ(refusal(repeat("<b></i>", 66)), "Forum content is too complex.");

    // Real posts: much formatting, closed; or a bold left open for a while.
    EXPECT_EQ(refusal(repeat("<p><b>bold</b> and <i>italic</i> with <a href=\"https://example.org\">a link</a></p>", 170)), "");
    const ForumContent sloppy = ForumContent::parse("<b>" + repeat("<p>x</p>", 200));
    EXPECT_EQ(sloppy.text().count(QLatin1Char('x')), 200);
}

// What the parser never builds, or what the walk never visits, is not held
// against a post: only what is shown counts.
TEST(ForumContent, OnlyWhatIsShownCountsAgainstTheLimits)
{
    const auto xs = [](int count, const char *separator) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? separator : "") + std::string("x");
        return text;
    };
    // Several rows look like the refused inputs, but little piles up in them. Identical unclosed
    // bold elements are limited to three in the parser's list, and a new link closes the one
    // before. The 9000 shapes exceed 8192 nodes but lie in a dropped element, while 3000 line
    // breaks with their 3000 texts come to about 6000. If the quoted bracket ended its tag, the
    // rest of the attribute would show as text.
    struct Case {
        const char *name;
        std::string html;
        std::string text;
    } cases[] = {
        {"a drawing of 9000 shapes", "<svg>" + repeat("<path/>", 9000) + "</svg>after", "after"},
        {"tags inside a script", "<script>" + repeat("<b>", 100) + "</script>after", "after"},
        {"tags inside a comment", "<!--" + repeat("<i x>", 100) + "-->after", "after"},
        {"tags inside a text area", "<textarea>" + repeat("<u y>", 100) + "</textarea>after", "after"},
        {"a quoted \">\" in a tag", repeat("<b title=\"<i>\">x</b>", 100), xs(100, "")},
        {"links never closed", repeat("<a href=\"https://example.com/\">x ", 100), xs(100, " ")},
        {"the same bold in every paragraph", repeat("<p><b>x", 100), xs(100, "\n\n")},
        {"bold left open over many lines", repeat("<b>", 3) + repeat("<br>x", 3000), xs(3000, "\n\n")},
        {"65 bold open at once", repeat("<b>", 65), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Asserted, so that a refused row stops here with its name before the parse below can
        // throw.
        ASSERT_EQ(refusal(c.html), "");
        EXPECT_EQ(ForumContent::parse(c.html).text().toStdString(), c.text);
    }
}

// A long ordinary post: 65 KB, hundreds of bold words and links, all closed.
TEST(ForumContent, LongPostWithMuchFormattingIsRead)
{
    const std::string paragraph = "<p>Lentils are <b>cheap</b> and <b>filling</b>; see "
                                  "<a href=\"https://example.org/lentils\">this guide</a> for more. "
                                  "Soak them overnight, rinse well and cook slowly.</p>";
    std::string html;
    int bold = 0;
    // Stops at 65000 to stay under the limit of 65536: 389 paragraphs of 167 bytes, so 778 bold
    // words. The assertion after the loop fails if an edit to the paragraph leaves too few of
    // them.
    while (html.size() + paragraph.size() <= 65000) {
        html += paragraph;
        bold += 2;
    }
    ASSERT_GE(bold, 600);
    const ForumContent content = ForumContent::parse(html);
    EXPECT_EQ(content.text().count(QStringLiteral("cheap")), bold / 2);
    // The same address stands in each paragraph, and repeated links are listed once.
    EXPECT_EQ(linkTexts(content), QStringList{"https://example.org/lentils"});
}

TEST(ForumContent, QStringInput)
{
    const ForumContent content = ForumContent::parse(QStringLiteral("<p>Caf\u00e9</p>"));
    EXPECT_EQ(content.text(), QStringLiteral("Caf\u00e9"));
}
