#pragma once

// What every part of the referrals page shares: when the page takes no
// action, running one of the controller's steps without waiting for it, and
// hearing every change of the controller.

#include <QCoro/QCoroTask>

#include <functional>

class QObject;
class ReferralController;

// True while nothing may be started: no programme here, a request running,
// an error shown or a change the server has not confirmed.
bool referralsLocked(const ReferralController *controller);

// Starts `step` on `controller` without waiting; a failure prints one debug
// line naming `what`. Nothing happens without a controller.
void runOnReferrals(ReferralController *controller, const char *what,
                    std::function<QCoro::Task<>(ReferralController &)> step);

// Calls `changed` in `context` whenever anything the page shows of the
// controller may have changed.
void onReferralChanges(ReferralController *controller, QObject *context, std::function<void()> changed);
