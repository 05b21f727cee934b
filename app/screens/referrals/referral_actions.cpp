/*
 * Gates, launches and observes work on the referral controller for the other helpers of the page.
 * Each step runs as a detached coroutine holding a weak pointer, and the results come back through
 * the controller's signals, which are joined into one callback.
 */
#include "screens/referrals/referral_actions.h"

#include "services/referrals/referral_controller.h"
#include "utils/guarded_start.h"

#include <QPointer>

bool referralsLocked(const ReferralController *controller)
{
    return !controller || controller->busy() || controller->error() || controller->awaitingConfirmation();
}

void runOnReferrals(ReferralController *on, const char *what, std::function<QCoro::Task<>(ReferralController &)> step)
{
    QPointer<ReferralController> controller(on);
    if (!controller)
        return;
    startGuarded(what, [controller, step = std::move(step)]() -> QCoro::Task<> {
        // The controller may have been destroyed before this body runs; the weak pointer then
        // reads null.
        if (!controller)
            co_return;
        QCoro::Task<> stepping = step(*controller);
        co_await std::move(stepping);
    });
}

void onReferralChanges(ReferralController *controller, QObject *context, std::function<void()> changed)
{
    if (!controller)
        return;
    // The braced list deduces one type, so the signals must share a signature. Qt drops these
    // connections when `context` is destroyed.
    for (auto signal : {&ReferralController::busyChanged, &ReferralController::availableChanged,
                        &ReferralController::signedInChanged, &ReferralController::canSignInChanged,
                        &ReferralController::errorChanged, &ReferralController::awaitingConfirmationChanged,
                        &ReferralController::canSubmitChanged, &ReferralController::snapshotChanged,
                        &ReferralController::quizChanged})
        QObject::connect(controller, signal, context, changed);
}
