#pragma once

#include "models/progress/progress_records.h"
#include "models/quiz/question_result.h"
#include "utils/clock.h"
#include "services/storage/preferences_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

// The player's progress on the device. It keeps no state: every operation
// reads its record from the preferences store, changes it and writes it back
// whole. Play streaks and freezes count local days; the daily challenge
// counts UTC days. Store failures reach the caller.
class StatsService : public QObject {
    Q_OBJECT
public:
    explicit StatsService(std::shared_ptr<PreferencesStore> preferences,
        std::shared_ptr<Clock> clock, QObject *parent = nullptr);

    QCoro::Task<LifetimeStats> getLifetimeStats();
    QCoro::Task<CategoryStats> getCategoryStats();
    QCoro::Task<StreakData> getStreakData();
    QCoro::Task<QList<MissedQuestion>> getMissedQuestions();
    QCoro::Task<DailyChallengeData> getDailyChallengeData();
    QCoro::Task<qint64> getBestSurvivalRun();
    QCoro::Task<QSet<QString>> getSeenMilestones();

    // Never fails: a count below the first threshold gives the first tier.
    static TitleInfo getTitleInfo(qint64 correctAnswers);
    Q_INVOKABLE TitleInfo titleInfo(qint64 correctAnswers) const { return getTitleInfo(correctAnswers); }

    QCoro::Task<QList<qint64>> getWeakSpotIds(int limit);
    QCoro::Task<QList<qint64>> getReviewEligibleIds(QString category);

    QCoro::Task<> updateLifetimeStats(qint64 answered, qint64 correct);
    QCoro::Task<> updateCategoryStats(QList<QuestionResult> results);
    QCoro::Task<> recordMissedQuestions(QList<QuestionResult> results);
    QCoro::Task<> removeFromMissedPool(QList<qint64> ids);

    QCoro::Task<> recordPlay();
    QCoro::Task<> awardStreakFreeze();
    QCoro::Task<StreakData> awardMonthlyFreezeIfDue();
    QCoro::Task<StreakData> checkAndUpdateStreak();
    QCoro::Task<> consumePendingFreezeToast();

    QCoro::Task<QStringList> checkNewMilestones(bool hadPerfectScore);
    QCoro::Task<> markMilestonesSeen(QStringList ids);

    // The statistics steps of a finished round, in order, done at once: for
    // a batch of the preferences store, whose commit then stores them.
    void recordRound(const QList<QuestionResult> &results, qint64 correct, bool earnsFreeze,
        const QList<qint64> &reviewAnsweredRight);

    PreferencesStore &preferences() const { return *m_preferences; }

    QCoro::Task<DailyChallengeData> completeDailyChallenge(std::optional<QString> challengeDate, bool correct);
    QCoro::Task<bool> recordSurvivalRun(qint64 length);

    static const QList<MilestoneDef> &milestoneDefs();
    static const QList<TitleInfo> &titleLadder();

    static constexpr int kMaxFreezes = 3;
    static constexpr int kMaxMissed = 200;

    static constexpr const char *kLifetimeKey = "lifetime_stats";
    static constexpr const char *kCategoryKey = "category_stats";
    static constexpr const char *kStreakKey = "streak_data";
    static constexpr const char *kMissedKey = "missed_questions";
    static constexpr const char *kDailyKey = "daily_challenge";
    static constexpr const char *kSurvivalKey = "best_survival_run";
    static constexpr const char *kMilestonesKey = "seen_milestones";

signals:
    // A record was written.
    void changed();

private:
    LocalZone _zone() const;
    QDateTime _dateOnly(const QDateTime &local) const;
    StreakData _readStreak() const;
    void _saveStreakData(const StreakData &data);
    QList<MissedQuestion> _readPool() const;
    void _writePool(const QList<MissedQuestion> &pool);
    QStringList _readSeenList() const;
    void _writeJson(const char *key, const OrderedJson &json);
    void _notifyWhenStored();
    void _updateLifetimeStats(qint64 answered, qint64 correct);
    void _updateCategoryStats(const QList<QuestionResult> &results);
    void _recordMissedQuestions(const QList<QuestionResult> &results);
    void _removeFromMissedPool(const QList<qint64> &ids);
    void _recordPlay();
    void _awardStreakFreeze();

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<Clock> m_clock;
};
