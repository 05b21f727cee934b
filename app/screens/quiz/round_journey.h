#pragma once

#include "links/analytics_link.h"
#include "models/quiz/question_outcome.h"
#include "models/quiz/quiz_state.h"
#include "screens/quiz/attempt_ref.h"
#include "services/analytics/question_analytics.h"
#include "services/platform/app_lifecycle.h"
#include "utils/clock.h"

#include <QPointer>

#include <memory>
#include <optional>

// A journey's stopwatch read from the page's clock.
inline MonotonicMicros stopwatchOf(std::shared_ptr<Clock> clock)
{
    return [clock = std::move(clock)] { return clock->monotonicMs() * 1000; };
}

// The analytics journey of a classic round: made on first use where there
// is analytics, one attempt per question as it shows, each answer recorded
// on it, closed when the round ends or the page goes.
class RoundJourney {
public:
    RoundJourney(QPointer<AnalyticsLink> analytics, QPointer<AppLifecycle> lifecycle, std::shared_ptr<Clock> clock);
    ~RoundJourney();
    RoundJourney(const RoundJourney &) = delete;
    RoundJourney &operator=(const RoundJourney &) = delete;

    const std::shared_ptr<QuizAnalyticsJourney> &journey() const { return m_journey; }
    AttemptRef attempt() const;

    // Prepares the attempt of the question `quiz` shows, once per question;
    // true when it did now.
    bool prepareOnce(const QuizState &quiz);
    // The question on screen had its frame.
    void shown();
    // `outcome` answers the current question of `quiz`; false when its
    // attempt takes no more answers. Without analytics every answer counts.
    bool record(const QuizState &quiz, const QuestionOutcome &outcome);
    void complete();
    void abandon();

private:
    QuizAnalyticsJourney *_journey(const QuizState &quiz);

    QPointer<AnalyticsLink> m_analytics;
    QPointer<AppLifecycle> m_lifecycle;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<QuizAnalyticsJourney> m_journey;
    std::optional<int> m_lastPreparedIndex;
};
