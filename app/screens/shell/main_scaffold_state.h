#pragma once

#include "providers/stats_provider.h"
#include "links/analytics_link.h"
#include "services/shell/tab_controller_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

// The main page's tab bar: which destination is selected, the streak badge
// on "Play", and what choosing a destination does.
class MainScaffoldState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TabControllerService *tabs READ tabs WRITE setTabs NOTIFY servicesChanged)
    Q_PROPERTY(StatsProvider *statsProvider READ statsProvider WRITE setStatsProvider NOTIFY servicesChanged)
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(int streak READ streak NOTIFY streakChanged)
    Q_PROPERTY(bool badgeVisible READ badgeVisible NOTIFY streakChanged)
    Q_PROPERTY(QString streakLabel READ streakLabel NOTIFY streakChanged)
    Q_PROPERTY(bool badgeHighlighted READ badgeHighlighted NOTIFY badgeHighlightedChanged)
    Q_PROPERTY(bool showsYouTab READ showsYouTab NOTIFY pageChanged)
    Q_PROPERTY(bool showsStatsTab READ showsStatsTab NOTIFY pageChanged)
    Q_PROPERTY(bool showsPlayTab READ showsPlayTab NOTIFY pageChanged)
    Q_PROPERTY(int destinationCount READ destinationCount NOTIFY servicesChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
public:
    using QObject::QObject;

    TabControllerService *tabs() const { return m_tabs; }
    void setTabs(TabControllerService *tabs);
    StatsProvider *statsProvider() const { return m_stats; }
    void setStatsProvider(StatsProvider *stats);

    int streak() const;
    // The badge shows from a streak of 3.
    bool badgeVisible() const { return streak() >= 3; }
    // Drawn in the highlight colour while "Play" is selected and the streak is at risk.
    bool badgeHighlighted() const;
    // "5-day streak" while the badge shows, else empty.
    QString streakLabel() const;

    // The page shown for the current tab: the You tab, or a page titled for
    // a tab whose screen is not part of the app yet.
    bool showsYouTab() const;
    bool showsStatsTab() const;
    // The play page, where the bar offers it.
    bool showsPlayTab() const;
    int destinationCount() const;
    QString pageTitle() const;

    // Destination `position` of the bar: switches to its tab and logs
    // "tab_selected"; the selected one and positions off the bar do nothing.
    Q_INVOKABLE void chooseDestination(int position);

signals:
    void servicesChanged();
    void streakChanged();
    void badgeHighlightedChanged();
    void pageChanged();

private:
    QPointer<TabControllerService> m_tabs;
    QPointer<StatsProvider> m_stats;
    QPointer<AnalyticsLink> m_analytics;
};
