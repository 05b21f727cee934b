#include "services/photo/photo_selection_lifecycle.h"

#include "services/platform/app_lifecycle.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

namespace {

using State = AppLifecycleState;

// Starts a wait and runs the loop once so it reaches its first await.
struct Wait {
    Completion<bool> done;
    Wait(std::shared_ptr<AppLifecycle> lifecycle, TextObservationCancellation cancellation)
    {
        completeFrom<bool>(waitForPhotoSelectionForeground(std::move(lifecycle), std::move(cancellation)), done);
        QCoreApplication::processEvents();
    }
    bool finished() const { return done.isDone(); }
    // Completions resume their waiters through the event loop.
    bool settles() const
    {
        return spinUntil([this] { return done.isDone(); });
    }
    bool answer() const { return done.get(); }
};

TEST(PhotoSelectionLifecycle, AnswersAtOnceOutsideTheDialog)
{
    struct Row {
        std::optional<State> state;
        bool answer;
        bool cancelled;
    };
    const Row rows[] = {
        {State::resumed, true, false}, {State::hidden, false, true},  {State::paused, false, true},
        {State::detached, false, true}, {std::nullopt, false, true},
    };
    for (const Row &row : rows) {
        auto lifecycle = std::make_shared<AppLifecycle>(row.state);
        TextObservationCancellation cancellation;
        Wait wait(lifecycle, cancellation);
        ASSERT_TRUE(wait.finished());
        EXPECT_EQ(wait.answer(), row.answer);
        EXPECT_EQ(cancellation.isCancelled(), row.cancelled);
        EXPECT_EQ(photoSelectionForeground(*lifecycle), row.state == State::resumed);
    }
}

TEST(PhotoSelectionLifecycle, AFiredCancellationAnswersFalseEvenInTheForeground)
{
    auto lifecycle = std::make_shared<AppLifecycle>(State::resumed);
    TextObservationCancellation cancellation;
    cancellation.cancel();
    Wait wait(lifecycle, cancellation);
    ASSERT_TRUE(wait.finished());
    EXPECT_FALSE(wait.answer());
}

TEST(PhotoSelectionLifecycle, WhileInactiveWaitsForTheNextChange)
{
    auto lifecycle = std::make_shared<AppLifecycle>(State::inactive);
    TextObservationCancellation cancellation;
    Wait wait(lifecycle, cancellation);
    EXPECT_FALSE(wait.finished());
    lifecycle->setState(State::resumed);
    ASSERT_TRUE(wait.settles());
    EXPECT_TRUE(wait.answer());
    EXPECT_FALSE(cancellation.isCancelled());
}

TEST(PhotoSelectionLifecycle, LeavingTheAppWhileInactiveFiresTheCancellation)
{
    auto lifecycle = std::make_shared<AppLifecycle>(State::inactive);
    TextObservationCancellation cancellation;
    Wait wait(lifecycle, cancellation);
    lifecycle->setState(State::paused);
    ASSERT_TRUE(wait.settles());
    EXPECT_FALSE(wait.answer());
    EXPECT_TRUE(cancellation.isCancelled());
    // Coming back later changes nothing.
    lifecycle->setState(State::resumed);
    EXPECT_TRUE(cancellation.isCancelled());
}

TEST(PhotoSelectionLifecycle, ACancelWhileWaitingAnswersWithoutALifecycleChange)
{
    auto lifecycle = std::make_shared<AppLifecycle>(State::inactive);
    TextObservationCancellation cancellation;
    Wait wait(lifecycle, cancellation);
    cancellation.cancel();
    ASSERT_TRUE(wait.settles());
    EXPECT_FALSE(wait.answer());
    // The waiter is gone: later changes reach nobody.
    lifecycle->setState(State::resumed);
    EXPECT_FALSE(wait.answer());
}

} // namespace
