#include "screens/you/you_tab_state.h"

#include "utils/guarded_start.h"

#include <QTimer>

YouTabDeps YouTabState::resolveDeps(ServiceLocator &services)
{
    return {
        .referrals = services.find<ReferralController>().get(),
        .lifecycle = services.get<AppLifecycle>().get(),
    };
}

void YouTabState::takeDeps()
{
    connect(deps().lifecycle, &AppLifecycle::stateChanged, this, &YouTabState::onLifecycle);
}

void YouTabState::start()
{
    if (m_started)
        return;
    m_started = true;
    QPointer<ReferralController> controller = deps().referrals;
    if (!controller)
        return;
    QTimer::singleShot(0, this, [controller] {
        startGuarded("referral initialisation", [controller]() -> QCoro::Task<> {
            if (controller)
                co_await controller->initialize();
        });
    });
}

void YouTabState::onLifecycle(AppLifecycleState state)
{
    QPointer<ReferralController> controller = deps().referrals;
    if (state != AppLifecycleState::resumed || !controller)
        return;
    startGuarded("referral refresh", [controller]() -> QCoro::Task<> {
        if (controller)
            co_await controller->refresh();
    });
}
