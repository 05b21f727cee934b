/*
 * Drives the engagement gate with scripted asks and checks which ask is picked, how often, and
 * which analytics events result. An ask goes through two awaited steps, eligibility and then
 * showing, and the scripted asks count both so a test can tell which steps the gate skipped. A
 * gate that has fired offers nothing more, so each case needs a fresh fixture.
 */
#include "services/shell/engagement_gate.h"

#include "support/recording_engagement_analytics.h"
#include "support/task_wait.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

// Gives a fixed answer at each step unless a fail flag is set. The flags are read when the step
// runs, so a test can set them after construction.
class ScriptedAsk : public EngagementAsk {
public:
    enum class Show { outcome, throwNow };
    ScriptedAsk(EngagementAskType type, bool eligible, EngagementAskOutcome outcome = EngagementAskOutcome::shown)
        : m_type(type), m_eligible(eligible), m_outcome(outcome)
    {
    }
    EngagementAskType type() const override { return m_type; }
    QCoro::Task<bool> isEligible(QVariantMap) override
    {
        // Counted before the possible throw, so a failed check is still seen as a check; show()
        // counts the same way.
        ++checks;
        if (failCheck)
            throw std::runtime_error("cannot decide");
        co_return m_eligible;
    }
    QCoro::Task<EngagementAskOutcome> show(QPointer<QObject>) override
    {
        ++shows;
        if (failShow)
            throw std::runtime_error("cannot show");
        co_return m_outcome;
    }
    int checks = 0;
    int shows = 0;
    bool failCheck = false;
    bool failShow = false;

private:
    EngagementAskType m_type;
    bool m_eligible;
    EngagementAskOutcome m_outcome;
};

struct Fixture {
    // The gate is built from analytics, so this member has to stay above it.
    std::shared_ptr<RecordingEngagementAnalytics> analytics = std::make_shared<RecordingEngagementAnalytics>();
    EngagementGate gate{analytics};
    QObject view;

    // A null context means the fixture's own living view. A test for a vanished view therefore has
    // to call the gate itself.
    std::optional<EngagementAskType> fire(QObject *context = nullptr)
    {
        return waitForTask(gate.fireOne(context ? QPointer<QObject>(context) : QPointer<QObject>(&view),
                                           QVariantMap{{"is_positive_peak", true}}));
    }
};

} // namespace

TEST(EngagementGate, OutcomesAndTheirEvents)
{
    // Each outcome is preceded by the shown event. The last row scripts accepted but throws in
    // show(), so its dismissed event can only come from the failure.
    struct Case {
        const char *name;
        EngagementAskOutcome outcome;
        bool failShow;
        QStringList events;
    } cases[] = {
        {"accepted", EngagementAskOutcome::accepted, false, {"engagement_ask_shown:rate", "engagement_ask_accepted:rate"}},
        {"dismissed", EngagementAskOutcome::dismissed, false, {"engagement_ask_shown:rate", "engagement_ask_dismissed:rate"}},
        {"shown only", EngagementAskOutcome::shown, false, {"engagement_ask_shown:rate"}},
        {"show fails", EngagementAskOutcome::accepted, true, {"engagement_ask_shown:rate", "engagement_ask_dismissed:rate"}},
    };
    for (const Case &c : cases) {
        Fixture f;
        auto ask = std::make_shared<ScriptedAsk>(EngagementAskType::ratePrompt, true, c.outcome);
        ask->failShow = c.failShow;
        f.gate.registerAsk(ask);
        EXPECT_EQ(f.fire(), EngagementAskType::ratePrompt) << c.name;
        EXPECT_EQ(f.analytics->events, c.events) << c.name;
    }
}

TEST(EngagementGate, OneAskPerRunEvenAfterADismissal)
{
    Fixture f;
    auto ask = std::make_shared<ScriptedAsk>(EngagementAskType::ratePrompt, true, EngagementAskOutcome::dismissed);
    f.gate.registerAsk(ask);
    EXPECT_EQ(f.fire(), EngagementAskType::ratePrompt);
    EXPECT_EQ(f.fire(), std::nullopt);
    // Still 1 after two calls: the second call ends before asking about eligibility.
    EXPECT_EQ(ask->checks, 1);
    EXPECT_EQ(ask->shows, 1);
}

TEST(EngagementGate, NoEligibleAskLeavesTheGateUnfired)
{
    Fixture f;
    auto failing = std::make_shared<ScriptedAsk>(EngagementAskType::notifPermission, true);
    failing->failCheck = true;
    auto no = std::make_shared<ScriptedAsk>(EngagementAskType::ratePrompt, false);
    f.gate.registerAsk(no);
    f.gate.registerAsk(failing);
    // A check that throws counts as not eligible: the error does not come out of fireOne(), and
    // the gate stays unfired.
    EXPECT_EQ(f.fire(), std::nullopt);
    EXPECT_FALSE(f.gate.hasFired());
    EXPECT_TRUE(f.analytics->events.isEmpty());
    EXPECT_EQ(failing->checks, 1);
    EXPECT_EQ(no->checks, 1);
}

TEST(EngagementGate, AsksAreTriedInTypeOrderAndReplacedByType)
{
    Fixture f;
    auto newsletter = std::make_shared<ScriptedAsk>(EngagementAskType::newsletter, true);
    auto firstRate = std::make_shared<ScriptedAsk>(EngagementAskType::ratePrompt, true);
    auto secondRate = std::make_shared<ScriptedAsk>(EngagementAskType::ratePrompt, true);
    // Registered in the reverse of the order expected later, so type order and not registration
    // order has to decide.
    f.gate.registerAsk(newsletter);
    f.gate.registerAsk(firstRate);
    f.gate.registerAsk(secondRate);
    // Three registrations leave two asks: the second rate prompt took the place of the first,
    // which is then never checked.
    ASSERT_EQ(f.gate.asks().size(), 2u);
    EXPECT_EQ(f.gate.asks()[0], secondRate);
    EXPECT_EQ(f.fire(), EngagementAskType::ratePrompt);
    EXPECT_EQ(firstRate->checks, 0);
    EXPECT_EQ(secondRate->shows, 1);
    // The rate prompt was eligible, so the search stopped before the newsletter.
    EXPECT_EQ(newsletter->checks, 0);
}

TEST(EngagementGate, AGoneViewGetsNoAskButTheGateFires)
{
    Fixture f;
    auto ask = std::make_shared<ScriptedAsk>(EngagementAskType::ratePrompt, true);
    f.gate.registerAsk(ask);
    auto *view = new QObject;
    // A QPointer turns null by itself when its object is deleted, so the gate receives an empty
    // context.
    QPointer<QObject> context(view);
    delete view;
    EXPECT_EQ(waitForTask(f.gate.fireOne(context, {{"is_positive_peak", true}})), EngagementAskType::ratePrompt);
    EXPECT_EQ(ask->shows, 0);
    EXPECT_TRUE(f.gate.hasFired());
    // The shown event is sent even though show() was not called, and neither accepted nor
    // dismissed follows it.
    EXPECT_EQ(f.analytics->events, QStringList{"engagement_ask_shown:rate"});
}
