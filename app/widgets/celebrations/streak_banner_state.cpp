#include "widgets/celebrations/streak_banner_state.h"

void StreakBannerState::setStats(StatsProvider *stats)
{
    if (m_stats == stats)
        return;
    if (m_stats)
        disconnect(m_stats, nullptr, this, nullptr);
    m_stats = stats;
    if (m_stats)
        connect(m_stats, &StatsProvider::changed, this, &StreakBannerState::changed);
    emit changed();
}

QString StreakBannerState::streakTextFor(int streak)
{
    if (streak < 1)
        return QStringLiteral("No streak");
    return QString::number(streak) + (streak == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}
