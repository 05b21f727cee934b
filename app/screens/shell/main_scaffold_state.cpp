#include "screens/shell/main_scaffold_state.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"

void MainScaffoldState::setTabs(TabControllerService *tabs)
{
    if (m_tabs == tabs)
        return;
    if (m_tabs)
        disconnect(m_tabs, nullptr, this, nullptr);
    m_tabs = tabs;
    if (m_tabs) {
        connect(m_tabs, &TabControllerService::pageChanged, this, &MainScaffoldState::pageChanged);
        connect(m_tabs, &TabControllerService::selectedDestinationChanged, this,
                &MainScaffoldState::badgeHighlightedChanged);
    }
    emit servicesChanged();
    emit pageChanged();
    emit badgeHighlightedChanged();
}

void MainScaffoldState::setStatsProvider(StatsProvider *stats)
{
    if (m_stats == stats)
        return;
    if (m_stats)
        disconnect(m_stats, nullptr, this, nullptr);
    m_stats = stats;
    if (m_stats) {
        connect(m_stats, &StatsProvider::streakChanged, this, &MainScaffoldState::streakChanged);
        connect(m_stats, &StatsProvider::streakChanged, this, &MainScaffoldState::badgeHighlightedChanged);
    }
    emit servicesChanged();
    emit streakChanged();
    emit badgeHighlightedChanged();
}

int MainScaffoldState::streak() const
{
    return m_stats ? static_cast<int>(m_stats->streakData().currentStreak) : 0;
}

bool MainScaffoldState::badgeHighlighted() const
{
    return m_tabs && m_tabs->selectedDestination() == 0 && m_stats && m_stats->streakAtRisk();
}

QString MainScaffoldState::streakLabel() const
{
    return badgeVisible() ? QString::number(streak()) + QStringLiteral("-day streak") : QString();
}

bool MainScaffoldState::showsYouTab() const
{
    return m_tabs && m_tabs->pageIndex() == TabIndex::you;
}

bool MainScaffoldState::showsStatsTab() const
{
    return m_tabs && m_tabs->pageIndex() == TabIndex::stats;
}

bool MainScaffoldState::showsPlayTab() const
{
    return m_tabs && m_tabs->pageIndex() == TabIndex::play;
}

int MainScaffoldState::destinationCount() const
{
    return int(m_tabs ? m_tabs->visibleTabs().size() : TabIndex::visibleTopLevelTabs().size());
}

QString MainScaffoldState::pageTitle() const
{
    switch (m_tabs ? TabIndex::Value(m_tabs->pageIndex()) : TabIndex::home) {
    case TabIndex::daily:
        return QStringLiteral("Daily");
    case TabIndex::events:
        return QStringLiteral("Community");
    case TabIndex::stats:
        return QStringLiteral("Your Stats");
    case TabIndex::discover:
        return QStringLiteral("Discover");
    case TabIndex::you:
        return QStringLiteral("You");
    default:
        return QStringLiteral("Play");
    }
}

void MainScaffoldState::chooseDestination(int position)
{
    if (!m_tabs)
        return;
    const QList<TabIndex::Value> &visible = m_tabs->visibleTabs();
    if (position < 0 || position >= visible.size())
        return;
    const TabIndex::Value target = visible.at(position);
    const TabIndex::Value previous = m_tabs->current();
    if (target == previous)
        return;
    m_tabs->goTo(target);
    if (!m_analytics)
        return;
    std::shared_ptr<AnalyticsService> analytics = m_analytics->service();
    startGuarded("tab selection event",
                 [analytics, from = TabIndex::name(previous), to = TabIndex::name(m_tabs->current()),
                  trigger = m_tabs->trigger()]() -> QCoro::Task<> {
                     co_await analytics->logTabSelected(from, to, trigger);
                 });
}
