/*
 * Passes scroll reads and writes on to the learning link under the caller's key, so this object
 * holds no position of its own.
 */
#include "screens/daily/daily_tab_state.h"

DailyTabDeps DailyTabState::resolveDeps(ServiceLocator &services)
{
    return {.learning = services.get<LearningLink>().get(), .stats = services.get<StatsProvider>().get()};
}

double DailyTabState::scrollPosition(const QString &key) const
{
    return deps().learning->scrollPosition(key);
}

void DailyTabState::keepScrollPosition(const QString &key, double y)
{
    deps().learning->keepScrollPosition(key, y);
}
