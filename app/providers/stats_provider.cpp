/*
 * Holds a copy of the player's statistics in memory, derives badges, title and streak risk from
 * it, and queues what a quiz has newly earned. _load serves both start-up and the reload after a
 * quiz: it awaits the service piece by piece, stores each piece and emits its signals only at the
 * end. The queues filled after a quiz are emptied by the consume methods. After a wait, the
 * coroutines test a QPointer before they store anything, because the provider may have been
 * destroyed meanwhile.
 */
#include "providers/stats_provider.h"

#include "utils/local_time.h"
#include "utils/log.h"

#include <QPointer>

StatsProvider::StatsProvider(std::shared_ptr<NotificationService> notifications, std::shared_ptr<StatsService> stats,
    std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_notifications(std::move(notifications))
    , m_stats(std::move(stats))
    , m_clock(std::move(clock))
{
}

const QHash<QString, QString> &StatsProvider::badgeDisplayNames()
{
    // Also decides which categories can announce a badge: a category without an entry here is
    // skipped when unlocked badges are collected or compared.
    static const QHash<QString, QString> names = {
        { QStringLiteral("nutrition"), QStringLiteral("Nutrition Nerd") },
        { QStringLiteral("environment"), QStringLiteral("Eco-Warrior") },
        { QStringLiteral("ingredients"), QStringLiteral("Label Detective") },
        { QStringLiteral("supplements"), QStringLiteral("Supplement Sage") },
        { QStringLiteral("history"), QStringLiteral("History Buff") },
        { QStringLiteral("origins"), QStringLiteral("Globe Trotter") },
        { QStringLiteral("people"), QStringLiteral("People Power") },
        { QStringLiteral("would_you_believe"), QStringLiteral("Myth Buster") },
    };
    return names;
}

QStringList StatsProvider::seenMilestoneList() const
{
    QStringList ids(m_seenMilestones.begin(), m_seenMilestones.end());
    // A QSet has no fixed order, so sorting gives the same list for the same contents.
    ids.sort();
    return ids;
}

TitleInfo StatsProvider::titleInfo() const
{
    return StatsService::getTitleInfo(m_lifetimeStats.totalCorrect);
}

bool StatsProvider::_playedToday() const
{
    if (!m_streakData.lastPlayDate)
        return false;
    // The stored moment is converted to the clock's zone before its day is taken. In a zone two
    // hours ahead, a play at 22:30 UTC on the 1st belongs to the 2nd.
    const LocalZone zone = LocalZone::of(*m_clock);
    return zone.toLocal(*m_streakData.lastPlayDate).date() == m_clock->nowLocal().date();
}

bool StatsProvider::streakAtRisk() const
{
    return m_streakData.currentStreak >= 1 && !_playedToday();
}

bool StatsProvider::_badgeEarned(const CategoryRecord &record)
{
    // At least 50 answers with 70 percent right: 35 of 50 earns the badge, 34 of 50 does not, nor
    // does 49 of 49. Testing the count first also keeps a division by zero out.
    return record.answered >= 50 && double(record.correct) / double(record.answered) >= 0.7;
}

bool StatsProvider::isBadgeUnlocked(const QString &category) const
{
    const CategoryRecord *record = m_categoryStats.find(category);
    return record && _badgeEarned(*record);
}

QSet<QString> StatsProvider::_unlockedBadgeNames() const
{
    QSet<QString> names;
    for (const auto &[key, record] : m_categoryStats.records()) {
        const auto name = badgeDisplayNames().constFind(key);
        if (name != badgeDisplayNames().constEnd() && _badgeEarned(record))
            names.insert(*name);
    }
    return names;
}

QCoro::Task<> StatsProvider::initialize()
{
    // The flag is set only after the start-up reads have succeeded, so a load that threw does not
    // make later calls return here.
    if (m_isLoaded)
        co_return;
    co_await m_initializing.run([this] { return _load(); });
}

// Members are overwritten as each read returns, so the old title and badges must be taken before
// the first wait. A read that throws leaves the pieces stored so far in place and emits no signal.
QCoro::Task<> StatsProvider::_load(LoadKind kind, bool hadPerfectScore)
{
    QPointer<StatsProvider> self(this);
    auto stats = m_stats;
    const bool startUp = kind == LoadKind::startUp;
    // After a quiz, what held before it, so that only real changes are noted.
    const QString previousTitle = startUp ? QString() : currentTitle();
    const QSet<QString> previousBadges = startUp ? QSet<QString>() : _unlockedBadgeNames();

    StreakData streak;
    // The monthly award is awaited first, so it is done by the time the streak is checked. After a
    // quiz neither step runs and the streak is merely fetched.
    if (startUp) {
        co_await stats->awardMonthlyFreezeIfDue();
        streak = co_await stats->checkAndUpdateStreak();
    } else {
        streak = co_await stats->getStreakData();
    }
    if (!self)
        co_return;
    m_streakData = streak;
    const LifetimeStats lifetime = co_await stats->getLifetimeStats();
    if (!self)
        co_return;
    m_lifetimeStats = lifetime;
    const CategoryStats categories = co_await stats->getCategoryStats();
    if (!self)
        co_return;
    m_categoryStats = categories;

    if (startUp) {
        const QSet<QString> seen = co_await stats->getSeenMilestones();
        if (!self)
            co_return;
        m_seenMilestones = seen;
        const DailyChallengeData daily = co_await stats->getDailyChallengeData();
        if (!self)
            co_return;
        m_dailyCompletedToday = daily.completedToday(m_clock->nowUtc());
        m_isLoaded = true;
    } else {
        // What is queued is the title left behind; the new one is read from the current totals.
        if (currentTitle() != previousTitle)
            _titleUpgradeFrom = previousTitle;
        for (const auto &[key, record] : m_categoryStats.records()) {
            const auto name = badgeDisplayNames().constFind(key);
            // A badge is queued only if it was not held before this quiz and is not still waiting,
            // so reloads without a consume in between do not list it twice.
            if (name != badgeDisplayNames().constEnd() && _badgeEarned(record) && !previousBadges.contains(*name)
                && !_pendingBadgeUnlocks.contains(*name))
                _pendingBadgeUnlocks.append(*name);
        }

        const QStringList reached = co_await stats->checkNewMilestones(hadPerfectScore);
        if (!self)
            co_return;
        if (!reached.isEmpty()) {
            _pendingMilestones = reached;
            co_await stats->markMilestonesSeen(reached);
            if (!self)
                co_return;
            // Added only once the service has marked them, so a failed write leaves the local set
            // as it was.
            for (const QString &id : reached)
                m_seenMilestones.insert(id);
        }
    }
    emit streakChanged();
    emit totalsChanged();
    emit milestonesChanged();
    if (startUp) {
        emit dailyChanged();
        emit loadedChanged();
    } else {
        emit pendingChanged();
    }
    _refreshStreakRisk();
}

QCoro::Task<> StatsProvider::refresh(bool hadPerfectScore)
{
    QPointer<StatsProvider> self(this);
    // The start-up load gives _load something to compare with. Starting from empty statistics, it
    // would take badges earned long ago for new ones.
    if (!m_isLoaded)
        co_await initialize();
    if (!self)
        co_return;
    co_await _load(LoadKind::afterQuiz, hadPerfectScore);
}

QCoro::Task<> StatsProvider::refreshAfterPlay()
{
    QPointer<StatsProvider> self(this);
    auto stats = m_stats;
    auto notifications = m_notifications;
    const StreakData streak = co_await stats->getStreakData();
    if (!self)
        co_return;
    m_streakData = streak;
    const DailyChallengeData daily = co_await stats->getDailyChallengeData();
    if (!self)
        co_return;
    m_dailyCompletedToday = daily.completedToday(m_clock->nowUtc());
    emit streakChanged();
    emit dailyChanged();
    // Awaited here, unlike in _refreshStreakRisk, so a failure of the reminder reaches the caller.
    co_await notifications->refreshStreakRiskReminder(
        m_streakData.currentStreak, m_streakData.streakFreezes, _playedToday());
}

QCoro::Task<> StatsProvider::acknowledgeFreezeToast()
{
    if (!m_streakData.pendingFreezeToast)
        co_return;
    QPointer<StatsProvider> self(this);
    auto stats = m_stats;
    co_await stats->consumePendingFreezeToast();
    const StreakData streak = co_await stats->getStreakData();
    // One test after both waits is enough, since only the local service pointer is used between
    // them.
    if (!self)
        co_return;
    m_streakData = streak;
    emit streakChanged();
}

QStringList StatsProvider::consumePendingMilestones()
{
    // Hands the list over and empties it in one step, so a second call returns nothing.
    return std::exchange(_pendingMilestones, {});
}

QStringList StatsProvider::consumePendingBadgeUnlocks()
{
    return std::exchange(_pendingBadgeUnlocks, {});
}

std::optional<QString> StatsProvider::consumeTitleUpgrade()
{
    return std::exchange(_titleUpgradeFrom, std::nullopt);
}

QVariant StatsProvider::consumeTitleUpgradeValue()
{
    const auto from = consumeTitleUpgrade();
    // An invalid QVariant reaches QML as undefined, which sets "no upgrade" apart from a text.
    return from ? QVariant(*from) : QVariant();
}

// The coroutine gets its data as parameters, which are copied into its frame and survive this
// function and the provider. Lambda captures would vanish with the temporary lambda while the
// coroutine is still suspended.
void StatsProvider::_refreshStreakRisk()
{
    // Started without waiting; the reminder never fails a reload.
    [](std::shared_ptr<NotificationService> notifications, StreakData streak, bool playedToday) -> QCoro::Task<> {
        try {
            co_await notifications->refreshStreakRiskReminder(streak.currentStreak, streak.streakFreezes, playedToday);
        } catch (const std::exception &e) {
            qCDebug(lcProgress) << "Streak reminder update failed:" << e.what();
        }
    }(m_notifications, m_streakData, _playedToday());
}
