/*
 * Checks when the rating prompt may appear, what showing it records, and how EngagementGate deals
 * with its results and failures. A Fixture starts in a state that passes every rule, and each case
 * changes what it needs before asking. The ask shares its progress, preferences, clock and store
 * review with the fixture, so changes made after construction still reach it. Showing a prompt
 * writes to the preferences that the next eligibility check reads, which is why most cases start
 * with a new Fixture.
 */
#include "widgets/engagement_asks/rate_prompt_ask.h"

#include "support/recording_engagement_analytics.h"
#include "support/task_wait.h"
#include "utils/clock.h"
#include "services/storage/preferences_store.h"

#include <gtest/gtest.h>

namespace {

// Every date in these tests is counted from this moment. 90 days back is 17 March and 89 days back
// is 18 March, both at noon, and the year gives the key rate_prompt_count_2026. Moving it means
// changing those texts as well.
const QDateTime kNow(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

class FakeProgress : public RatePromptProgress {
public:
    QCoro::Task<Lifetime> lifetimeStats() override
    {
        // As the function is a coroutine, the exception is kept in the task and comes out where
        // the task is awaited, as a failed read would.
        if (failLifetime)
            throw std::runtime_error("unreadable statistics");
        co_return Lifetime(lifetime); // QCoro 0.8 moves from an lvalue given to co_return
    }
    QCoro::Task<QList<Score>> scoresNewestFirst() override
    {
        if (failScores)
            throw std::runtime_error("unreadable score history");
        // Copied for the same reason as the lifetime above: a later check on the same fixture has
        // to find the scores still there.
        co_return QList<Score>(scores);
    }
    // Both values sit exactly on their limits: the rules below refuse four quizzes, and a first
    // play one hour less than three days ago.
    Lifetime lifetime{5, kNow.addDays(-3)};
    // Newest first. 3 of 5 and 6 of 10 are both exactly 60 %, the lowest share that still passes.
    QList<Score> scores{{3, 5}, {6, 10}};
    bool failLifetime = false;
    bool failScores = false;
};

class FakeStoreReview : public StoreReviewPort {
public:
    QCoro::Task<bool> isAvailable() override
    {
        if (failAvailability)
            throw std::runtime_error("no answer");
        co_return available;
    }
    QCoro::Task<> requestReview() override
    {
        // Counted before the possible failure, so a request that throws still counts as one made.
        ++requests;
        if (failRequest)
            throw std::runtime_error("request failed");
        co_return;
    }
    bool available = true;
    bool failAvailability = false;
    bool failRequest = false;
    int requests = 0;
};

struct Fixture {
    std::shared_ptr<FakeProgress> progress = std::make_shared<FakeProgress>();
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNow);
    std::shared_ptr<FakeStoreReview> review = std::make_shared<FakeStoreReview>();
    // Has to stay below the four members it is built from, because members are initialised in the
    // order of their declaration.
    std::shared_ptr<RatePromptAsk> ask = std::make_shared<RatePromptAsk>(progress, prefs, clock, review);
    QVariantMap signalMap{{"is_positive_peak", true}};

    // One prompt is already counted for the year. That still passes, and one more reaches the two
    // at which the rules refuse.
    Fixture() { prefs->setInt(RatePromptAsk::countKey(2026), 1); }

    bool eligible()
    {
        // For checks that are expected to finish normally. One that throws has to go through
        // eligibilityThrows(), or the wait would not end.
        return waitForTask(ask->isEligible(signalMap));
    }

    // QCoro 0.8's waitFor never returns from a task that throws, so the
    // failure is caught inside a coroutine first.
    bool eligibilityThrows()
    {
        // The ask and the signals are passed as parameters and not captured, so the coroutine
        // holds its own copies for as long as it runs.
        auto check = [](std::shared_ptr<RatePromptAsk> a, QVariantMap s) -> QCoro::Task<bool> {
            try {
                co_await a->isEligible(s);
            } catch (const std::exception &) {
                co_return true;
            }
            co_return false;
        };
        return waitForTask(check(ask, signalMap));
    }
};

} // namespace

TEST(RatePromptAsk, Rules)
{
    // The scores need care. The newest two are judged: 5 of 10 is 50 % and 2 of 5 is 40 %, so both
    // fail, while a third score of 0 of 10 changes nothing. A score with a total of 0 is not
    // judged but still counts as one of the two: {0, 0} with {6, 10} passes, while a single {5, 5}
    // does not.
    struct Case {
        const char *name;
        std::function<void(Fixture &)> arrange;
        bool eligible;
    } cases[] = {
        {"the Part's example makes the prompt", [](Fixture &) {}, true},
        {"no peak signal", [](Fixture &f) { f.signalMap.clear(); }, false},
        {"peak false", [](Fixture &f) { f.signalMap["is_positive_peak"] = false; }, false},
        {"peak given as text", [](Fixture &f) { f.signalMap["is_positive_peak"] = "true"; }, false},
        {"four quizzes", [](Fixture &f) { f.progress->lifetime.quizzesCompleted = 4; }, false},
        {"no first play date", [](Fixture &f) { f.progress->lifetime.firstPlayDate.reset(); }, false},
        {"first play 2 days 23 hours ago",
         [](Fixture &f) { f.progress->lifetime.firstPlayDate = kNow.addDays(-3).addSecs(3600); }, false},
        {"one score", [](Fixture &f) { f.progress->scores = {{5, 5}}; }, false},
        {"newest score 5 of 10", [](Fixture &f) { f.progress->scores = {{5, 10}, {6, 10}}; }, false},
        {"second score below 60 %", [](Fixture &f) { f.progress->scores = {{5, 5}, {2, 5}, {0, 0}}; }, false},
        {"a third low score is not looked at", [](Fixture &f) { f.progress->scores = {{5, 5}, {3, 5}, {0, 10}}; }, true},
        {"a zero total is skipped", [](Fixture &f) { f.progress->scores = {{0, 0}, {6, 10}}; }, true},
        {"prompt 89 days ago", [](Fixture &f) { f.prefs->setString("rate_prompt_last_at", "2026-03-18T12:00:00.000"); }, false},
        {"prompt 90 days ago", [](Fixture &f) { f.prefs->setString("rate_prompt_last_at", "2026-03-17T12:00:00.000"); }, true},
        {"unparsable last prompt is ignored", [](Fixture &f) { f.prefs->setString("rate_prompt_last_at", "yesterday"); }, true},
        {"two prompts this year", [](Fixture &f) { f.prefs->setInt("rate_prompt_count_2026", 2); }, false},
        {"two prompts last year only",
         [](Fixture &f) {
             f.prefs->setInt("rate_prompt_count_2025", 2);
             // The fixture put a 1 under this year's key. Removing it leaves last year's two
             // prompts as the only count, which shows that years are counted apart.
             f.prefs->remove("rate_prompt_count_2026");
         },
         true},
        {"store review unavailable", [](Fixture &f) { f.review->available = false; }, false},
    };
    for (const Case &c : cases) {
        Fixture f;
        c.arrange(f);
        EXPECT_EQ(f.eligible(), c.eligible) << c.name;
    }
}

TEST(RatePromptAsk, FailingReadsFailTheCheck)
{
    struct Case {
        const char *name;
        std::function<void(Fixture &)> arrange;
    } cases[] = {
        {"statistics", [](Fixture &f) { f.progress->failLifetime = true; }},
        {"score history", [](Fixture &f) { f.progress->failScores = true; }},
        {"store availability", [](Fixture &f) { f.review->failAvailability = true; }},
    };
    for (const Case &c : cases) {
        Fixture f;
        c.arrange(f);
        // The ask passes the failure on and does not turn it into a refusal. Handling it is left
        // to the gate, which is checked next.
        EXPECT_TRUE(f.eligibilityThrows()) << c.name;
        // The gate counts it as not eligible.
        auto analytics = std::make_shared<RecordingEngagementAnalytics>();
        EngagementGate gate(analytics);
        gate.registerAsk(f.ask);
        QObject view;
        EXPECT_EQ(waitForTask(gate.fireOne(&view, f.signalMap)), std::nullopt) << c.name;
    }
}

TEST(RatePromptAsk, ShowRecordsThePromptWhateverTheRequestDoes)
{
    struct Case {
        const char *name;
        bool failRequest;
        EngagementAskOutcome outcome;
        QStringList events;
    } cases[] = {
        {"request completes", false, EngagementAskOutcome::shown, {"engagement_ask_shown:rate"}},
        {"request fails", true, EngagementAskOutcome::dismissed, {"engagement_ask_shown:rate", "engagement_ask_dismissed:rate"}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.review->failRequest = c.failRequest;
        QObject view;
        // A failed request comes back as the outcome dismissed and not as an exception, which
        // waitForTask could not return from.
        EXPECT_EQ(waitForTask(f.ask->show(&view)), c.outcome) << c.name;
        EXPECT_EQ(f.prefs->getString("rate_prompt_last_at"), QStringLiteral("2026-06-15T12:00:00.000")) << c.name;
        // The fixture's 1 plus this prompt. A failed request uses up one of the year's prompts
        // just like a completed one.
        EXPECT_EQ(f.prefs->getInt("rate_prompt_count_2026"), 2) << c.name;

        // A second fixture is needed because f has now recorded a prompt, and the gate would find
        // it not eligible.
        Fixture g;
        g.review->failRequest = c.failRequest;
        auto analytics = std::make_shared<RecordingEngagementAnalytics>();
        EngagementGate gate(analytics);
        gate.registerAsk(g.ask);
        // The gate names the ask it fired even when the request failed. The failure shows in the
        // events, where "dismissed" follows "shown".
        EXPECT_EQ(waitForTask(gate.fireOne(&view, g.signalMap)), EngagementAskType::ratePrompt) << c.name;
        EXPECT_EQ(analytics->events, c.events) << c.name;
        EXPECT_EQ(g.review->requests, 1) << c.name;
        // The record now holds off the next prompt for 90 days.
        EXPECT_FALSE(g.eligible()) << c.name;
    }
}

TEST(RatePromptAsk, TheDesktopNeverPrompts)
{
    Fixture f;
    // Everything but the store review comes from a fixture that would pass, so the refusal is due
    // to DesktopStoreReview.
    auto ask = std::make_shared<RatePromptAsk>(f.progress, f.prefs, f.clock, std::make_shared<DesktopStoreReview>());
    EXPECT_FALSE(waitForTask(ask->isEligible(f.signalMap)));
    auto analytics = std::make_shared<RecordingEngagementAnalytics>();
    EngagementGate gate(analytics);
    gate.registerAsk(ask);
    QObject view;
    EXPECT_EQ(waitForTask(gate.fireOne(&view, f.signalMap)), std::nullopt);
    EXPECT_TRUE(analytics->events.isEmpty());
    // A refused check leaves no record of a prompt, so it cannot hold back a later one.
    EXPECT_FALSE(f.prefs->contains("rate_prompt_last_at"));
}
