#pragma once

#include "links/play_data.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

// The hero card's own data: how many questions the synced bundle brought
// this week. Asked once per card, at its first build; a refresh of the home
// screen does not ask again.
class HomeHeroCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayDataLink *data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(QString recentText READ recentText NOTIFY recentChanged)
public:
    explicit HomeHeroCardState(QObject *parent = nullptr);

    PlayDataLink *data() const { return m_link; }
    void setData(PlayDataLink *link);
    // For tests: the data without a link.
    void setPlayData(PlayData data) { m_data = std::move(data); }

    // "N new this week" for a finished result above 0; empty otherwise.
    static QString recentTextFor(const std::optional<RecentContentInfo> &info);
    QString recentText() const { return m_recentText; }
    bool recentFinished() const { return m_recentFinished; }

    // At the card's first build; later calls do nothing.
    Q_INVOKABLE void start();

signals:
    void dataChanged();
    void recentChanged();

private:
    QCoro::Task<> _askRecentContent();

    QPointer<PlayDataLink> m_link;
    std::optional<PlayData> m_data;
    bool m_asked = false;
    bool m_recentFinished = false;
    QString m_recentText;
};
