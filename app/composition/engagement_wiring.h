#pragma once

#include "services/shell/engagement_gate.h"
#include "widgets/engagement_asks/rate_prompt_ask.h"

#include <memory>

class AnalyticsService;
class ScoreService;
class StatsService;

// The gate's events go to the analytics service.
class AnalyticsEngagementReporter final : public EngagementAnalytics {
public:
    explicit AnalyticsEngagementReporter(std::shared_ptr<AnalyticsService> analytics);
    QCoro::Task<> logEngagementAskShown(QString ask) override;
    QCoro::Task<> logEngagementAskAccepted(QString ask) override;
    QCoro::Task<> logEngagementAskDismissed(QString ask) override;

private:
    std::shared_ptr<AnalyticsService> m_analytics;
};

// The rate prompt reads the player's progress from the statistics and score
// services.
class StoredRatePromptProgress final : public RatePromptProgress {
public:
    StoredRatePromptProgress(std::shared_ptr<StatsService> stats, std::shared_ptr<ScoreService> scores);
    QCoro::Task<Lifetime> lifetimeStats() override;
    QCoro::Task<QList<Score>> scoresNewestFirst() override;

private:
    std::shared_ptr<StatsService> m_stats;
    std::shared_ptr<ScoreService> m_scores;
};
