/*
 * Covers two small plug-ins through their channels: one that brings the application's window back
 * to the front, and an analytics one that does nothing without a configuration. The window tests
 * hand a view to the engine and then look at the state of its top-level window, or at the error
 * once the view is gone.
 */
#include "analytics_core_plugin.h"
#include "support/channel_call.h"
#include "channel_names.h"
#include "engine.h"
#include "window_to_front_plugin.h"

#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(WindowToFrontPlugin, ShowsAMinimizedWindowAgain)
{
    QWindow top;
    // The view is a child, while the minimized state belongs to its parent, so the plug-in has to
    // go up to the top-level window.
    QWindow view(&top);
    top.resize(320, 200);
    top.showMinimized();
    Engine engine{EngineProject{}};
    engine.setView(&view);
    RegisterWindowToFrontPlugin(engine.registrarForPlugin(QStringLiteral("WindowToFrontPlugin")));
    const ChannelOutcome outcome =
        callChannel(*engine.channels(), QString::fromLatin1(Channels::windowToFront), QStringLiteral("bringToFront"));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(top.isVisible());
    EXPECT_FALSE(top.windowStates() & Qt::WindowMinimized);
}

TEST(WindowToFrontPlugin, FailsWhenTheWindowIsGone)
{
    Engine engine{EngineProject{}};
    {
        // The inner block destroys the view while the engine and the registered plug-in live on,
        // so the later call must not reach for the old window.
        QWindow view;
        engine.setView(&view);
        RegisterWindowToFrontPlugin(engine.registrarForPlugin(QStringLiteral("WindowToFrontPlugin")));
    }
    EXPECT_EQ(
        callChannel(*engine.channels(), QString::fromLatin1(Channels::windowToFront), QStringLiteral("bringToFront"))
            .errorCode,
        QStringLiteral("no-window"));
}

TEST(AnalyticsCorePlugin, StaysIdle)
{
    Engine engine{EngineProject{}};
    RegisterAnalyticsCorePlugin(engine.registrarForPlugin(QStringLiteral("AnalyticsCorePlugin")));
    const QString channel = QString::fromLatin1(Channels::analyticsCore);
    // Listing succeeds with an empty list, so a caller can ask without handling an error; only
    // setting up an app is refused.
    const ChannelOutcome apps = callChannel(*engine.channels(), channel, QStringLiteral("listApps"));
    ASSERT_TRUE(apps.ok());
    EXPECT_TRUE(apps.value.toList().isEmpty());
    EXPECT_EQ(
        callChannel(*engine.channels(), channel, QStringLiteral("initializeApp"), QVariantMap{{"name", "x"}}).errorCode,
        QStringLiteral("not-configured"));
}

} // namespace
