#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// The top-level tabs, in this order; a value's name is what analytics reads.
namespace TabIndex {
Q_NAMESPACE
QML_ELEMENT

enum Value { home, daily, events, play, stats, discover, you };
Q_ENUM_NS(Value)

QString name(Value tab);
// `daily` and `play` belong to `home`, `stats` to `you`; the rest to
// themselves (and `play` too where it has a destination of its own).
Value parentOf(Value tab);
Value parentOf(Value tab, const QList<Value> &visible);
// The tabs with a destination of their own, in the bar's order.
const QList<Value> &visibleTopLevelTabs();
// The shipped bar with the play tab as a last destination.
const QList<Value> &tabsWithPlay();
// The destination selected while `tab` is current: its parent's position in
// the bar, or the first destination.
int destinationOf(Value tab);
int destinationOf(Value tab, const QList<Value> &visible);
// `play` has a page of its own only when it is offered; here it shows home.
Value pageOf(Value tab);
Value pageOf(Value tab, const QList<Value> &visible);
} // namespace TabIndex

// The current top-level tab, so that any screen can switch tabs.
class TabControllerService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    // The trigger is stored with the tab it led to.
    Q_PROPERTY(int current READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(QString trigger READ trigger NOTIFY currentChanged)
    Q_PROPERTY(int page READ pageIndex NOTIFY pageChanged)
    Q_PROPERTY(int selectedDestination READ selectedDestination NOTIFY selectedDestinationChanged)
    Q_PROPERTY(bool offersPlayTab READ offersPlayTab CONSTANT)
public:
    // `visible`: the tabs with a destination in the bar; the shipped set
    // unless a configuration offers more.
    explicit TabControllerService(TabIndex::Value initial = TabIndex::home,
                                  QString trigger = QStringLiteral("tap"), QObject *parent = nullptr,
                                  QList<TabIndex::Value> visible = TabIndex::visibleTopLevelTabs());

    const QList<TabIndex::Value> &visibleTabs() const { return m_visible; }
    bool offersPlayTab() const { return m_visible.contains(TabIndex::play); }

    TabIndex::Value current() const { return m_current; }
    int currentIndex() const { return m_current; }
    QString trigger() const { return m_trigger; }
    int pageIndex() const { return TabIndex::pageOf(m_current, m_visible); }
    int selectedDestination() const { return TabIndex::destinationOf(m_current, m_visible); }

    // A different tab: stores the trigger, then the tab, and notifies. The
    // current tab changes nothing, not even the trigger.
    void goTo(TabIndex::Value tab, const QString &trigger = QStringLiteral("tap"));
    Q_INVOKABLE void goTo(int tab, const QString &trigger = QStringLiteral("tap"));

    // Whether the system back action switches to the parent tab instead of
    // leaving the page: only on a child tab, on the current route, when the
    // page stack has nothing to pop.
    bool interceptsBack(bool routeIsCurrent, bool navigatorCanPop) const;
    // Applies a back action that nothing popped; true when it was taken.
    Q_INVOKABLE bool handleBack(bool routeIsCurrent, bool navigatorCanPop);

signals:
    void currentChanged();
    // Only when the page or the bar's selection moves with the tab.
    void pageChanged();
    void selectedDestinationChanged();

private:
    TabIndex::Value m_current;
    QString m_trigger;
    QList<TabIndex::Value> m_visible;
};
