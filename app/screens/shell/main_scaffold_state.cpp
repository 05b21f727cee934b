/*
 * Derives what the tab bar and its page show from the tab controller and the streak statistics,
 * keeping no copy of either. Service signals are passed on as this object's own, so bindings read
 * the getters again. A chosen bar position becomes a tab, the controller switches to it, and the
 * switch is then logged where analytics exist.
 */
#include "screens/shell/main_scaffold_state.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"

MainScaffoldDeps MainScaffoldState::resolveDeps(ServiceLocator &services)
{
    return {.tabs = services.get<TabControllerService>().get(),
            .stats = services.get<StatsProvider>().get(),
            .analytics = services.find<AnalyticsLink>().get()};
}

void MainScaffoldState::takeDeps()
{
    TabControllerService *tabs = deps().tabs;
    StatsProvider *stats = deps().stats;
    connect(tabs, &TabControllerService::pageChanged, this, &MainScaffoldState::pageChanged);
    // The highlight depends on both the selected destination and the streak, so signals of both
    // services have to announce it.
    connect(tabs, &TabControllerService::selectedDestinationChanged, this, &MainScaffoldState::badgeHighlightedChanged);
    connect(stats, &StatsProvider::streakChanged, this, &MainScaffoldState::streakChanged);
    connect(stats, &StatsProvider::streakChanged, this, &MainScaffoldState::badgeHighlightedChanged);
}

int MainScaffoldState::streak() const
{
    return static_cast<int>(deps().stats->streakData().currentStreak);
}

bool MainScaffoldState::badgeHighlighted() const
{
    // Destination 0 is a position in the bar, not a TabIndex value, so this holds only as long as
    // the play tab comes first.
    return tabs()->selectedDestination() == 0 && deps().stats->streakAtRisk();
}

QString MainScaffoldState::streakLabel() const
{
    // A streak of 5 gives "5-day streak"; a streak of 2 is below the badge's threshold of 3 and
    // gives an empty text.
    return badgeVisible() ? QString::number(streak()) + QStringLiteral("-day streak") : QString();
}

bool MainScaffoldState::showsYouTab() const
{
    return tabs()->pageIndex() == TabIndex::you;
}

bool MainScaffoldState::showsStatsTab() const
{
    return tabs()->pageIndex() == TabIndex::stats;
}

bool MainScaffoldState::showsPlayTab() const
{
    return tabs()->pageIndex() == TabIndex::play;
}

int MainScaffoldState::destinationCount() const
{
    return int(tabs()->visibleTabs().size());
}

QString MainScaffoldState::pageTitle() const
{
    switch (TabIndex::Value(tabs()->pageIndex())) {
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
    // The play tab has no case of its own and takes its title here, as would a tab added without a
    // title.
    default:
        return QStringLiteral("Play");
    }
}

void MainScaffoldState::chooseDestination(int position)
{
    TabControllerService *tabs = this->tabs();
    const QList<TabIndex::Value> &visible = tabs->visibleTabs();
    // Positions count the visible tabs only: with four of them, 0 to 3 are accepted.
    if (position < 0 || position >= visible.size())
        return;
    const TabIndex::Value target = visible.at(position);
    // Read before goTo, which changes the current tab; the event needs the tab that was left.
    const TabIndex::Value previous = tabs->current();
    if (target == previous)
        return;
    tabs->goTo(target);
    if (!deps().analytics)
        return;
    std::shared_ptr<AnalyticsService> analytics = deps().analytics->service();
    // The names and trigger are captured now, so a later switch cannot alter the event. The target
    // is read back from the controller, so the event names the tab it actually ended on.
    startGuarded("tab selection event",
                 [analytics, from = TabIndex::name(previous), to = TabIndex::name(tabs->current()),
                  trigger = tabs->trigger()]() -> QCoro::Task<> {
                     co_await analytics->logTabSelected(from, to, trigger);
                 });
}
