/*
 * Maps tabs to their parent, page and bar position, and keeps the current tab. The functions in
 * TabIndex are pure and depend on the list of visible tabs; the service passes its own list to
 * them. goTo() makes the change and emits what moved, and handleBack() goes through it to reach
 * the parent tab.
 */
#include "services/shell/tab_controller_service.h"

#include <QMetaEnum>

namespace TabIndex {

QString name(Value tab)
{
    return QString::fromLatin1(QMetaEnum::fromType<Value>().valueToKey(tab));
}

Value parentOf(Value tab)
{
    return parentOf(tab, visibleTopLevelTabs());
}

Value parentOf(Value tab, const QList<Value> &visible)
{
    // Must come before the switch, which would send play to home even when the bar offers it.
    if (tab == play && visible.contains(play))
        return play;
    switch (tab) {
    case daily:
    case play:
        return home;
    case stats:
        return you;
    default:
        return tab;
    }
}

const QList<Value> &visibleTopLevelTabs()
{
    static const QList<Value> tabs{home, discover, events, you};
    return tabs;
}

const QList<Value> &tabsWithPlay()
{
    static const QList<Value> tabs{home, discover, events, you, play};
    return tabs;
}

int destinationOf(Value tab)
{
    return destinationOf(tab, visibleTopLevelTabs());
}

int destinationOf(Value tab, const QList<Value> &visible)
{
    // With the shipped bar, stats resolves to you at position 3 and play to home at 0; with
    // tabsWithPlay(), play is at 4.
    const qsizetype position = visible.indexOf(parentOf(tab, visible));
    return position < 0 ? 0 : static_cast<int>(position);
}

Value pageOf(Value tab)
{
    return pageOf(tab, visibleTopLevelTabs());
}

Value pageOf(Value tab, const QList<Value> &visible)
{
    if (tab == play && !visible.contains(play))
        return home;
    return tab;
}

} // namespace TabIndex

TabControllerService::TabControllerService(TabIndex::Value initial, QString trigger, QObject *parent,
                                           QList<TabIndex::Value> visible)
    : QObject(parent), m_current(initial), m_trigger(std::move(trigger)), m_visible(std::move(visible))
{
}

void TabControllerService::goTo(TabIndex::Value tab, const QString &trigger)
{
    if (tab == m_current)
        return;
    // Taken before the tab changes, to compare afterwards. Going from home to daily changes the
    // page but leaves the destination at 0.
    const int page = pageIndex();
    const int destination = selectedDestination();
    // Trigger and tab share currentChanged, so both must be set before it is emitted.
    m_trigger = trigger;
    m_current = tab;
    emit currentChanged();
    if (pageIndex() != page)
        emit pageChanged();
    if (selectedDestination() != destination)
        emit selectedDestinationChanged();
}

void TabControllerService::goTo(int tab, const QString &trigger)
{
    // Relies on home and you being the first and last enum values; other numbers are ignored.
    if (tab < TabIndex::home || tab > TabIndex::you)
        return;
    goTo(static_cast<TabIndex::Value>(tab), trigger);
}

bool TabControllerService::interceptsBack(bool routeIsCurrent, bool navigatorCanPop) const
{
    // A tab that is its own parent, such as home, is not intercepted.
    return routeIsCurrent && !navigatorCanPop && TabIndex::parentOf(m_current, m_visible) != m_current;
}

bool TabControllerService::handleBack(bool routeIsCurrent, bool navigatorCanPop)
{
    if (!interceptsBack(routeIsCurrent, navigatorCanPop))
        return false;
    goTo(TabIndex::parentOf(m_current, m_visible), QStringLiteral("programmatic"));
    return true;
}
