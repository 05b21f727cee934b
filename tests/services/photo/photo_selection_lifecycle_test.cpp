#include "services/photo/photo_selection_lifecycle.h"

#include "services/platform/app_lifecycle.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

#include <functional>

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

// While the app is inactive (the file dialog is up) the wait lasts until the
// next change: coming back answers true, leaving the app or a cancel answers
// false, and what happens after that reaches nobody.
TEST(PhotoSelectionLifecycle, WhileInactiveTheNextChangeDecides)
{
    struct Row {
        const char *name;
        std::function<void(AppLifecycle &, TextObservationCancellation &)> change;
        bool answer;
        bool cancelled;
    } rows[] = {
        {"back in the app", [](AppLifecycle &l, TextObservationCancellation &) { l.setState(State::resumed); }, true,
         false},
        {"left the app", [](AppLifecycle &l, TextObservationCancellation &) { l.setState(State::paused); }, false,
         true},
        {"cancelled", [](AppLifecycle &, TextObservationCancellation &c) { c.cancel(); }, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto lifecycle = std::make_shared<AppLifecycle>(State::inactive);
        TextObservationCancellation cancellation;
        Wait wait(lifecycle, cancellation);
        EXPECT_FALSE(wait.finished());
        row.change(*lifecycle, cancellation);
        ASSERT_TRUE(wait.settles());
        EXPECT_EQ(wait.answer(), row.answer);
        EXPECT_EQ(cancellation.isCancelled(), row.cancelled);
        // Later changes change nothing.
        lifecycle->setState(State::resumed);
        lifecycle->setState(State::paused);
        EXPECT_EQ(wait.answer(), row.answer);
        EXPECT_EQ(cancellation.isCancelled(), row.cancelled);
    }
}

} // namespace
