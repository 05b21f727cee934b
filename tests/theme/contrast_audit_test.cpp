// The readability audit the screen tests rely on: which texts it fails, and
// that a look in every theme reads each theme's own colours and leaves the
// choice as it found it.
#include "support/contrast_audit.h"

#include "support/qml_harness.h"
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
        if (c.fails && !failures.isEmpty())
            EXPECT_TRUE(failures.first().startsWith("faint \"check\": 3.03:1 < 4.5:1")) << failures.first().toStdString();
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
