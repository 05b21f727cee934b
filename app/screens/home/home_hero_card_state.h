#pragma once

#include "links/play_data.h"
#include "services/shell/first_frame_gate.h"
#include "utils/engine_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

struct HomeHeroCardDeps {
    PlayData play;
    QPointer<FirstFrameGate> firstFrame;
};

// The hero card's own data: how many questions the synced bundle brought
// this week. Asked once per card, at its first build; a refresh of the home
// screen does not ask again.
class HomeHeroCardState : public QObject, public ResolvedFromEngine<HomeHeroCardState, HomeHeroCardDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Asking reads the synced bundle: the card asks after the first frame.
    Q_PROPERTY(FirstFrameGate *firstFrame READ firstFrame CONSTANT)
    Q_PROPERTY(QString recentText READ recentText NOTIFY recentChanged)
public:
    explicit HomeHeroCardState(QObject *parent = nullptr);

    static HomeHeroCardDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    FirstFrameGate *firstFrame() const { return deps().firstFrame; }

    // "N new this week" for a finished result above 0; empty otherwise.
    static QString recentTextFor(const std::optional<RecentContentInfo> &info);
    QString recentText() const { return m_recentText; }
    bool recentFinished() const { return m_recentFinished; }

    // At the card's first build; later calls do nothing.
    Q_INVOKABLE void start();

signals:
    void recentChanged();

private:
    QCoro::Task<> _askRecentContent();

    bool m_asked = false;
    bool m_recentFinished = false;
    QString m_recentText;
};
