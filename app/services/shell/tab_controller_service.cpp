#include "services/shell/tab_controller_service.h"

#include <QMetaEnum>

namespace TabIndex {

QString name(Value tab)
{
    return QString::fromLatin1(QMetaEnum::fromType<Value>().valueToKey(tab));
}

Value parentOf(Value tab)
{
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

int destinationOf(Value tab)
{
    const qsizetype position = visibleTopLevelTabs().indexOf(parentOf(tab));
    return position < 0 ? 0 : static_cast<int>(position);
}

Value pageOf(Value tab)
{
    if (tab == play && !visibleTopLevelTabs().contains(play))
        return home;
    return tab;
}

} // namespace TabIndex

TabControllerService::TabControllerService(TabIndex::Value initial, QString trigger, QObject *parent)
    : QObject(parent), m_current(initial), m_trigger(std::move(trigger))
{
}

void TabControllerService::goTo(TabIndex::Value tab, const QString &trigger)
{
    if (tab == m_current)
        return;
    const int page = pageIndex();
    const int destination = selectedDestination();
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
    if (tab < TabIndex::home || tab > TabIndex::you)
        return;
    goTo(static_cast<TabIndex::Value>(tab), trigger);
}

bool TabControllerService::interceptsBack(bool routeIsCurrent, bool navigatorCanPop) const
{
    return routeIsCurrent && !navigatorCanPop && TabIndex::parentOf(m_current) != m_current;
}

bool TabControllerService::handleBack(bool routeIsCurrent, bool navigatorCanPop)
{
    if (!interceptsBack(routeIsCurrent, navigatorCanPop))
        return false;
    goTo(TabIndex::parentOf(m_current), QStringLiteral("programmatic"));
    return true;
}
