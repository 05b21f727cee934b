#include "theme/theme_provider.h"
#include "support/picture_file.h"
#include "support/qml_harness.h"
#include "support/test_util.h"
#include "theme/tamsel_colors.h"
#include "services/platform/system_appearance.h"

#include <QDir>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {
QString screenshotDir()
{
    const QString build = qEnvironmentVariable("TAMSEL_BUILD_DIR");
    const QString dir = (build.isEmpty() ? QDir::tempPath() : build) + QStringLiteral("/tests/screenshots");
    QDir().mkpath(dir);
    return dir;
}
} // namespace

// Renders the kit in each palette and mode without a QML warning and saves
// the pictures to <build>/tests/screenshots for a person to look at. The
// gallery is the test-only module TamselGallery.
TEST(KitGallery, RendersEverySetWithoutWarnings)
{
    struct Case {
        TamselPalette palette;
        ThemeMode mode;
    };
    std::vector<Case> cases;
    for (int p = 0; p < kPaletteCount; ++p) {
        for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark})
            cases.push_back({static_cast<TamselPalette>(p), mode});
    }
    for (const Case &c : cases) {
        const QString name = paletteStoredName(c.palette) + QLatin1Char('_') + themeModeName(c.mode);
        QmlHarness harness(QSize(1100, 860));
        harness.services().get<SystemAppearance>()->setAnimationsEnabled(false);
        const auto provider = harness.services().get<ThemeProvider>();
        provider->load();
        ASSERT_TRUE(harness.load(QUrl(QStringLiteral("qrc:/qt/qml/TamselGallery/KitGallery.qml"))))
            << name.toStdString() << harness.warnings().join('\n').toStdString();
        // Switched as a user would, with the change not animated.
        provider->setPalette(c.palette);
        provider->setMode(c.mode);
        EXPECT_TRUE(harness.warnings().isEmpty()) << name.toStdString() << harness.warnings().join('\n').toStdString();

        // The page takes the set's scaffold colour (slot 2) and its buttons the derived fill.
        const Brightness brightness = c.mode == ThemeMode::dark ? Brightness::dark : Brightness::light;
        const TamselColors k = TamselColors::forPalette(c.palette, brightness);
        // The picture is taken once the layouts show the switched colours.
        QImage image;
        spinUntil([&] {
            image = harness.grab();
            return !image.isNull() && image.pixelColor(4, image.height() - 4).rgb() == k.surface().rgb()
                && image.pixelColor(4, 4).rgb() == k.background().rgb();
        });
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(4, image.height() - 4).rgb(), k.surface().rgb()) << name.toStdString();
        EXPECT_EQ(image.pixelColor(4, 4).rgb(), k.background().rgb()) << name.toStdString() << " app bar";
        EXPECT_TRUE(savePicture(image, screenshotDir() + QStringLiteral("/kit_gallery_") + name + QStringLiteral(".png")));
    }
}
