#pragma once

#include "services/photo/photo_assistance_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

// The "Scan" card's choices: a photo tile only for a feature the build
// admits, and always the typed entry.
class ScanEntryCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PhotoAssistanceService *photoAssistance READ photoAssistance WRITE setPhotoAssistance NOTIFY
                   photoAssistanceChanged)
    Q_PROPERTY(bool labelShown READ labelShown NOTIFY photoAssistanceChanged)
    Q_PROPERTY(bool fridgeShown READ fridgeShown NOTIFY photoAssistanceChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY photoAssistanceChanged)
public:
    static constexpr int kTileWidth = 230;

    explicit ScanEntryCardState(QObject *parent = nullptr);

    PhotoAssistanceService *photoAssistance() const { return m_photoAssistance; }
    void setPhotoAssistance(PhotoAssistanceService *service);
    bool labelShown() const;
    bool fridgeShown() const;
    QString typeLabel() const;

    // Tiles stand side by side when each gets 230 scaled pixels.
    Q_INVOKABLE static bool sideBySide(qreal width, qreal textScale, int tiles);

signals:
    void photoAssistanceChanged();

private:
    QPointer<PhotoAssistanceService> m_photoAssistance;
};
