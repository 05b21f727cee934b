/*
 * Loads buttons and chips from inline QML into a small window, then checks the properties they
 * expose and how they answer simulated mouse clicks. The button test walks a table of variants,
 * comparing paddings with literal numbers and the label colour with what the loaded theme's own
 * colour set returns. The chip test clicks and reads the state back after each step. Each test
 * builds its own harness and must load its QML before it looks up an object by name.
 */
#include "theme/tamsel_colors.h"
#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QColor>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The first button sets no variant, so it also pins the default one. The root's `tms` property is
// how the test gets at the theme's colours from C++.
const QByteArray kButtons = "import QtQuick\nimport Tamsel\n"
                            "Column { spacing: 8\n"
                            "  readonly property var tms: TamselTheme.tms\n"
                            "  TamselButton { objectName: \"filled\"; text: \"Start\"\n"
                            "    property int clicks: 0; onClicked: clicks++ }\n"
                            "  TamselButton { objectName: \"elevated\"; variant: TamselButton.Elevated; text: \"Continue\" }\n"
                            "  TamselButton { objectName: \"outlined\"; variant: TamselButton.Outlined; text: \"Review\" }\n"
                            "  TamselButton { objectName: \"text\"; variant: TamselButton.Text; text: \"Skip\" }\n"
                            "}\n";
} // namespace

// Each variant takes its paddings from the theme's metrics and its label
// colour from the button roles of the theme's colour set.
TEST(TamselButton, VariantsTakeTheirMetricsAndColours)
{
    struct Case {
        const char *name;
        qreal paddingX, paddingY;
        // A pointer to a getter rather than a colour, so a row names a role and the expected value
        // follows the palette in use.
        QColor (TamselColors::*foreground)() const;
        bool solid;
    } cases[] = {
        {"filled", 24, 10, &TamselColors::buttonText, true},
        {"elevated", 32, 16, &TamselColors::buttonText, true},
        {"outlined", 24, 10, &TamselColors::buttonInk, false},
        {"text", 12, 10, &TamselColors::buttonInk, false},
    };
    QmlHarness harness(QSize(300, 300));
    ASSERT_TRUE(harness.loadInline(kButtons)) << harness.warnings().join('\n').toStdString();
    for (const Case &c : cases) {
        QObject *button = harness.find(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->property("leftPadding").toReal(), c.paddingX) << c.name;
        EXPECT_EQ(button->property("rightPadding").toReal(), c.paddingX) << c.name;
        EXPECT_EQ(button->property("topPadding").toReal(), c.paddingY) << c.name;
        EXPECT_EQ(button->property("bottomPadding").toReal(), c.paddingY) << c.name;
        EXPECT_EQ(button->property("solid").toBool(), c.solid) << c.name;
        // Read from the loaded root, so both sides of the comparison below come from the same
        // theme.
        const TamselColors colors = harness.root()->property("tms").value<TamselColors>();
        EXPECT_EQ(button->property("foreground").value<QColor>(), (colors.*c.foreground)()) << c.name;
        // A floor on the height: with 10 above and below, a label under 20 tall would not reach 40
        // by its paddings alone.
        EXPECT_GE(qobject_cast<QQuickItem *>(button)->height(), 40) << c.name;
    }

    auto *filled = harness.find<QQuickItem>(QStringLiteral("filled"));
    // The click needs window coordinates, hence the mapping. The point (20, 20) lies inside the
    // button, which was found to be at least 40 high and has 24 of padding on each side.
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, filled->mapToScene(QPointF(20, 20)).toPoint());
    EXPECT_EQ(filled->property("clicks").toInt(), 1);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A Filter chip is selected and cleared by a click and shows its check mark
// while selected; an Assist chip only reports the click.
TEST(TamselChip, FilterSelectsAndAssistActs)
{
    QmlHarness harness(QSize(300, 200));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Column { spacing: 8\n"
                                   "  TamselChip { objectName: \"filter\"; text: \"Dairy\" }\n"
                                   "  TamselChip { objectName: \"assist\"; variant: TamselChip.Assist; text: \"Honey\"\n"
                                   "    iconName: \"eco\"; property int clicks: 0; onClicked: clicks++ } }\n"))
        << harness.warnings().join('\n').toStdString();
    auto *filter = harness.find<QQuickItem>(QStringLiteral("filter"));
    auto *assist = harness.find<QQuickItem>(QStringLiteral("assist"));
    ASSERT_TRUE(filter && assist);
    // The point is worked out anew on each call, so it stays right if a chip's size or place
    // changes between clicks.
    const auto click = [&](QQuickItem *chip) {
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, chip->mapToScene(QPointF(10, chip->height() / 2)).toPoint());
    };

    EXPECT_FALSE(filter->property("selected").toBool());
    click(filter);
    EXPECT_TRUE(filter->property("checked").toBool());
    EXPECT_TRUE(filter->property("selected").toBool());
    click(filter);
    EXPECT_FALSE(filter->property("selected").toBool());

    // Two clicks would bring a toggling chip back to unchecked, so this line is what rules
    // toggling out.
    EXPECT_FALSE(assist->property("checkable").toBool());
    click(assist);
    click(assist);
    EXPECT_EQ(assist->property("clicks").toInt(), 2);
    EXPECT_FALSE(assist->property("checked").toBool());
    EXPECT_FALSE(assist->property("selected").toBool());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
