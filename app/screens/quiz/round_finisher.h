#pragma once

#include "links/analytics_link.h"
#include "models/quiz/quiz_state.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "screens/quiz/finished_round.h"
#include "services/shell/feedback_service.h"
#include "services/shell/onboarding_service.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

struct RoundFinisherDeps {
    QPointer<QuizProvider> quiz;
    QPointer<StatsProvider> stats;
    QPointer<FeedbackService> feedback;
    QPointer<OnboardingService> onboarding;
    // None in a build without analytics.
    QPointer<AnalyticsLink> analytics;
    std::shared_ptr<Clock> clock;
};

// What a round's completion event says.
struct RoundCompletion {
    QString category;
    qint64 seconds = 0;
    int score = 0;
    int total = 0;
    // The player had finished no quiz before this one.
    bool firstEver = false;
    QString quizType = QStringLiteral("standard");
};

// The end of a classic round, in its fixed order: the score saved, the
// completion event, the statistics refreshed, the round's sound. The first
// quiz then completes onboarding and leaves the quiz for the first page; any
// other round takes its result and news for the summary.
class RoundFinisher : public QObject {
    Q_OBJECT
public:
    enum class Next {
        none,      // the page went meanwhile: nothing follows
        firstPage, // the first quiz: back to the first page, the quiz let go
        summary,   // the summary shows `round`
    };
    struct Outcome {
        Next next = Next::none;
        FinishedRound round;
    };

    // The round's duration runs from here.
    explicit RoundFinisher(RoundFinisherDeps deps, QObject *parent = nullptr);

    // Ends `round`, the quiz provider's finished quiz. After each wait
    // `shown` tells whether the page is still there; once it is not, the
    // steps stop.
    QCoro::Task<Outcome> finish(std::shared_ptr<QuizState> round, std::function<bool()> shown);

    // The result of `round` with the news the statistics hold, taken from
    // them so that no one shows it twice.
    static FinishedRound takeResult(const QuizState &round, StatsProvider &stats);
    // Sends a completion event without waiting for it; `what` names it in
    // a failure's debug line.
    static void reportCompletion(const AnalyticsServicePtr &analytics, const RoundCompletion &completion,
                                 const char *what);

private:
    RoundFinisherDeps m_deps;
    QDateTime m_startedAt;
};
