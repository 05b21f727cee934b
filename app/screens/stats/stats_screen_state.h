#pragma once

#include "providers/stats_provider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

// What "Your Stats" shows, read from the statistics provider and computed
// again whenever it notifies: the title card, the four headline numbers, one
// mastery row per category and the milestone chips.
class StatsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StatsProvider *stats READ stats WRITE setStats NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool hasNextTitle READ hasNextTitle NOTIFY changed)
    Q_PROPERTY(QString nextTitleLine READ nextTitleLine NOTIFY changed)
    Q_PROPERTY(double titleProgress READ titleProgress NOTIFY changed)
    Q_PROPERTY(QString titleProgressText READ titleProgressText NOTIFY changed)
    // Each {label, value, icon}.
    Q_PROPERTY(QVariantList statCards READ statCards NOTIFY changed)
    // Each {key, badge, accuracy, count, progress, unlocked}.
    Q_PROPERTY(QVariantList categoryRows READ categoryRows NOTIFY changed)
    // Each {id, name, description, achieved}.
    Q_PROPERTY(QVariantList milestones READ milestones NOTIFY changed)
public:
    static constexpr qint64 kBadgeAnswers = 50;

    using QObject::QObject;

    StatsProvider *stats() const { return m_stats; }
    void setStats(StatsProvider *stats);

    QString title() const;
    QString subtitle() const;
    bool hasNextTitle() const;
    QString nextTitleLine() const;
    double titleProgress() const;
    QString titleProgressText() const;
    QVariantList statCards() const;
    QVariantList categoryRows() const;
    QVariantList milestones() const;

    // "--" when nothing was answered, else the whole percentage (halves up).
    static QString accuracyText(qint64 correct, qint64 answered);
    // "0 days", "1 day", "5 days".
    static QString daysText(qint64 days);

signals:
    void changed();

private:
    TitleInfo titleInfo() const;
    qint64 lifetimeCorrect() const;

    QPointer<StatsProvider> m_stats;
};
