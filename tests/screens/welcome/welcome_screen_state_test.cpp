/*
 * Runs the two ways off the welcome page, skipping and the intro quiz, and its shown event, and
 * checks what is logged and whether onboarding ends up completed. Welcome wires a
 * WelcomeScreenState to a quiz provider, the onboarding service and an analytics link whose events
 * land in a recording sink. The two ways are coroutines, which the tests get through
 * WelcomeScreenProbe and wait for.
 */
#include "screens/welcome/welcome_screen_state.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/analytics_fixtures.h"
#include "support/task_wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Hands a test the task itself, so that it can wait for the end of the coroutine before it looks
// at the results.
class WelcomeScreenProbe {
public:
    static QCoro::Task<> startIntroQuiz(WelcomeScreenState &state) { return state._startIntroQuiz(); }
    static QCoro::Task<> skipToHome(WelcomeScreenState &state) { return state._skipToHome(); }
};

namespace {

struct Welcome {
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    std::shared_ptr<AnalyticsService> analytics =
        waitForTask(AnalyticsService::create({.preferences = store, .sink = sink, .clock = clock, .random = RandomSource::secure()}));
    AnalyticsLink link{analytics};
    OnboardingService onboarding{store};
    // Over an empty bank: the intro quiz comes to its error.
    QuizProvider provider{std::make_shared<QuestionService>(AssetStore::inMemory({}), store, clock,
                                                            std::make_shared<SeededRandom>(3)),
                          std::make_shared<ScoreService>(store, clock), std::make_shared<StatsService>(store, clock),
                          QList<qint64>{}, clock, std::make_shared<SeededRandom>(5)};
    // Declared last, so it is destroyed first: it is given plain pointers to the provider,
    // onboarding and link above.
    WelcomeScreenState state;

    Welcome()
    {
        onboarding.load();
        state.setDeps({.quizProvider = &provider, .onboarding = &onboarding, .analytics = &link});
    }
    // In the order of recording, so a test can compare the whole sequence.
    QStringList eventNames() const
    {
        QStringList names;
        for (const RecordedEvent &event : sink->events)
            names << event.name;
        return names;
    }
};

} // namespace

TEST(WelcomeScreenState, SkippingLogsThenCompletesOnboardingOnce)
{
    Welcome welcome;
    QSignalSpy changed(&welcome.onboarding, &OnboardingService::completedChanged);
    waitForTask(WelcomeScreenProbe::skipToHome(welcome.state));
    // The second skip is logged again, but onboarding is already completed, so completedChanged
    // stays at one.
    waitForTask(WelcomeScreenProbe::skipToHome(welcome.state));
    EXPECT_TRUE(welcome.onboarding.completed());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(welcome.eventNames(), (QStringList{"welcome_skipped", "welcome_skipped"}));
}

// The intro quiz leaves onboarding open: the end of the first quiz completes it.
TEST(WelcomeScreenState, StartingTheIntroQuizLogsItAndLeavesOnboardingOpen)
{
    Welcome welcome;
    QSignalSpy prepared(&welcome.state, &WelcomeScreenState::quizPrepared);
    // Even though the empty bank has no question to offer, the start is logged and quizPrepared
    // still comes.
    waitForTask(WelcomeScreenProbe::startIntroQuiz(welcome.state));
    EXPECT_EQ(prepared.count(), 1);
    EXPECT_FALSE(welcome.onboarding.completed());
    ASSERT_EQ(welcome.sink->named(QStringLiteral("quiz_start")).size(), 1);
    const RecordedEvent start = welcome.sink->named(QStringLiteral("quiz_start")).first();
    EXPECT_EQ(start.value(QStringLiteral("category")), QVariant(QStringLiteral("all")));
    EXPECT_EQ(start.value(QStringLiteral("quiz_type")), QVariant(QStringLiteral("showstopper")));
}

TEST(WelcomeScreenState, LogsTheShownEventAfterTheFirstFrameOnlyWhileItExists)
{
    Welcome welcome;
    welcome.state.shown();
    // On the heap, so that it can be deleted between shown() and the frame. Whatever was left
    // waiting must then neither touch the deleted page nor log.
    auto *gone = new WelcomeScreenState;
    gone->setDeps({.analytics = &welcome.link});
    gone->shown();
    delete gone;
    EXPECT_TRUE(welcome.sink->named(QStringLiteral("welcome_screen_shown")).isEmpty()) << "not before the frame";
    ASSERT_TRUE(spinUntil([&] { return welcome.sink->named(QStringLiteral("welcome_screen_shown")).size() == 1; }));
    // Both waited for the same frame; the one that went logged nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(welcome.sink->named(QStringLiteral("welcome_screen_shown")).size(), 1);
}
