#pragma once

// The wire contract of the "tamsel_referrals" RPC: the answer envelope every
// answer must pass, the confirmation each change must carry, the server's
// refusal causes with their user texts, and the idempotency key. Failed
// checks throw JsonFormatError with a fixed diagnostic text.

#include "utils/app_error.h"
#include "utils/json_util.h"

#include <QString>

class RandomSource;

namespace referral_wire {
inline constexpr const char *kRpcId = "tamsel_referrals";
}

// A referral step that cannot run in the present state ("Sign in to use
// referrals.", "Retired referral account.").
class ReferralStateError : public AppError {
public:
    explicit ReferralStateError(const QString &message) : AppError(message) {}
};

// A malformed argument ("Invalid invitation code.").
class ReferralArgumentError : public AppError {
public:
    explicit ReferralArgumentError(const QString &message) : AppError(message) {}
};

// The user text of a refusal cause; an unknown cause gets the fallback text.
QString referralFailure(const QString &cause);

// Contract and policy version 1 for this app, "available" and "ok" as
// bools, and no confirmation from an unavailable programme. Otherwise
// throws "Invalid referral authority.".
void checkReferralEnvelope(const Json &answer);

// The confirmation `answer` of `request` for "quiz_submit", "accept",
// "invite", "revoke" and "consent"; other actions pass. Throws the action's
// fixed text when it does not confirm exactly that request.
void checkReferralConfirmation(const OrderedJson &request, const Json &answer);

// 32 lower-case hexadecimal digits, each drawn on its own.
QString referralIdempotencyKey(RandomSource &random);
