/*
 * Exercises the text scale rules and the live theme object that QML pages read. TamselTheme takes
 * palette and mode from a ThemeProvider, and the dark preference and animation settings from
 * SystemAppearance, then moves its colours to the new set at once or through an animation. The C++
 * tests drive these objects directly; the QML tests change the services inside a harness and read
 * the bound properties back from the loaded page. A provider is loaded before its choice is
 * changed.
 */
#include "theme/tamsel_theme.h"

#include "theme/theme_provider.h"
#include "support/qml_harness.h"
#include "support/test_util.h"
#include "theme/text_scale.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "services/platform/system_appearance.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {
// Each call makes a new store over the library's assets folder, so the tests share the files but
// no store object.
std::shared_ptr<AssetStore> shippedAssets()
{
    return std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder());
}
} // namespace

TEST(TextScale, Rule)
{
    // Widths above 600 multiply the platform scale by 1.3, and the product is then kept within
    // 0.8..2.5: 0.7 * 1.3 = 0.91 stays, 2.0 * 1.3 = 2.6 becomes 2.5. Limiting first would turn 0.7
    // into 0.8 * 1.3 = 1.04. A width of exactly 600 is not enlarged.
    struct Case {
        double platform, width, expected;
    } cases[] = {
        {1.0, 600, 1.0}, {1.0, 601, 1.3}, {1.0, 1280, 1.3}, {0.5, 400, 0.8},
        {0.7, 800, 0.91}, {2.0, 1280, 2.5}, {2.5, 300, 2.5}, {3.0, 300, 2.5},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(textScaleFor(c.platform, c.width), c.expected, 1e-9) << c.platform << " at " << c.width;
    }
}

// Where the wide-window enlargement is undone: the scale around divided by
// 1.3, kept within 0.8..2.5.
TEST(TextScale, UndoneWithinItsRange)
{
    // 0.9 / 1.3 = 0.69 is raised to 0.8 and 3.9 / 1.3 = 3.0 is cut to 2.5, while 2.6 / 1.3 = 2.0
    // passes unchanged.
    struct Case {
        double ambient, expected;
    } cases[] = {{1.3, 1.0}, {0.9, 0.8}, {3.9, 2.5}, {2.6, 2.0}};
    for (const Case &c : cases)
        EXPECT_NEAR(scopedTextScale(c.ambient, 1.3), c.expected, 1e-9) << c.ambient;
}

TEST(TamselTheme, FollowsTheProviderAndTheDesktopInSystemMode)
{
    auto provider = std::make_shared<ThemeProvider>(PreferencesStore::inMemory());
    provider->load();
    SystemAppearance appearance;
    TamselTheme theme(provider, &appearance, shippedAssets());
    // With no transition the colours change within the setter's call, so each check can follow its
    // change directly.
    theme.setTransitionMs(0);
    EXPECT_EQ(theme.tms(), TamselColors::forPalette(TamselPalette::current, Brightness::light));

    // The provider is still in system mode, its default, so the desktop decides.
    appearance.setPrefersDark(true);
    EXPECT_TRUE(theme.isDark());
    EXPECT_EQ(theme.tms(), TamselColors::forPalette(TamselPalette::current, Brightness::dark));

    // The desktop still prefers dark here, so a light result can only come from the explicit mode.
    provider->setMode(ThemeMode::light);
    provider->setPalette(TamselPalette::ocean);
    EXPECT_FALSE(theme.isDark()) << "an explicit mode wins over the desktop";
    EXPECT_EQ(theme.tms(), TamselColors::forPalette(TamselPalette::ocean, Brightness::light));
}

TEST(TamselTheme, AnimatesAChangeThroughLerpAndSnapsWithoutAnimations)
{
    auto provider = std::make_shared<ThemeProvider>(PreferencesStore::inMemory());
    provider->load();
    SystemAppearance appearance;
    TamselTheme theme(provider, &appearance, shippedAssets());
    const TamselColors from = theme.tms();
    provider->setMode(ThemeMode::dark);
    const TamselColors to = TamselColors::forPalette(TamselPalette::current, Brightness::dark);
    // Checked before anything waits, so the animation has had no time to finish.
    EXPECT_NE(theme.tms(), to) << "starts from the old colours";
    ASSERT_TRUE(spinUntil([&] { return theme.tms() == to; }, 3000));
    (void)from;

    // Switched off before the change: the next check does not wait and needs the final colours
    // already.
    appearance.setAnimationsEnabled(false);
    provider->setMode(ThemeMode::light);
    EXPECT_EQ(theme.tms(), TamselColors::forPalette(TamselPalette::current, Brightness::light));
}

// Animations take the desktop's duration factor: a change of colours
// animates at a shorter length, and at nothing jumps to its end; views read
// the factor and end their animations where they would.
TEST(TamselTheme, DurationsFollowTheDesktopsFactor)
{
    auto provider = std::make_shared<ThemeProvider>(PreferencesStore::inMemory());
    provider->load();
    SystemAppearance appearance;
    TamselTheme theme(provider, &appearance, shippedAssets());
    EXPECT_DOUBLE_EQ(theme.durationScale(), 1);

    appearance.setAnimationDurationFactor(0.5);
    EXPECT_DOUBLE_EQ(theme.durationScale(), 0.5);
    // Half the length still counts as animating, so the colours below must not jump.
    EXPECT_TRUE(theme.animationsEnabled());
    provider->setMode(ThemeMode::dark);
    const TamselColors dark = TamselColors::forPalette(TamselPalette::current, Brightness::dark);
    EXPECT_NE(theme.tms(), dark) << "still animates";
    ASSERT_TRUE(spinUntil([&] { return theme.tms() == dark; }));

    // A negative factor is held at 0, which also turns animationsEnabled off, so the next mode
    // change applies at once.
    appearance.setAnimationDurationFactor(-1);
    EXPECT_DOUBLE_EQ(theme.durationScale(), 0) << "never negative";
    EXPECT_FALSE(theme.animationsEnabled()) << "nothing left to animate";
    provider->setMode(ThemeMode::light);
    EXPECT_EQ(theme.tms(), TamselColors::forPalette(TamselPalette::current, Brightness::light));

    QmlHarness harness(QSize(200, 100));
    // At full scale this animation would take 60 seconds. The harness starts with a factor of 0,
    // so its duration is 0 and t goes to its end value.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Item { id: root; property real scale: TamselTheme.durationScale\n"
                                   "  property real t: 0\n"
                                   "  NumberAnimation on t { from: 0; to: 1; duration: 60000 * TamselTheme.durationScale } }\n"))
        << harness.warnings().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(harness.root()->property("scale").toDouble(), 0) << "tests run animations at no length";
    EXPECT_TRUE(spinUntil([&] { return harness.root()->property("t").toDouble() == 1; })) << "ended where it would";
    // The page is not reloaded: scale has to follow through its binding.
    harness.services().get<SystemAppearance>()->setAnimationDurationFactor(0.25);
    EXPECT_DOUBLE_EQ(harness.root()->property("scale").toDouble(), 0.25);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(TamselTheme, ServesQmlWithColoursScaleAndTheSerif)
{
    QmlHarness harness(QSize(800, 400));
    const auto provider = harness.services().get<ThemeProvider>();
    provider->load();
    // Palette and mode are set before the page loads, so its first colours are already the
    // expected ones.
    provider->setPalette(TamselPalette::earth);
    provider->setMode(ThemeMode::dark);
    // The bound viewWidth of 800 is above 600, which gives the text scale of 1.3 checked below.
    // Calling slot(4) from QML checks that a page can reach slots by number.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Rectangle { color: TamselTheme.tms.surface\n"
                                   "  Binding { target: TamselTheme; property: \"viewWidth\"; value: 800 }\n"
                                   "  property real scale: TamselTheme.textScale\n"
                                   "  property color slot4: TamselTheme.tms.slot(4)\n"
                                   "  Text { objectName: \"serif\"; text: \"Tamsel\"; font.family: TamselTheme.serifFamily } }\n"))
        << harness.warnings().join('\n').toStdString();
    const TamselColors k = TamselColors::forPalette(TamselPalette::earth, Brightness::dark);
    EXPECT_EQ(harness.root()->property("color").value<QColor>(), k.surface());
    EXPECT_EQ(harness.root()->property("slot4").value<QColor>(), k.track());
    EXPECT_DOUBLE_EQ(harness.root()->property("scale").toDouble(), 1.3);
    // Georgia is not on this desktop: the shipped Gelasio stands in.
    const QFont font = harness.find("serif")->property("font").value<QFont>();
    // QFont only repeats the family asked for; QFontInfo names the one that was really matched.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Gelasio"));
    // QML reports a failing binding as a warning while the page still loads, so a successful load
    // alone proves too little.
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Each engine's TamselTheme is made from the services attached to that
// engine, and follows their provider and appearance only.
TEST(TamselTheme, EachEngineFollowsItsOwnServices)
{
    const QByteArray page = "import QtQuick\nimport Tamsel\n"
                            "Rectangle { color: TamselTheme.tms.surface\n"
                            "  property int palette: TamselTheme.palette\n"
                            "  property bool animated: TamselTheme.animationsEnabled }\n";
    struct Side {
        TamselPalette palette;
        ThemeMode mode;
        bool animations;
    };
    // The two sides differ in palette, mode and animations, so a value leaking from one engine to
    // the other shows up.
    const Side sides[] = {{TamselPalette::earth, ThemeMode::dark, false},
                          {TamselPalette::ocean, ThemeMode::light, true}};
    // Both engines are alive at the same time, so one theme object shared between them could not
    // satisfy both sides.
    QmlHarness harnesses[2] = {QmlHarness(QSize(200, 100)), QmlHarness(QSize(200, 100))};
    for (int i = 0; i < 2; ++i) {
        const auto provider = harnesses[i].services().get<ThemeProvider>();
        provider->load();
        provider->setPalette(sides[i].palette);
        provider->setMode(sides[i].mode);
        // The harness starts with a factor of 0, under which animationsEnabled is false; 1 lets
        // the flag on the next line decide.
        harnesses[i].services().get<SystemAppearance>()->setAnimationDurationFactor(1);
        harnesses[i].services().get<SystemAppearance>()->setAnimationsEnabled(sides[i].animations);
        ASSERT_TRUE(harnesses[i].loadInline(page)) << harnesses[i].warnings().join('\n').toStdString();
    }
    // Runs after both pages are loaded, so it also catches the second engine taking over the
    // first.
    for (int i = 0; i < 2; ++i) {
        const Brightness brightness = sides[i].mode == ThemeMode::dark ? Brightness::dark : Brightness::light;
        QQuickItem *root = harnesses[i].root();
        const TamselColors colors = TamselColors::forPalette(sides[i].palette, brightness);
        EXPECT_EQ(root->property("color").value<QColor>(), colors.surface()) << i;
        EXPECT_EQ(root->property("palette").toInt(), static_cast<int>(sides[i].palette)) << i;
        EXPECT_EQ(root->property("animated").toBool(), sides[i].animations) << i;
    }

    // A later change has to stay in its own engine too: the other page must keep ocean.
    harnesses[0].services().get<ThemeProvider>()->setPalette(TamselPalette::current);
    EXPECT_EQ(harnesses[0].root()->property("palette").toInt(), static_cast<int>(TamselPalette::current));
    EXPECT_EQ(harnesses[1].root()->property("palette").toInt(), static_cast<int>(TamselPalette::ocean));
    for (QmlHarness &harness : harnesses)
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
