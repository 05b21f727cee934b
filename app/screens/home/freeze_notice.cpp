/*
 * Words the notice for a pending streak freeze, and has take() play the cue and start the
 * acknowledgement while the text goes straight back to the caller.
 */
#include "screens/home/freeze_notice.h"

#include "utils/guarded_start.h"

QString FreezeNotice::textFor(const StreakData &streak)
{
    if (!streak.pendingFreezeToast)
        return {};
    // Below 1 the numbered wording would speak of a 0-day streak.
    if (streak.currentStreak < 1)
        return QStringLiteral("We protected your streak with a free freeze. Keep going!");
    return QStringLiteral("We protected your %1-day streak. Pick up where you left off!").arg(streak.currentStreak);
}

QString FreezeNotice::take()
{
    const QString text = textFor(m_stats->streakData());
    if (text.isEmpty())
        return {};
    m_feedback->streakFreeze();
    QPointer<StatsProvider> stats(m_stats);
    startGuarded("freeze notice acknowledgement", [stats]() -> QCoro::Task<> {
        // Null once the provider is gone; then nothing is acknowledged.
        if (stats) {
            QCoro::Task<> awaited = stats->acknowledgeFreezeToast();
            co_await std::move(awaited);
        }
    });
    return text;
}
