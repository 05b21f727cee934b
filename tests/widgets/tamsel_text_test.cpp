/*
 * Checks the font that each text role resolves to, and the text format used by default and on
 * request. The first test loads one item per role, plus some strong ones, and goes through the
 * same table twice: at a view width of 400 and again at 800, where sizes are expected to be 1.3
 * times larger. The width reaches the theme through a binding in the QML, so the test changes only
 * a property of the root item. The second test compares an item that sets no format with one that
 * does.
 */
#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QFont>

#include <gtest/gtest.h>

namespace {
// The Binding passes the root's `viewWidth` on to the theme, which lets the test change the scale
// without resizing the window. The "body" and "strongBody" items set no role, so they pin the
// default.
const QByteArray kRamp = "import QtQuick\nimport Tamsel\n"
                         "Column { id: root; property real viewWidth: 400\n"
                         "  Binding { target: TamselTheme; property: \"viewWidth\"; value: root.viewWidth }\n"
                         "  TamselText { objectName: \"display\"; role: TamselText.Display; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"headline\"; role: TamselText.Headline; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"title\"; role: TamselText.Title; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"subtitle\"; role: TamselText.Subtitle; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"body\"; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"label\"; role: TamselText.Label; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"caption\"; role: TamselText.Caption; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"strongTitle\"; role: TamselText.Title; strong: true; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"strongBody\"; strong: true; text: \"Aa\" }\n"
                         "  TamselText { objectName: \"strongCaption\"; role: TamselText.Caption; strong: true; text: \"Aa\" }\n"
                         "}\n";
} // namespace

// Every step gives its face, size and weight, and its sizes follow the
// text-scale rule while the view's width changes.
TEST(TamselText, EachStepOfTheRampAtBothScales)
{
    // Sizes are in pixels at scale 1. The strong rows show that the added weight depends on the
    // role: a title goes from Bold to ExtraBold, body text from Normal to Bold, a caption from
    // Normal to DemiBold.
    struct Case {
        const char *name;
        const char *family;
        int size;
        int weight;
    } cases[] = {
        {"display", "Georgia", 40, QFont::Bold},
        {"headline", "Georgia", 28, QFont::Bold},
        {"title", "Georgia", 20, QFont::Bold},
        {"subtitle", "Georgia", 18, QFont::Bold},
        {"body", "Lato", 14, QFont::Normal},
        {"label", "Lato", 14, QFont::DemiBold},
        {"caption", "Lato", 13, QFont::Normal},
        {"strongTitle", "Georgia", 20, QFont::ExtraBold},
        {"strongBody", "Lato", 14, QFont::Bold},
        {"strongCaption", "Lato", 13, QFont::DemiBold},
    };
    QmlHarness harness(QSize(400, 600));
    ASSERT_TRUE(harness.loadInline(kRamp)) << harness.warnings().join('\n').toStdString();
    // The order matters: the width starts at 400 and is never set back, so scale 1.0 has to be
    // checked first.
    for (const double scale : {1.0, 1.3}) {
        if (scale > 1.0)
            harness.root()->setProperty("viewWidth", 800);
        for (const Case &c : cases) {
            QObject *text = harness.find(QString::fromLatin1(c.name));
            ASSERT_NE(text, nullptr) << c.name;
            // Fetched again on each pass, because this is a copy of the font and would not follow
            // a change of width.
            const QFont font = text->property("font").value<QFont>();
            EXPECT_EQ(font.family(), QString::fromLatin1(c.family)) << c.name;
            // Scaled sizes round to the nearest whole pixel: at 1.3, 28 gives 36.4 and so 36,
            // while 13 gives 16.9 and so 17.
            EXPECT_EQ(font.pixelSize(), qRound(c.size * scale)) << c.name << " at scale " << scale;
            EXPECT_EQ(font.weight(), c.weight) << c.name;
        }
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Text from outside is shown as it is: markup is not read.
TEST(TamselText, ShowsPlainTextUnlessTold)
{
    QmlHarness harness(QSize(300, 100));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Column { TamselText { objectName: \"outside\"; text: \"<b>bold</b> &amp;\" }\n"
                                   "  TamselText { objectName: \"styled\"; textFormat: Text.StyledText; text: \"<b>bold</b>\" } }\n"))
        << harness.warnings().join('\n').toStdString();
    QObject *outside = harness.find(QStringLiteral("outside"));
    ASSERT_NE(outside, nullptr);
    // The enum is read as its number: 0 is plain text, in which tags and entities stay literal
    // characters, and 4 is styled text.
    EXPECT_EQ(outside->property("textFormat").toInt(), 0) << "Text.PlainText";
    EXPECT_EQ(harness.find(QStringLiteral("styled"))->property("textFormat").toInt(), 4) << "Text.StyledText";
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
