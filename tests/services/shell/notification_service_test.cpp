/*
 * Covers the notification service where local notifications are unavailable: it initialises once,
 * its reminder refresh stays quiet, and deleting remote data clears the token mark.
 */
#include "services/shell/notification_service.h"

#include "support/log_capture.h"
#include "support/task_wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QStringList g_debugLines;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Other message types are dropped, so they cannot disturb the exact comparison of debug lines.
    if (type == QtDebugMsg)
        g_debugLines << message;
}

TEST(NotificationServiceTest, InitializesOnceAndIdles)
{
    auto store = PreferencesStore::inMemory();
    NotificationService service(store);
    QSignalSpy changed(&service, &NotificationService::initializedChanged);
    g_debugLines.clear();
    const DebugLogging debug;
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    waitForTask(service.initialize());
    // Neither this repeated call nor the refresh may add a line or a signal; the list and the
    // count below would show it.
    waitForTask(service.initialize());
    waitForTask(service.refreshStreakRiskReminder(3, 1, false));
    qInstallMessageHandler(previous);

    EXPECT_EQ(g_debugLines, QStringList { QStringLiteral("Local notifications are unavailable on this surface") });
    EXPECT_TRUE(service.isInitialized());
    EXPECT_EQ(changed.count(), 1);
}

TEST(NotificationServiceTest, ForgetsTheTokenMarkAfterADeletion)
{
    auto store = PreferencesStore::inMemory();
    store->setBool(QStringLiteral("fcm_token_registered"), true);
    // An unrelated key, there to show that the deletion does not empty the whole store.
    store->setBool(QStringLiteral("sfx_enabled"), true);
    NotificationService service(store);
    waitForTask(service.markRemoteDataDeleted());
    EXPECT_FALSE(store->contains(QStringLiteral("fcm_token_registered")));
    EXPECT_TRUE(store->contains(QStringLiteral("sfx_enabled")));
}

} // namespace
