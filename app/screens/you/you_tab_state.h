#pragma once

#include "services/platform/app_lifecycle.h"
#include "services/referrals/referral_controller.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

struct YouTabDeps {
    // None in a build without referrals.
    QPointer<ReferralController> referrals;
    QPointer<AppLifecycle> lifecycle;
};

// Keeps the player's referral state fresh while the You tab exists: it asks
// the referral controller to initialise when the tab is made and to refresh
// each time the application is resumed.
class YouTabState : public QObject, public ResolvedFromEngine<YouTabState, YouTabDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    using QObject::QObject;

    static YouTabDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    // Once the tab is made: queues the controller's initialisation.
    Q_INVOKABLE void start();

private:
    void onLifecycle(AppLifecycleState state);

    bool m_started = false;
};
