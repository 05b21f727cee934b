#pragma once

// Stand-ins for the services that are not built yet. Each is idle, has
// nothing to offer and says so ("not available"); the composition root
// registers them under their own types until the real service replaces them.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

class UnavailableService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QString error READ error CONSTANT)
    Q_PROPERTY(bool disposed READ isDisposed NOTIFY changed)
public:
    using QObject::QObject;

    bool available() const { return false; }
    QString error() const { return QStringLiteral("not available"); }
    bool isDisposed() const { return m_disposed; }
    // Marks it disposed, once.
    void dispose();

signals:
    void changed();

private:
    bool m_disposed = false;
};

class PublicReferralConsentControllerPlaceholder : public UnavailableService {
    Q_OBJECT
public:
    using UnavailableService::UnavailableService;
};

// The referral programme: initialise and refresh send nothing.
class ReferralControllerPlaceholder : public UnavailableService {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(int initializeCount READ initializeCount NOTIFY changed)
    Q_PROPERTY(int refreshCount READ refreshCount NOTIFY changed)
public:
    using UnavailableService::UnavailableService;
    QCoro::Task<> initialize();
    QCoro::Task<> refresh();
    // How often each was asked for, which is all a stand-in can show.
    int initializeCount() const { return m_initializeCount; }
    int refreshCount() const { return m_refreshCount; }

private:
    int m_initializeCount = 0;
    int m_refreshCount = 0;
};
