/*
 * Follows the hero card's line about recent content from request to text. The card gets its call
 * through setDeps and start() makes it; the fake holds the answer back until a test releases it,
 * so the pending state can be observed. The answer then becomes text, a failure becomes a debug
 * line, and a card that is already destroyed must be left alone.
 */
#include "screens/home/home_hero_card_state.h"

#include "support/log_capture.h"
#include "support/test_util.h"
#include "utils/completion.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// The recent-content call, answered when the test says so.
struct RecentFake {
    Completion<std::optional<RecentContentInfo>> answer;
    bool failing = false;
    int calls = 0;
    bool resumed = false;

    PlayData data()
    {
        PlayData d;
        // Captures the fake by pointer, so the fake must outlive each pending call. The tests
        // declare it before the card for that reason.
        d.recentContentInfo = [this]() -> QCoro::Task<std::optional<RecentContentInfo>> {
            // The lambda may go with its card; the frame keeps what it needs.
            RecentFake *fake = this;
            ++fake->calls;
            // This copy lives in the coroutine frame and shares its state with the fake's answer,
            // so a later setValue wakes the waiting call.
            Completion<std::optional<RecentContentInfo>> waiting = fake->answer;
            std::optional<RecentContentInfo> info = co_await waiting.wait();
            // Set before the throw, so it tells that the call went on, whether it then fails or
            // returns.
            fake->resumed = true;
            if (fake->failing)
                throw std::runtime_error("bundle unreadable");
            co_return info;
        };
        return d;
    }
};

std::optional<RecentContentInfo> countOf(qint64 n)
{
    RecentContentInfo info;
    info.count = n;
    return info;
}

} // namespace

TEST(HomeHeroCardState, RecentLineOnlyForACountAboveZero)
{
    struct Case {
        std::optional<RecentContentInfo> info;
        QString text;
    };
    const Case cases[] = {
        {std::nullopt, QString()},
        {countOf(0), QString()},
        {countOf(-3), QString()},
        {countOf(1), QStringLiteral("1 new this week")},
        {countOf(42), QStringLiteral("42 new this week")},
    };
    for (const Case &c : cases) {
        // -999 only marks the case without info in the trace. It differs from the counts in the
        // table.
        SCOPED_TRACE(c.info ? c.info->count : -999);
        EXPECT_EQ(HomeHeroCardState::recentTextFor(c.info), c.text);
    }
}

TEST(HomeHeroCardState, AsksOnceAndShowsNothingWhilePending)
{
    RecentFake fake;
    HomeHeroCardState card;
    card.setDeps({.play = fake.data()});
    QSignalSpy changed(&card, &HomeHeroCardState::recentChanged);
    card.start();
    // The second start comes while the first answer is still pending and must not ask again.
    card.start();
    EXPECT_EQ(fake.calls, 1);
    EXPECT_TRUE(card.recentText().isEmpty());
    EXPECT_FALSE(card.recentFinished());

    fake.answer.setValue(countOf(7));
    ASSERT_TRUE(spinUntil([&] { return card.recentFinished(); }));
    EXPECT_EQ(card.recentText(), QStringLiteral("7 new this week"));
    EXPECT_EQ(changed.count(), 1);
    // A later build of the same card (a home refresh) asks nothing more.
    card.start();
    EXPECT_EQ(fake.calls, 1);
}

TEST(HomeHeroCardState, AFailedCallLeavesNoLineAndOneDebugLine)
{
    LogCapture log(LogCapture::withDebug);
    RecentFake fake;
    fake.failing = true;
    HomeHeroCardState card;
    card.setDeps({.play = fake.data()});
    card.start();
    // The value only wakes the call; with failing set, the fake throws instead of returning the 3.
    fake.answer.setValue(countOf(3));
    ASSERT_TRUE(spinUntil([&] { return !log.linesWith(QStringLiteral("hero recent content")).isEmpty(); }));
    EXPECT_EQ(log.linesWith(QStringLiteral("hero recent content")).size(), 1);
    // A failed call does not count as finished, so the state differs from an answer with nothing
    // new.
    EXPECT_FALSE(card.recentFinished());
    EXPECT_TRUE(card.recentText().isEmpty());
}

TEST(HomeHeroCardState, ACardGoneBeforeTheAnswerIsNotTouched)
{
    RecentFake fake;
    auto card = std::make_unique<HomeHeroCardState>();
    card->setDeps({.play = fake.data()});
    card->start();
    // The card has to go while its call is still waiting. Answering first would test the ordinary
    // path.
    card.reset();
    fake.answer.setValue(countOf(2));
    // The answer arrives with nobody left to take it.
    EXPECT_TRUE(spinUntil([&] { return fake.resumed; }));
}

TEST(HomeHeroCardState, WithoutTheCallNothingIsAsked)
{
    HomeHeroCardState card;
    // Empty dependencies hold no function to call, so start() has to check for one first.
    card.setDeps({});
    card.start();
    EXPECT_FALSE(card.recentFinished());
    EXPECT_TRUE(card.recentText().isEmpty());
}
