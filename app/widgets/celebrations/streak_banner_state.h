#pragma once

#include "providers/stats_provider.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

// What the streak banner shows, read from the statistics provider: nothing
// until it has loaded, then the streak, the held freezes and the title.
class StreakBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StatsProvider *stats READ stats WRITE setStats NOTIFY statsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(int streak READ streak NOTIFY streakChanged)
    Q_PROPERTY(int freezes READ freezes NOTIFY streakChanged)
    Q_PROPERTY(QString streakText READ streakText NOTIFY streakChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
public:
    using QObject::QObject;

    StatsProvider *stats() const { return m_stats; }
    void setStats(StatsProvider *stats);
    bool loaded() const { return m_stats && m_stats->isLoaded(); }
    int streak() const { return loaded() ? int(m_stats->streakData().currentStreak) : 0; }
    int freezes() const { return loaded() ? int(m_stats->streakData().streakFreezes) : 0; }
    QString title() const { return loaded() ? m_stats->currentTitle() : QString(); }
    static QString streakTextFor(int streak);
    QString streakText() const { return streakTextFor(streak()); }

signals:
    void statsChanged();
    void loadedChanged();
    void streakChanged();
    void titleChanged();

private:
    QPointer<StatsProvider> m_stats;
};
