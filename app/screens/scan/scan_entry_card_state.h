#pragma once

#include "services/photo/photo_assistance_service.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

struct ScanEntryCardDeps {
    // None in a build without photo features: only the typed entry shows.
    QPointer<PhotoAssistanceService> photoAssistance;
};

// The "Scan" card's choices: a photo tile only for a feature the build
// admits, and always the typed entry.
class ScanEntryCardState : public QObject, public ResolvedFromEngine<ScanEntryCardState, ScanEntryCardDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool labelShown READ labelShown NOTIFY choicesChanged)
    Q_PROPERTY(bool fridgeShown READ fridgeShown NOTIFY choicesChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY choicesChanged)
public:
    static constexpr int kTileWidth = 230;

    explicit ScanEntryCardState(QObject *parent = nullptr);

    static ScanEntryCardDeps resolveDeps(ServiceLocator &services);
    void takeDeps() { emit choicesChanged(); }

    bool labelShown() const;
    bool fridgeShown() const;
    QString typeLabel() const;

    // Tiles stand side by side when each gets 230 scaled pixels.
    Q_INVOKABLE static bool sideBySide(qreal width, qreal textScale, int tiles);

signals:
    void choicesChanged();
};
