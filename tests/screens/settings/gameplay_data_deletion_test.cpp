#include "screens/settings/gameplay_data_deletion.h"
#include "screens/settings/settings_world.h"

#include "support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using RpcReply = FakeGameServer::RpcReply;

const QString kDelete = QStringLiteral("tamsel_privacy_delete");

GameplayDataDeletion::Parts partsOf(SettingsWorld &world, bool withNotifications)
{
    const SettingsLink::Parts parts = world.parts();
    return {.contentSync = parts.contentSync,
            .notifications = withNotifications ? parts.notifications : nullptr,
            .preferences = parts.preferences};
}

} // namespace

// One run: the flag goes up and down once, one message at the end, and the
// keys that pointed at the erased records are gone only when the server
// confirmed, with or without a notification registration to forget.
TEST(GameplayDataDeletion, ARunRaisesTheFlagOnceAndEndsWithOneMessage)
{
    struct Case {
        const char *name;
        RpcReply reply;
        bool withNotifications;
        bool confirmed;
    };
    const Case cases[] = {
        {"confirmed", RpcReply::ok(QStringLiteral(R"({"ok":true,"account_kept":true})")), true, true},
        {"confirmed, no notifications", RpcReply::ok(QStringLiteral(R"({"ok":true,"account_kept":true})")), false,
         true},
        {"not ok", RpcReply::ok(QStringLiteral(R"({"ok":false,"account_kept":true})")), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsWorld world;
        world.preferences->setString(QStringLiteral("lb_opted_in_v1"), QStringLiteral("1"));
        world.content.setReply(kDelete, c.reply);
        GameplayDataDeletion deletion(partsOf(world, c.withNotifications));
        QList<bool> flags;
        QObject::connect(&deletion, &GameplayDataDeletion::deletingChanged, [&] { flags.append(deletion.deleting()); });
        QSignalSpy said(&deletion, &GameplayDataDeletion::said);

        deletion.start();
        deletion.start();
        ASSERT_TRUE(spinUntil([&] { return !deletion.deleting(); }));
        EXPECT_EQ(flags, (QList<bool>{true, false}));
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.first().first().toString(),
                  c.confirmed ? GameplayDataDeletion::doneText() : GameplayDataDeletion::failedText());
        EXPECT_EQ(world.preferences->getString(QStringLiteral("lb_opted_in_v1")).has_value(), !c.confirmed);
        EXPECT_EQ(world.content.calls(kDelete), 1);
    }
}

TEST(GameplayDataDeletion, WithoutTheContentSyncNothingStarts)
{
    auto preferences = PreferencesStore::inMemory();
    GameplayDataDeletion deletion({.contentSync = nullptr, .notifications = nullptr, .preferences = preferences});
    QSignalSpy flags(&deletion, &GameplayDataDeletion::deletingChanged);
    QSignalSpy said(&deletion, &GameplayDataDeletion::said);
    deletion.start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(deletion.deleting());
    EXPECT_TRUE(flags.isEmpty());
    EXPECT_TRUE(said.isEmpty());
}
