#pragma once

#include "services/analytics/analytics_service.h"
#include "utils/random_source.h"
#include "utils/clock.h"
#include "services/backend/device_id_service.h"
#include "services/shell/onboarding_service.h"
#include "services/storage/preferences_store.h"
#include "support/animation_watch.h"
#include "support/contrast_audit.h"
#include "support/fixed_day_clock.h"
#include "support/picture_file.h"
#include "support/qml_harness.h"
#include "support/quick_items.h"
#include "support/quiz_clicks.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "theme/theme_provider.h"

#include <QDir>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

// A page stack offscreen over the composed services (the root options may be
// changed first), found and clicked by objectName, pictured in "current"
// light and "earth" dark.
struct ScreenHost {
    // A page stack whose first page is empty; openPage(file) pushes a page.
    static constexpr const char *kPages
        = "import QtQuick\nimport Tamsel\n"
          "NavigatorView { id: pages; objectName: \"pages\"\n"
          "  Binding { target: TamselTheme; property: \"viewWidth\"; value: pages.width }\n"
          "  initialItem: Rectangle { objectName: \"firstPage\"; color: TamselTheme.tms.background }\n"
          "  function openPage(file) { pages.push(Qt.resolvedUrl(file)) } }\n";

    QmlHarness harness;
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<OnboardingService> onboarding;
    QuizClicks clicks{&harness.view(), [this](const QString &name) { return find(name); }};
    // Texts by objectName that are ornament, not reading.
    QStringList decorativeTexts;

    // `seed` writes preferences before any service reads them.
    explicit ScreenHost(QSize size, const std::function<void(AppServices::RootOptions &)> &adjust = {},
                        std::shared_ptr<AssetStore> assets = {},
                        const std::function<void(PreferencesStore &)> &seed = {})
        : harness(size, std::move(assets))
    {
        AppServices &services = harness.services();
        preferences = services.get<PreferencesStore>();
        if (seed)
            seed(*preferences);
        onboarding = std::make_shared<OnboardingService>(preferences);
        onboarding->load();
        AppServices::RootOptions options;
        options.contentSync.cacheFolder = QStringLiteral("/nonexistent/tamsel-cache");
        if (adjust)
            adjust(options);
        // A fixed day unless the test brings its own clock; waits stay real.
        if (!options.clock)
            options.clock = std::make_shared<FixedDayClock>();
        auto analytics = waitForTask(
            AnalyticsService::create({.preferences = preferences, .clock = options.clock, .random = RandomSource::secure()}));
        services.compose({.deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure()),
                          .analytics = std::move(analytics),
                          .onboarding = onboarding},
                         std::move(options));
    }

    QQuickItem *find(const QString &name) { return findVisibleItem(harness.view().contentItem(), name); }
    QString text(const QString &name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    bool loadPages() { return harness.loadInline(kPages); }
    // Pushes a page of the app's module and waits until the stack is still. A long page is
    // compiled and laid out on first use, which takes a while under the sanitizers.
    bool openPage(const QString &file, const QString &objectName)
    {
        QMetaObject::invokeMethod(harness.root(), "openPage", Q_ARG(QVariant, QVariant(file)));
        return spinUntil([&] { return find(objectName) && !harness.root()->property("busy").toBool(); }, 30000);
    }
    // The snack bar's text once one shows.
    QString snack()
    {
        QQuickItem *bar = nullptr;
        spinUntil([&] { return (bar = find(QStringLiteral("snackBar"))) != nullptr; });
        QObject *queue = bar && bar->parentItem() ? bar->parentItem()->property("queue").value<QObject *>() : nullptr;
        return queue ? queue->property("message").toString() : QString();
    }
    QString warnings() const { return harness.warnings().join(QLatin1Char('\n')); }

    static QString screenshotDir()
    {
        const QString dir = qEnvironmentVariable("TAMSEL_BUILD_DIR") + QStringLiteral("/tests/screenshots");
        QDir().mkpath(dir);
        return dir;
    }
    // <name>_earth_dark.png and <name>_current_light.png, taken on the way
    // through the eight themes in which every text is read; left in
    // "current" light. A picture is saved once two grabs a frame apart
    // agree; one that never holds still (a spinner turns) is saved as it
    // last stood, after five seconds at most: it checks nothing.
    void pictures(const QString &name)
    {
        const auto theme = harness.services().get<ThemeProvider>();
        const auto save = [&](TamselPalette palette, ThemeMode mode) {
            const char *suffix = palette == TamselPalette::earth && mode == ThemeMode::dark        ? "earth_dark"
                                 : palette == TamselPalette::current && mode == ThemeMode::light ? "current_light"
                                                                                                   : nullptr;
            if (!suffix)
                return;
            QImage image;
            QImage previous;
            // Two looks a turn apart while nothing animates, further apart
            // while something does.
            lookUntil(
                [&] {
                    previous = std::exchange(image, harness.grab());
                    return !image.isNull() && image == previous;
                },
                5000, 35);
            EXPECT_TRUE(savePicture(image, screenshotDir() + QStringLiteral("/%1_%2.png").arg(name, QLatin1String(suffix))));
        };
        // The audit comes back to the theme it started in.
        theme->setPalette(TamselPalette::current);
        theme->setMode(ThemeMode::light);
        const QStringList unreadable = unreadableTextsInEveryTheme(
            *theme, harness.root(), [this] { return harness.grab(); }, decorativeTexts, save);
        EXPECT_TRUE(unreadable.isEmpty()) << name.toStdString() << ":\n" << unreadable.join(QLatin1Char('\n')).toStdString();
    }
};
