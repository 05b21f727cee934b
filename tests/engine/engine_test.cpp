/*
 * Checks how an engine's project paths are built and resolved, and how an engine shares its
 * channels and window events with plug-ins. A project made from a base folder stays relative until
 * it is resolved against the program's folder, and it is what an engine or view controller is
 * constructed from. Plug-ins reach the engine through registrars that write to its own channel
 * registry, so handlers live no longer than the engine, even when the registry is still held
 * elsewhere.
 */
#include "support/channel_call.h"
#include "engine.h"
#include "view_controller.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(EngineProject, KeepsThePathsRelativeToTheBaseFolder)
{
    const EngineProject project = EngineProject::fromBaseFolder(QStringLiteral("data"));
    EXPECT_EQ(project.assetsPath, QStringLiteral("data/assets"));
    EXPECT_EQ(project.icuDataPath, QStringLiteral("data/icudtl.dat"));
    EXPECT_EQ(project.aotLibraryPath, QStringLiteral("data/app.so"));
    EXPECT_TRUE(project.entrypointName.isEmpty());
    EXPECT_TRUE(project.entrypointArguments.empty());
    EXPECT_EQ(project.gpuPreference, 0);
    EXPECT_EQ(project.threadPolicy, 0);
}

TEST(EngineProject, ResolvesAgainstTheProgramFolderOnly)
{
    EngineProject project = EngineProject::fromBaseFolder(QStringLiteral("data"));
    // An absolute path must come through unchanged, while the two relative ones gain the program
    // folder: data/app.so becomes /opt/tamsel/data/app.so.
    project.icuDataPath = QStringLiteral("/usr/share/icu/icudtl.dat");
    const EngineProject resolved = project.resolvedAgainst(QStringLiteral("/opt/tamsel"));
    EXPECT_EQ(resolved.aotLibraryPath, QStringLiteral("/opt/tamsel/data/app.so"));
    EXPECT_EQ(resolved.assetsPath, QStringLiteral("/opt/tamsel/data/assets"));
    EXPECT_EQ(resolved.icuDataPath, QStringLiteral("/usr/share/icu/icudtl.dat"));
}

TEST(EngineProject, ArgumentsReachTheAppAsText)
{
    EngineProject project;
    // The literal is split before the "e" because a hex escape takes in all hex digits after it,
    // and e is one. The empty argument must survive as an entry: three go in, three come out.
    project.entrypointArguments = {"plain", "gr\xC3\xBC\xC3\x9F" "e", ""};
    EXPECT_EQ(project.argumentList(), (QStringList{"plain", QStringLiteral("grüße"), ""}));
}

TEST(Engine, RecordsRegistrarsInOrderAndDropsItsChannelsAtShutdown)
{
    const QString channel = QStringLiteral("test/engine_owned");
    // Declared outside the block so that the registry outlives the engine and can still be called
    // after shutdown.
    std::shared_ptr<ChannelRegistry> channels;
    {
        Engine engine{EngineProject{}};
        channels = engine.channels();
        engine.registrarForPlugin(QStringLiteral("B"));
        PluginRegistrar *registrar = engine.registrarForPlugin(QStringLiteral("A"));
        registrar->setChannelHandler(channel, [](QString, QVariant) -> QCoro::Task<QVariant> { co_return 42; });
        EXPECT_EQ(&registrar->messenger(), channels.get()) << "plug-ins listen on the engine's registry";
        // B was asked for first, so this order shows registration order and not an alphabetical
        // one.
        EXPECT_EQ(engine.registeredPluginNames(), (QStringList{"B", "A"}));
        EXPECT_EQ(callChannel(*channels, channel, QStringLiteral("x")).value.toInt(), 42);
    }
    // The registry itself is still alive here; only the handler has gone with the engine, so the
    // call answers with an error code instead of 42.
    EXPECT_EQ(callChannel(*channels, channel, QStringLiteral("x")).errorCode, QStringLiteral("channel-unavailable"));
}

TEST(Engine, EachEngineHasChannelsOfItsOwn)
{
    const QString channel = QStringLiteral("test/engine_own");
    Engine first{EngineProject{}};
    Engine second{EngineProject{}};
    first.registrarForPlugin(QStringLiteral("A"))
        ->setChannelHandler(channel, [](QString, QVariant) -> QCoro::Task<QVariant> { co_return 1; });
    EXPECT_TRUE(first.channels()->hasHandler(channel));
    EXPECT_FALSE(second.channels()->hasHandler(channel));
    // The handler on the first engine would answer 1, so the error shows that the same channel
    // name is not shared.
    EXPECT_EQ(callChannel(*second.channels(), channel, QStringLiteral("x")).errorCode,
              QStringLiteral("channel-unavailable"));
}

TEST(Engine, OffersTopLevelEventsToPluginDelegatesInOrder)
{
    Engine engine{EngineProject{}};
    QStringList seen;
    engine.addTopLevelWindowEventDelegate([&seen](QEvent *) { seen << "first"; return false; });
    engine.addTopLevelWindowEventDelegate([&seen](QEvent *) { seen << "second"; return true; });
    engine.addTopLevelWindowEventDelegate([&seen](QEvent *) { seen << "third"; return true; });
    QEvent event(QEvent::User);
    EXPECT_TRUE(engine.handleTopLevelWindowEvent(&event));
    // The second delegate returns true, which ends the round: the third is never asked, and the
    // event counts as handled.
    EXPECT_EQ(seen, (QStringList{"first", "second"}));
}

TEST(ViewController, IsInvalidWithoutTheAppLibrary)
{
    EngineProject project;
    project.aotLibraryPath = QStringLiteral("/nonexistent/data/app.so");
    ViewController controller(project, QSize(320, 200));
    // Constructing with a missing library does not throw; the failure shows in isValid(), in an
    // error text naming the path, and in start() returning false.
    EXPECT_FALSE(controller.isValid());
    EXPECT_TRUE(controller.errorString().contains(QStringLiteral("/nonexistent/data/app.so")));
    EXPECT_FALSE(controller.start());
}

} // namespace
