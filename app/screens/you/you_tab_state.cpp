#include "screens/you/you_tab_state.h"

#include "utils/guarded_start.h"

#include <QTimer>

void YouTabState::setLifecycle(AppLifecycle *lifecycle)
{
    if (m_lifecycle == lifecycle)
        return;
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    m_lifecycle = lifecycle;
    if (m_lifecycle)
        connect(m_lifecycle, &AppLifecycle::stateChanged, this, &YouTabState::onLifecycle);
    emit servicesChanged();
}

void YouTabState::start()
{
    if (m_started)
        return;
    m_started = true;
    QPointer<ReferralController> controller(m_referrals);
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
    QPointer<ReferralController> controller(m_referrals);
    if (state != AppLifecycleState::resumed || !controller)
        return;
    startGuarded("referral refresh", [controller]() -> QCoro::Task<> {
        if (controller)
            co_await controller->refresh();
    });
}
