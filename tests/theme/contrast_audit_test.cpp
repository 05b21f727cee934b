// The readability audit the screen tests rely on: which texts it fails, and
// that a look in every theme reads each theme's own colours and leaves the
// choice as it found it.
#include "support/contrast_audit.h"

#include "support/qml_harness.h"
#include "support/test_util.h"
#include "theme/tamsel_palette.h"
#include "theme/tamsel_theme.h"
#include "theme/theme_provider.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

namespace {

TamselTheme *themeOf(QmlHarness &harness)
{
    return harness.engine()->singletonInstance<TamselTheme *>(qmlTypeId("Tamsel", 1, 0, "TamselTheme"));
}

} // namespace

// #949494 on white is 3.03:1: enough for a glyph or large text, too faint
// for body text.
TEST(ContrastAudit, BodyTextNeedsMoreThanGlyphsAndLargeText)
{
    struct Case {
        const char *font;
        bool fails;
    } cases[] = {
        {"font.pixelSize: 16", true},
        {"font.pixelSize: 18; font.bold: true", true},
        {"font.pixelSize: 19; font.bold: true", false},
        {"font.pixelSize: 24", false},
        {"font.family: TamselTheme.iconFamily; font.pixelSize: 16", false},
    };
    for (const Case &c : cases) {
        QmlHarness harness(QSize(300, 120));
        ASSERT_TRUE(harness.loadInline(QByteArray("import QtQuick\nimport Tamsel\n"
                                                  "Rectangle { color: \"#ffffff\"\n"
                                                  "  Text { objectName: \"faint\"; x: 20; y: 20; color: \"#949494\"; "
                                                  "text: \"check\"; ")
                                       + c.font + " } }\n"));
        const QStringList failures = unreadableTexts(harness.root(), harness.grab());
        EXPECT_EQ(failures.size(), c.fails ? 1 : 0) << c.font << "\n" << failures.join('\n').toStdString();
        if (c.fails && !failures.isEmpty()) {
            EXPECT_TRUE(failures.first().startsWith("faint \"check\": 3.03:1 < 4.5:1")) << failures.first().toStdString();
        }
    }
}

// A grey fixed for white fails on every dark background and nowhere else;
// the theme's own text colour reads everywhere. The palette and mode chosen
// before stay, and so does the theme's transition.
TEST(ContrastAudit, EveryThemeIsReadInItsOwnColours)
{
    QmlHarness harness(QSize(400, 160));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Rectangle { color: TamselTheme.tms.background\n"
                                   "  Text { objectName: \"fixedGrey\"; y: 20; color: \"#595959\"; text: \"Fixed\" }\n"
                                   "  Text { objectName: \"themed\"; y: 80; color: TamselTheme.tms.text; "
                                   "text: \"Themed\" } }\n"));
    const auto provider = harness.services().get<ThemeProvider>();
    provider->setPalette(TamselPalette::ocean);
    provider->setMode(ThemeMode::system);
    TamselTheme *theme = themeOf(harness);
    ASSERT_NE(theme, nullptr);
    const int transitionMs = theme->transitionMs();
    ASSERT_GT(transitionMs, 0);

    const QStringList failures
        = unreadableTextsInEveryTheme(*provider, harness.root(), [&] { return harness.grab(); });
    QStringList where;
    for (const QString &line : failures) {
        EXPECT_TRUE(line.contains("fixedGrey \"Fixed\"")) << line.toStdString();
        where << line.section(QLatin1Char(':'), 0, 0);
    }
    EXPECT_EQ(where.join(", ").toStdString(), "classic dark, current dark, ocean dark, earth dark");

    EXPECT_EQ(provider->palette(), TamselPalette::ocean);
    EXPECT_EQ(provider->mode(), ThemeMode::system);
    EXPECT_EQ(theme->transitionMs(), transitionMs);
    EXPECT_FALSE(theme->isDark());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A focus ring reads against both sides of its line and, touching its
// control, against the control; standing outside it keeps 2 pixels clear
// of the control and crosses no text. The control is a dark fill (#1C7A48)
// on a white page.
TEST(ContrastAudit, FocusRingsStandClearAndReadOnBothSides)
{
    struct Case {
        const char *name;
        const char *ring; // a Rectangle's own lines inside the control
        const char *fails; // the start of the one failure after the name, or "" for none
    } cases[] = {
        {"dark ring 2 px clear", "anchors.margins: -4; border.color: \"#14161A\"", ""},
        {"dark ring on the fill's edge", "anchors.margins: -2; border.color: \"#14161A\"", "button ring stands 0 px"},
        {"dark ring 1 px clear", "anchors.margins: -3; border.color: \"#14161A\"", "button ring stands 1 px"},
        {"light ring 2 px clear", "anchors.margins: -4; border.color: \"#D5EBDA\"", "button ring against the page: 1.2"},
        {"ring inside the fill", "anchors.margins: 0; border.color: \"#2E8A74\"", "button ring against what it rings"},
        {"ring crossing the caption",
         "anchors.leftMargin: 14; anchors.rightMargin: 14; anchors.topMargin: 22; anchors.bottomMargin: 22; "
         "border.color: \"#FFFFFF\"", "button ring touches the text \"Go\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QmlHarness harness(QSize(300, 160));
        ASSERT_TRUE(harness.loadInline(QByteArray("import QtQuick\nimport Tamsel\n"
                                                  "Rectangle { color: \"#FFFFFF\"\n"
                                                  "  Rectangle { objectName: \"button\"; x: 40; y: 40; width: 160; "
                                                  "height: 60; color: \"#1C7A48\"\n"
                                                  "    Text { anchors.centerIn: parent; text: \"Go\"; color: \"#FFFFFF\"; "
                                                  "font.pixelSize: 16 }\n"
                                                  "    Rectangle { objectName: \"focusRing\"; anchors.fill: parent; "
                                                  "color: \"transparent\"; border.width: 2; ")
                                       + c.ring + " } } }\n"))
            << harness.warnings().join('\n').toStdString();
        const QStringList failures = unreadableTexts(harness.root(), harness.grab());
        const std::string all = failures.join('\n').toStdString();
        if (*c.fails == 0) {
            EXPECT_TRUE(failures.isEmpty()) << all;
            continue;
        }
        ASSERT_FALSE(failures.isEmpty());
        EXPECT_TRUE(failures.first().startsWith(QString::fromUtf8(c.fails))) << all;
    }
}

// The parts that show a switch's state stand 3:1 clear of the page by
// their fill or by their outline; a disabled switch is left out.
TEST(ContrastAudit, SwitchPartsStandOutByFillOrOutline)
{
    struct Case {
        const char *name;
        const char *track;
        bool fails;
    } cases[] = {
        {"quiet fill alone", "color: \"#E5E0D0\"", true},
        {"quiet fill, dark outline", "color: \"#E5E0D0\"; border.width: 2; border.color: \"#474D42\"", false},
        {"accent fill", "color: \"#14713C\"", false},
        {"quiet fill, disabled", "color: \"#E5E0D0\"; enabled: false", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QmlHarness harness(QSize(200, 100));
        ASSERT_TRUE(harness.loadInline(QByteArray("import QtQuick\nimport Tamsel\n"
                                                  "Rectangle { color: \"#FFFFFF\"\n"
                                                  "  Rectangle { objectName: \"switchTrack\"; x: 40; y: 30; width: 44; "
                                                  "height: 24; radius: 12; ")
                                       + c.track + " } }\n"));
        const QStringList failures = unreadableTexts(harness.root(), harness.grab());
        EXPECT_EQ(failures.size(), c.fails ? 1 : 0) << failures.join('\n').toStdString();
        if (c.fails && !failures.isEmpty()) {
            EXPECT_TRUE(failures.first().contains("switchTrack: 1.")) << failures.first().toStdString();
        }
    }
}

// Words on a disabled control drawn at full strength are read; a control
// drawn faded is inactive and left out, and so is a part of the page
// disabled as a whole (as under a sheet).
TEST(ContrastAudit, DisabledWordsAreReadUnlessFadedOrSetAside)
{
    const QByteArray words = "Text { objectName: \"hint\"; anchors.centerIn: parent; color: \"#A4A5A6\"; "
                             "text: \"Move the slider first\" }";
    struct Case {
        const char *name;
        QByteArray item;
        bool fails;
    } cases[] = {
        {"disabled button", "AbstractButton { enabled: false; width: 220; height: 44\n"
                            "  background: Rectangle { color: \"#E5E0D0\" }\n  contentItem: Item { " + words + " } }", true},
        {"faded disabled button", "AbstractButton { enabled: false; opacity: 0.45; width: 220; height: 44\n"
                                  "  background: Rectangle { color: \"#E5E0D0\" }\n  contentItem: Item { " + words + " } }",
         false},
        {"disabled section", "Item { enabled: false; width: 220; height: 44\n"
                             "  Rectangle { anchors.fill: parent; color: \"#E5E0D0\"; " + words + " } }", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QmlHarness harness(QSize(300, 120));
        ASSERT_TRUE(harness.loadInline("import QtQuick\nimport QtQuick.Controls.Basic\nimport Tamsel\n"
                                       "Rectangle { color: \"#FFFFFF\"\n  Item { x: 20; y: 20; width: 220; height: 44\n    "
                                       + c.item + " } }\n"))
            << harness.warnings().join('\n').toStdString();
        const QStringList failures = unreadableTexts(harness.root(), harness.grab());
        EXPECT_EQ(failures.size(), c.fails ? 1 : 0) << failures.join('\n').toStdString();
    }
}

// The kit itself in every theme: a filled button and a switch row with
// keyboard focus, a disabled filled button that says what to do first, and
// switches off and on, on the page and on a card.
TEST(ContrastAudit, KitControlsAndRingsPassInEveryTheme)
{
    struct Case {
        const char *name;
        const char *focused;
    } cases[] = {{"filled button", "play"}, {"switch row", "sound"}, {"switch on", "haptics"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QmlHarness harness(QSize(520, 420));
        ASSERT_TRUE(harness.loadInline(
            "import QtQuick\nimport Tamsel\n"
            "Rectangle { color: TamselTheme.tms.background\n"
            "  Column { x: 24; y: 24; width: 472; spacing: 16\n"
            "    TamselButton { objectName: \"play\"; text: \"Play 4 discoveries\" }\n"
            "    TamselButton { objectName: \"check\"; text: \"Pair all 4 to check\"; enabled: false }\n"
            "    SettingsSwitchRow { objectName: \"sound\"; width: parent.width; title: \"Sound Effects\"; "
            "subtitle: \"Answer chimes, taps, swipes\" }\n"
            "    Rectangle { width: parent.width; height: 120; radius: 20; color: TamselTheme.tms.card\n"
            "      SettingsSwitchRow { objectName: \"haptics\"; x: 16; y: 24; width: parent.width - 32; "
            "title: \"Haptics\"; subtitle: \"Vibration feedback on actions\"; checked: true } } } }\n"))
            << harness.warnings().join('\n').toStdString();
        harness.view().requestActivate();
        QQuickItem *item = harness.find<QQuickItem>(QString::fromLatin1(c.focused));
        ASSERT_NE(item, nullptr);
        item->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return item->property("visualFocus").toBool(); }));
        const auto provider = harness.services().get<ThemeProvider>();
        const QStringList failures
            = unreadableTextsInEveryTheme(*provider, harness.root(), [&] { return harness.grab(); });
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}
