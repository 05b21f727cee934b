#pragma once

#include "services/referrals/referral_controller.h"
#include "services/platform/app_lifecycle.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

// Keeps the player's referral state fresh while the You tab exists: it asks
// the referral controller to initialise when the tab is made and to refresh
// each time the application is resumed.
class YouTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ReferralController *referrals MEMBER m_referrals NOTIFY servicesChanged)
    Q_PROPERTY(AppLifecycle *lifecycle READ lifecycle WRITE setLifecycle NOTIFY servicesChanged)
public:
    using QObject::QObject;

    AppLifecycle *lifecycle() const { return m_lifecycle; }
    void setLifecycle(AppLifecycle *lifecycle);

    // Once the tab is made: queues the controller's initialisation.
    Q_INVOKABLE void start();

signals:
    void servicesChanged();

private:
    void onLifecycle(AppLifecycleState state);

    QPointer<ReferralController> m_referrals;
    QPointer<AppLifecycle> m_lifecycle;
    bool m_started = false;
};
