#pragma once

#include "services/shell/engagement_gate.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

class Clock;
class PreferencesStore;

// What the rate prompt reads of the player's progress; the statistics and
// score services provide it.
class RatePromptProgress {
public:
    struct Lifetime {
        int quizzesCompleted = 0;
        std::optional<QDateTime> firstPlayDate;
    };
    struct Score {
        int score = 0;
        int total = 0;
    };
    virtual ~RatePromptProgress() = default;
    virtual QCoro::Task<Lifetime> lifetimeStats() = 0;
    // The score history, newest first.
    virtual QCoro::Task<QList<Score>> scoresNewestFirst() = 0;
};

// The platform's store-review request.
class StoreReviewPort {
public:
    virtual ~StoreReviewPort() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<> requestReview() = 0;
};

// A desktop build is not sold through a store with a review sheet.
class DesktopStoreReview final : public StoreReviewPort {
public:
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<> requestReview() override;
};

// Asks for a store rating after a high point, at most once in 90 days and
// twice in a calendar year.
class RatePromptAsk final : public EngagementAsk {
public:
    static constexpr const char *kLastAtKey = "rate_prompt_last_at";
    static constexpr const char *kCountKeyPrefix = "rate_prompt_count_";

    RatePromptAsk(std::shared_ptr<RatePromptProgress> progress, std::shared_ptr<PreferencesStore> preferences,
                  std::shared_ptr<Clock> clock, std::shared_ptr<StoreReviewPort> storeReview);

    EngagementAskType type() const override { return EngagementAskType::ratePrompt; }
    QCoro::Task<bool> isEligible(QVariantMap signalMap) override;
    QCoro::Task<EngagementAskOutcome> show(QPointer<QObject> context) override;

    // "rate_prompt_count_2026" for a local year.
    static QString countKey(int year);

private:
    std::shared_ptr<RatePromptProgress> m_progress;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<StoreReviewPort> m_storeReview;
};
