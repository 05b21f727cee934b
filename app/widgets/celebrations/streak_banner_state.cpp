#include "widgets/celebrations/streak_banner_state.h"

void StreakBannerState::setStats(StatsProvider *stats)
{
    if (m_stats == stats)
        return;
    if (m_stats)
        disconnect(m_stats, nullptr, this, nullptr);
    m_stats = stats;
    if (m_stats) {
        // Nothing shows before the load, so it changes every value.
        connect(m_stats, &StatsProvider::loadedChanged, this, &StreakBannerState::loadedChanged);
        connect(m_stats, &StatsProvider::loadedChanged, this, &StreakBannerState::streakChanged);
        connect(m_stats, &StatsProvider::loadedChanged, this, &StreakBannerState::titleChanged);
        connect(m_stats, &StatsProvider::streakChanged, this, &StreakBannerState::streakChanged);
        connect(m_stats, &StatsProvider::totalsChanged, this, &StreakBannerState::titleChanged);
    }
    emit statsChanged();
    emit loadedChanged();
    emit streakChanged();
    emit titleChanged();
}

QString StreakBannerState::streakTextFor(int streak)
{
    if (streak < 1)
        return QStringLiteral("No streak");
    return QString::number(streak) + (streak == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}
