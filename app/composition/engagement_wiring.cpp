/*
 * Adapts the narrow interfaces of the engagement gate and the rate prompt to the analytics,
 * statistics and score services, with each adapter sharing ownership of what it forwards to and
 * refusing a null service when it is constructed.
 */
#include "composition/engagement_wiring.h"

#include "services/analytics/analytics_service.h"
#include "services/progress/score_service.h"
#include "services/progress/stats_service.h"
#include "utils/service_locator.h"

AnalyticsEngagementReporter::AnalyticsEngagementReporter(std::shared_ptr<AnalyticsService> analytics)
    : m_analytics(requireService(std::move(analytics), "AnalyticsService"))
{
}

QCoro::Task<> AnalyticsEngagementReporter::logEngagementAskShown(QString ask)
{
    // The name was taken by value, so the coroutine frame keeps its own copy while the service is
    // awaited.
    co_await m_analytics->logEngagementAskShown(ask);
}

QCoro::Task<> AnalyticsEngagementReporter::logEngagementAskAccepted(QString ask)
{
    co_await m_analytics->logEngagementAskAccepted(ask);
}

QCoro::Task<> AnalyticsEngagementReporter::logEngagementAskDismissed(QString ask)
{
    co_await m_analytics->logEngagementAskDismissed(ask);
}

StoredRatePromptProgress::StoredRatePromptProgress(std::shared_ptr<StatsService> stats,
                                                   std::shared_ptr<ScoreService> scores)
    : m_stats(requireService(std::move(stats), "StatsService")),
      m_scores(requireService(std::move(scores), "ScoreService"))
{
}

QCoro::Task<RatePromptProgress::Lifetime> StoredRatePromptProgress::lifetimeStats()
{
    const LifetimeStats stats = co_await m_stats->getLifetimeStats();
    co_return Lifetime{.quizzesCompleted = static_cast<int>(stats.totalQuizzes), .firstPlayDate = stats.firstPlayDate};
}

QCoro::Task<QList<RatePromptProgress::Score>> StoredRatePromptProgress::scoresNewestFirst()
{
    // Nothing is sorted here: the newest-first order is whatever getScores() delivers, so a change
    // of order there would reach the prompt. No records give an empty list.
    QList<Score> scores;
    for (const ScoreRecord &record : co_await m_scores->getScores())
        scores.append(Score{.score = static_cast<int>(record.score), .total = static_cast<int>(record.total)});
    co_return scores;
}
