/*
 * Exposes the activity switch as the controller's snapshot has it and drives the public consent's
 * start and refresh. The switch keeps no copy of its own: setActivity sends a request, and the
 * property is read again when either controller reports a change.
 */
#include "screens/referrals/referral_consent.h"

#include "screens/referrals/referral_actions.h"
#include "services/referrals/public_referral_consent.h"
#include "services/referrals/referral_controller.h"
#include "utils/guarded_start.h"

#include <QTimer>

ReferralConsent::ReferralConsent(ReferralController *controller, PublicReferralConsentController *publicConsent,
                                 QObject *parent)
    : QObject(parent), m_controller(controller), m_publicConsent(publicConsent)
{
    onReferralChanges(controller, this, [this] { emit changed(); });
    if (publicConsent)
        connect(publicConsent, &PublicReferralConsentController::changed, this, &ReferralConsent::changed);
}

bool ReferralConsent::activityOptIn() const
{
    // Without a controller or a snapshot the switch reads as off.
    return m_controller && m_controller->snapshot() && m_controller->snapshot()->activityOptIn();
}

void ReferralConsent::setActivity(bool optIn)
{
    // With no snapshot yet, false therefore counts as already set and sends nothing.
    if (referralsLocked(m_controller) || optIn == activityOptIn())
        return;
    runOnReferrals(m_controller, "referral consent", [optIn](ReferralController &c) { return c.consent(optIn); });
}

void ReferralConsent::initialize()
{
    QPointer<PublicReferralConsentController> consent(m_publicConsent);
    if (!consent)
        return;
    // A zero timer runs the start after control returns to the event loop. With `this` as its
    // context, it is dropped if this object is destroyed first.
    QTimer::singleShot(0, this, [consent] {
        startGuarded("referral consent initialisation", [consent]() -> QCoro::Task<> {
            if (!consent)
                co_return;
            QCoro::Task<> initializing = consent->initialize();
            co_await std::move(initializing);
        });
    });
}

QCoro::Task<> ReferralConsent::refresh()
{
    QPointer<PublicReferralConsentController> consent(m_publicConsent);
    if (!consent)
        co_return;
    QCoro::Task<> refreshing = consent->refresh();
    co_await std::move(refreshing);
}
