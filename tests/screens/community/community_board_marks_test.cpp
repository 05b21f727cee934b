// Hidden and folded board items over the real events service and an
// in-memory preferences store that can be told to fail: what is stored,
// what a storage failure leaves, and a build without the board.
#include "screens/community/community_board_marks.h"

#include "community_board_world.h"

#include <gtest/gtest.h>

namespace {

// Checks the hidden and collapsed sets in two places after a change: in CommunityBoardMarks, which
// is what the screen shows, and in the events service, which gives what was stored. The fixture
// supplies that service and a preferences store whose reads or writes can be made to fail. The
// last test passes a null service instead and needs no fixture.
class CommunityBoardMarksTest : public CommunityBoardWorld {};

const QSet<QString> kAB{QStringLiteral("A"), QStringLiteral("B")};

} // namespace

TEST_F(CommunityBoardMarksTest, ReadingTakesTheStoredSetsAndPassesFailuresOn)
{
    events->setDismissed(QStringLiteral("A"), true);
    events->setCollapsed(QStringLiteral("P"), true);
    CommunityBoardMarks marks(events.get());
    // The failure reaches the caller as an exception, and the same object can read again once the
    // store works.
    preferences->setFailReads(true);
    EXPECT_ANY_THROW(marks.read());
    preferences->setFailReads(false);
    marks.read();
    EXPECT_EQ(marks.hidden(), QSet<QString>{QStringLiteral("A")});
    EXPECT_EQ(marks.collapsed(), QSet<QString>{QStringLiteral("P")});
}

TEST_F(CommunityBoardMarksTest, ChangesShowAtOnceAndAreStored)
{
    CommunityBoardMarks marks(events.get());
    EXPECT_TRUE(marks.hide(QStringLiteral("A")));
    EXPECT_TRUE(marks.hide(QStringLiteral("B")));
    marks.setCollapsed(QStringLiteral("P"), true);
    EXPECT_EQ(marks.hidden(), kAB);
    EXPECT_EQ(events->dismissedEventIds(), kAB);
    EXPECT_EQ(events->collapsedEventIds(), QSet<QString>{QStringLiteral("P")});

    marks.unhide(QStringLiteral("B"));
    marks.setCollapsed(QStringLiteral("P"), false);
    EXPECT_EQ(events->dismissedEventIds(), QSet<QString>{QStringLiteral("A")});
    EXPECT_TRUE(events->collapsedEventIds().isEmpty());
    EXPECT_TRUE(marks.collapsed().isEmpty());

    // B is hidden again so that the restore has two ids to clear, A and B.
    EXPECT_TRUE(marks.hide(QStringLiteral("B")));
    EXPECT_TRUE(marks.restoreAll());
    EXPECT_TRUE(marks.hidden().isEmpty());
    EXPECT_TRUE(events->dismissedEventIds().isEmpty());
}

TEST_F(CommunityBoardMarksTest, AStorageFailureKeepsTheChangeOnScreenButNotARestore)
{
    CommunityBoardMarks marks(events.get());
    ASSERT_TRUE(marks.hide(QStringLiteral("A")));
    preferences->setFailWrites(true);
    // False means not stored, not refused: the screen now has A and B while the store still has
    // only A.
    EXPECT_FALSE(marks.hide(QStringLiteral("B")));
    EXPECT_EQ(marks.hidden(), kAB) << "hidden on screen all the same";
    marks.setCollapsed(QStringLiteral("P"), true);
    EXPECT_TRUE(marks.collapsed().contains(QStringLiteral("P")));

    // A restore works the other way round from hide: when the write fails the set on screen stays
    // as it was, so hidden items do not come back.
    EXPECT_FALSE(marks.restoreAll());
    EXPECT_EQ(marks.hidden(), kAB);
    preferences->setFailWrites(false);
    // Neither the failed hide of B nor the failed restore changed the store, so A is still there
    // alone.
    EXPECT_EQ(events->dismissedEventIds(), QSet<QString>{QStringLiteral("A")});
}

TEST(CommunityBoardMarks, WithoutTheBoardNothingIsStored)
{
    CommunityBoardMarks marks(nullptr);
    // Reading without a service does nothing and does not throw. Hiding still works on screen, but
    // both hide and restoreAll report false.
    marks.read();
    EXPECT_FALSE(marks.hide(QStringLiteral("A")));
    EXPECT_TRUE(marks.hidden().contains(QStringLiteral("A")));
    EXPECT_FALSE(marks.restoreAll());
    EXPECT_TRUE(marks.hidden().contains(QStringLiteral("A")));
}
