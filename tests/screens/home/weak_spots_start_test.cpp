/*
 * Drives the start of a weak-spots review against the real services and watches its two outcomes,
 * `ready` and `failed`. Missed questions are first recorded through the stats service, which the
 * quiz provider shares, and then `start()` is called and the event loop is spun until a signal
 * arrives. The services are declared before the object under test, because it is given pointers
 * into them and must be destroyed first.
 */
#include "screens/home/weak_spots_start.h"

#include "home_services.h"
#include "utils/completion.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Missed questions make a review: the tap cue, the quiz on the provider,
// its start event with the review's length, then `ready`.
TEST(WeakSpotsStart, MissedQuestionsMakeAReview)
{
    HomeServices services;
    // Both ids lie within the fixture's bank of 1 to 12, so the review can find its two questions.
    waitForTask(services.stats->recordMissedQuestions(
        {{2, QStringLiteral("history"), false}, {5, QStringLiteral("history"), false}}));
    WeakSpotsStart start(&services.quizProvider, &services.feedback, &services.analytics);
    // The spies are attached before `start()`, so a signal sent during that call is caught too.
    QSignalSpy ready(&start, &WeakSpotsStart::ready);
    QSignalSpy failed(&start, &WeakSpotsStart::failed);

    start.start();
    ASSERT_TRUE(spinUntil([&] { return ready.size() == 1; }));
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_NE(services.quizProvider.state(), nullptr);
    EXPECT_EQ(services.quizProvider.state()->totalQuestions(), 2);
    EXPECT_EQ(services.played(1).value(0), QStringLiteral("sfx/tap.wav"));
    // The event may reach the sink later than `ready`, so it is waited for separately; the
    // assertion also guards the `first()` below.
    ASSERT_TRUE(spinUntil([&] { return !services.sink->named(QStringLiteral("quiz_start")).isEmpty(); }));
    const RecordedEvent event = services.sink->named(QStringLiteral("quiz_start")).first();
    EXPECT_EQ(event.value(QStringLiteral("category")), QVariant(QStringLiteral("weak_spots")));
    EXPECT_EQ(event.value(QStringLiteral("quiz_length")), QVariant(2));
    EXPECT_FALSE(start.starting());
}

// Nothing missed: the provider's text, no quiz and no start event.
TEST(WeakSpotsStart, NothingMissedSaysSo)
{
    HomeServices services;
    WeakSpotsStart start(&services.quizProvider, &services.feedback, &services.analytics);
    QSignalSpy ready(&start, &WeakSpotsStart::ready);
    QSignalSpy failed(&start, &WeakSpotsStart::failed);

    start.start();
    ASSERT_TRUE(spinUntil([&] { return failed.size() == 1; }));
    // The first index picks the emission, the second its argument, which is the text to show.
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("You haven't missed any questions yet. Play a quiz first."));
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_EQ(services.quizProvider.state(), nullptr);
    EXPECT_TRUE(services.sink->named(QStringLiteral("quiz_start")).isEmpty());
    EXPECT_FALSE(start.starting());
}

// A second tap while the first start runs (here, while the bank is read)
// starts nothing more; a build without analytics still starts.
TEST(WeakSpotsStart, OneStartAtATimeAndNoAnalyticsNeeded)
{
    HomeServices services;
    waitForTask(services.stats->recordMissedQuestions({{3, QStringLiteral("history"), false}}));
    // Copies of a completion share one result, so setting it on this one wakes the reader that
    // waits on a copy.
    Completion<std::optional<QByteArray>> bundle;
    // The copy inside the coroutine lives in its own frame, so the wait does not depend on the
    // lambda's captures while suspended.
    services.questions->cachedBundleReader = [bundle]() -> QCoro::Task<std::optional<QByteArray>> {
        Completion<std::optional<QByteArray>> waiting = bundle;
        co_return co_await waiting.wait();
    };
    WeakSpotsStart start(&services.quizProvider, &services.feedback, nullptr);
    QSignalSpy ready(&start, &WeakSpotsStart::ready);

    start.start();
    // The bank read is still held, so the first start cannot have ended and the second call falls
    // inside it.
    EXPECT_TRUE(start.starting());
    start.start();
    // Lets the read end without a cached bundle; the review is still built.
    bundle.setValue(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return ready.size() == 1; }));
    EXPECT_FALSE(start.starting());
    EXPECT_EQ(services.quizProvider.state()->totalQuestions(), 1);
    EXPECT_EQ(services.audio.plays().size(), 1) << "one tap cue";
    EXPECT_TRUE(services.sink->named(QStringLiteral("quiz_start")).isEmpty());
}
