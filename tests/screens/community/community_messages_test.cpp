// The Community tab's messages over a real snack bar queue: "Update hidden"
// with an Undo that names the last hidden item, and later messages taking
// its place rather than waiting behind it.
#include "screens/community/community_messages.h"

#include "widgets/snack_bar_queue.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(CommunityMessages, UndoNamesTheLastHiddenItem)
{
    SnackBarQueue queue;
    CommunityMessages messages(&queue);
    QSignalSpy undo(&messages, &CommunityMessages::undoHide);
    messages.hidden(QStringLiteral("A"));
    messages.hidden(QStringLiteral("B"));
    EXPECT_EQ(queue.message(), QStringLiteral("Update hidden"));
    EXPECT_EQ(queue.actionLabel(), QStringLiteral("Undo"));
    EXPECT_EQ(queue.pending(), 0) << "the second replaced the first";
    queue.triggerAction();
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(undo.first().first().toString(), QStringLiteral("B"));

    // Another message's action undoes nothing.
    queue.show(QStringLiteral("Something else"), QStringLiteral("Undo"));
    queue.triggerAction();
    EXPECT_EQ(undo.size(), 1);
}

TEST(CommunityMessages, AMessageReplacesUpdateHiddenButQueuesBehindOthers)
{
    SnackBarQueue queue;
    CommunityMessages messages(&queue);
    messages.hidden(QStringLiteral("A"));
    messages.show(QStringLiteral("The link could not open."));
    EXPECT_EQ(queue.message(), QStringLiteral("The link could not open."));
    EXPECT_EQ(queue.actionLabel(), QString());
    EXPECT_EQ(queue.pending(), 0);

    messages.show(QStringLiteral("Couldn't confirm your vote. Pull down to refresh."));
    EXPECT_EQ(queue.message(), QStringLiteral("The link could not open."));
    EXPECT_EQ(queue.pending(), 1);
}
