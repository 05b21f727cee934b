#pragma once

#include "models/progress/progress_records.h"
#include "services/shell/notification_service.h"
#include "services/progress/stats_service.h"
#include "utils/clock.h"
#include "utils/joinable_operation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <qqmlregistration.h>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// The player's progress as screens watch it: streak, totals, category counts,
// seen milestones, today's daily challenge, and the celebrations still to be
// shown after a quiz (new milestones, newly unlocked badges, a title change).
class StatsProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(StreakData streakData READ streakData NOTIFY streakChanged)
    Q_PROPERTY(bool streakAtRisk READ streakAtRisk NOTIFY streakChanged)
    Q_PROPERTY(LifetimeStats lifetimeStats READ lifetimeStats NOTIFY totalsChanged)
    Q_PROPERTY(CategoryStats categoryStats READ categoryStats NOTIFY totalsChanged)
    Q_PROPERTY(TitleInfo titleInfo READ titleInfo NOTIFY totalsChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY totalsChanged)
    Q_PROPERTY(QStringList seenMilestones READ seenMilestoneList NOTIFY milestonesChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(bool dailyCompletedToday READ dailyCompletedToday NOTIFY dailyChanged)
    Q_PROPERTY(QStringList pendingMilestonesPeek READ pendingMilestonesPeek NOTIFY pendingChanged)
    Q_PROPERTY(QStringList pendingBadgeUnlocksPeek READ pendingBadgeUnlocksPeek NOTIFY pendingChanged)

public:
    StatsProvider(std::shared_ptr<NotificationService> notifications, std::shared_ptr<StatsService> stats,
        std::shared_ptr<Clock> clock, QObject *parent = nullptr);

    static const QHash<QString, QString> &badgeDisplayNames();

    const StreakData &streakData() const { return m_streakData; }
    const LifetimeStats &lifetimeStats() const { return m_lifetimeStats; }
    const CategoryStats &categoryStats() const { return m_categoryStats; }
    const QSet<QString> &seenMilestones() const { return m_seenMilestones; }
    QStringList seenMilestoneList() const;
    bool isLoaded() const { return m_isLoaded; }
    bool dailyCompletedToday() const { return m_dailyCompletedToday; }

    TitleInfo titleInfo() const;
    QString currentTitle() const { return titleInfo().title; }
    bool streakAtRisk() const;
    QStringList pendingMilestonesPeek() const { return _pendingMilestones; }
    QStringList pendingBadgeUnlocksPeek() const { return _pendingBadgeUnlocks; }

    // Loads everything once per start: the monthly freeze, the gap since the
    // last play day, then the counts. Later callers join the running load.
    QCoro::Task<> initialize();
    // Reloads after a quiz and notes what changed; waits for the start-up
    // load first, so nothing reads as new merely because it was not loaded yet.
    QCoro::Task<> refresh(bool hadPerfectScore = false);
    QCoro::Task<> refreshAfterPlay();
    QCoro::Task<> acknowledgeFreezeToast();

    Q_INVOKABLE QStringList consumePendingMilestones();
    Q_INVOKABLE QStringList consumePendingBadgeUnlocks();
    // The title held before the last change, or none.
    std::optional<QString> consumeTitleUpgrade();
    Q_INVOKABLE QVariant consumeTitleUpgradeValue();
    Q_INVOKABLE bool isBadgeUnlocked(const QString &category) const;
    Q_INVOKABLE bool isMilestoneSeen(const QString &id) const { return m_seenMilestones.contains(id); }

signals:
    // Grouped by what one load step changes together.
    void streakChanged();
    void totalsChanged();
    void milestonesChanged();
    void loadedChanged();
    void dailyChanged();
    void pendingChanged();

private:
    enum class LoadKind { startUp, afterQuiz };
    // The one way the provider reads its values: at start-up with the monthly
    // freeze, the streak check, the seen milestones and today's challenge;
    // after a quiz noting what changed (title, badges, milestones).
    QCoro::Task<> _load(LoadKind kind = LoadKind::startUp, bool hadPerfectScore = false);
    QSet<QString> _unlockedBadgeNames() const;
    static bool _badgeEarned(const CategoryRecord &record);
    bool _playedToday() const;
    void _refreshStreakRisk();

    std::shared_ptr<NotificationService> m_notifications;
    std::shared_ptr<StatsService> m_stats;
    std::shared_ptr<Clock> m_clock;

    StreakData m_streakData;
    LifetimeStats m_lifetimeStats;
    CategoryStats m_categoryStats;
    QSet<QString> m_seenMilestones;
    QStringList _pendingMilestones;
    QStringList _pendingBadgeUnlocks;
    std::optional<QString> _titleUpgradeFrom;
    bool m_isLoaded = false;
    bool m_dailyCompletedToday = false;
    JoinableOperation<void> m_initializing;
};
