#include "support/qml_harness.h"

#include "app_entry.h"
#include "entry.h"
#include "message_channel.h"
#include "composition/app_services.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/test_util.h"

#include <QDir>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The window holds the page stack; its first page is the entry gate, empty
// while there is no onboarding flag to follow.
TEST(MainView, HostsThePageStackWithTheEntryGateFirst)
{
    QmlHarness harness(QSize(640, 400));
    ASSERT_TRUE(harness.loadModuleFile(QStringLiteral("Main.qml"))) << harness.warnings().join('\n').toStdString();
    auto *pages = harness.find<QQuickItem>(QStringLiteral("pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->property("depth").toInt(), 1);
    EXPECT_EQ(pages->size(), QSizeF(640, 400));
    auto *first = pages->property("currentItem").value<QQuickItem *>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("entryGate"));
    EXPECT_EQ(harness.find(QStringLiteral("welcomeScreen")), nullptr);
    EXPECT_EQ(harness.find(QStringLiteral("mainScaffold")), nullptr);
    EXPECT_NE(pages->property("navigator").value<QObject *>(), nullptr);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(MainView, LoadsOffscreenWithoutWarnings)
{
    QmlHarness harness(QSize(640, 400));
    ASSERT_TRUE(harness.loadModuleFile(QStringLiteral("Main.qml"))) << harness.warnings().join('\n').toStdString();
    EXPECT_NE(harness.find(QStringLiteral("entryGate")), nullptr);
    const QImage image = harness.grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 400));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// The entry point makes the app's services over the engine's channels,
// attaches them to the engine and keeps them for the engine's life.
TEST(MainView, TheEntryPointGivesTheEngineItsServices)
{
    auto channels = std::make_shared<ChannelRegistry>();
    auto engine = std::make_unique<QQmlEngine>();
    QStringList warnings;
    QObject::connect(engine.get(), &QQmlEngine::warnings, [&warnings](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            warnings << error.toString();
    });
    QPointer<AppServices> services;
    {
        QQuickView view(engine.get(), nullptr);
        view.resize(640, 400);
        EngineContext context;
        context.view = &view;
        context.engine = engine.get();
        context.channels = channels;
        context.assetsPath = AssetStore::libraryAssetsFolder();
        ASSERT_EQ(app_main(&context), 0) << warnings.join('\n').toStdString();
        services = AppServices::attachedTo(engine.get());
        ASSERT_TRUE(services);
        EXPECT_EQ(services->parent(), engine.get());
        EXPECT_EQ(services->get<ChannelRegistry>(), channels);
        EXPECT_EQ(services->get<PreferencesStore>()->path(), PreferencesStore::defaultPath());
        EXPECT_EQ(services->get<AssetStore>()->filePath(QStringLiteral("sfx/tap.wav")),
                  context.assetsPath + QStringLiteral("/sfx/tap.wav"));
        ASSERT_NE(view.rootObject(), nullptr);
        EXPECT_NE(view.rootObject()->findChild<QObject *>(QStringLiteral("entryGate")), nullptr);
    }
    EXPECT_TRUE(services) << "the view is gone, the engine and its services are not";
    engine.reset();
    EXPECT_FALSE(services);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST(MainView, TheEntryPointRefusesAContextWithoutChannels)
{
    QQmlEngine engine;
    QQuickView view(&engine, nullptr);
    EngineContext context;
    context.view = &view;
    context.engine = &engine;
    EXPECT_EQ(app_main(&context), 1);
    EXPECT_EQ(AppServices::attachedTo(&engine), nullptr);
}
