/*
 * Judges the server's answers to referral requests and turns its refusal causes into user texts.
 * An answer is meant to pass two separate checks: the envelope check covers the fields common to
 * all answers, and the confirmation check compares the action's own fields with the request that
 * was sent. The second does not look at "ok" or "available", so it cannot replace the first. The
 * small lookups report a missing or mistyped field as null, false or a fallback value, which lets
 * the checks end in their own fixed texts. Nothing is remembered between calls except the constant
 * table of texts.
 */
#include "services/referrals/referral_protocol.h"

#include "models/referral/referral_records.h"
#include "utils/random_source.h"

#include <QHash>

namespace {

// Because this never returns, code after a failed check may dereference the pointers that the
// check tested.
[[noreturn]] void refuse(const char *text)
{
    throw JsonFormatError(std::string(text));
}

// The pointer borrows from `object` and is valid only while that lives unchanged. Null means the
// key is absent; a key holding JSON null gives a non-null pointer.
const Json *find(const Json &object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A missing value or one of another type counts as unequal, so a version sent as the text "1" does
// not match 1.
bool isIntegerEqual(const Json *value, qint64 expected)
{
    return value && json_util::isInteger(*value) && value->get<qint64>() == expected;
}

bool isText(const Json *value, std::string_view expected)
{
    return value && value->is_string() && value->get_ref<const std::string &>() == expected;
}

std::string requestText(const OrderedJson &request, std::string_view key)
{
    const auto it = request.find(key);
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing or non-integer field reads as -1 instead of throwing.
qint64 requestInteger(const OrderedJson &request, std::string_view key)
{
    const auto it = request.find(key);
    return it != request.end() && json_util::isInteger(*it) ? it->get<qint64>() : -1;
}

} // namespace

QString referralFailure(const QString &cause)
{
    static const QString slotChanged = QStringLiteral("The slot changed. Refresh and review it before trying again.");
    static const QString attemptGone
        = QStringLiteral("This quiz expired or its invitation is no longer active. Refresh to check its status.");
    // Built on the first call and kept for the life of the process. Causes match exactly,
    // including case, so a cause spelled differently ends at the fallback text.
    static const QHash<QString, QString> texts{
        {QStringLiteral("activation_disabled"), QStringLiteral("Referrals are not available in this deployment.")},
        {QStringLiteral("verified_account_required"),
         QStringLiteral("Sign in to your Tamsel account to use referrals.")},
        {QStringLiteral("recipient_ineligible"),
         QStringLiteral("This account is not eligible for a new referral. It may predate the invitation or already "
                        "have accepted one.")},
        {QStringLiteral("self_referral"), QStringLiteral("You cannot accept your own invitation.")},
        {QStringLiteral("invitation_unavailable"),
         QStringLiteral("This invitation has expired, was replaced or was revoked.")},
        {QStringLiteral("stale_generation"), slotChanged},
        {QStringLiteral("idempotency_conflict"), slotChanged},
        {QStringLiteral("qualified_slot_retained"),
         QStringLiteral("This slot already has a qualified referral and remains used.")},
        {QStringLiteral("active_claim_required"),
         QStringLiteral("An active, accepted invitation is required for this quiz.")},
        {QStringLiteral("attempt_expired"), attemptGone},
        {QStringLiteral("attempt_unavailable"), attemptGone},
        {QStringLiteral("attempt_limit"),
         QStringLiteral("The daily quiz attempt limit was reached. Try again on another UTC day.")},
        {QStringLiteral("questions_unavailable"),
         QStringLiteral("The server could not provide a complete quiz. Try again later.")},
        {QStringLiteral("answer_conflict"),
         QStringLiteral("This attempt already has different recorded answers. Refresh its status.")},
        {QStringLiteral("quiz_already_completed"),
         QStringLiteral("Your quiz is already recorded. Return on a later UTC day before the invitation expires.")},
        {QStringLiteral("attempt_in_progress"),
         QStringLiteral("A quiz is already in progress. Retry to resume the server attempt.")},
    };
    return texts.value(cause, QStringLiteral("The server could not complete this referral action. Refresh its "
                                             "status and try again."));
}

void checkReferralEnvelope(const Json &answer)
{
    constexpr const char *authority = "Invalid referral authority.";
    // The object test stands first and `||` stops at the first failure, so the fields are looked
    // up only in an object.
    if (!answer.is_object() || !isIntegerEqual(find(answer, "contract_version"), 1)
        || !isText(find(answer, "app_id"), "tamsel") || !isIntegerEqual(find(answer, "policy_version"), 1))
        refuse(authority);
    const Json *available = find(answer, "available");
    const Json *ok = find(answer, "ok");
    // Both types are settled here because `get<bool>` on another type would throw its own error
    // instead of the fixed text.
    if (!available || !available->is_boolean() || !ok || !ok->is_boolean())
        refuse(authority);
    // Only ok=true with available=false is refused. An answer with ok=false passes whatever
    // "available" says, so the caller still has to handle it as a refusal.
    if (ok->get<bool>() && !available->get<bool>())
        refuse(authority);
}

void checkReferralConfirmation(const OrderedJson &request, const Json &answer)
{
    // The action comes from the request, never from the answer, so an answer cannot choose which
    // check it gets.
    const std::string action = requestText(request, "action");
    if (action == "quiz_submit") {
        const Json *completed = find(answer, "completed");
        const Json *count = find(answer, "correct_count");
        // The attempt must be the one submitted, and the count must fit five questions: 0 and 5
        // pass, -1 and 6 are refused. The null and type tests precede each `get`.
        if (!completed || !completed->is_boolean() || !completed->get<bool>()
            || !isText(find(answer, "attempt_id"), requestText(request, "attempt_id")) || !count
            || !json_util::isInteger(*count) || count->get<qint64>() < 0 || count->get<qint64>() > 5)
            refuse("Invalid quiz confirmation.");
    } else if (action == "accept") {
        if (!isText(find(answer, "milestone"), "joined"))
            refuse("Invalid invitation confirmation.");
    } else if (action == "invite" || action == "revoke") {
        const Json *generation = find(answer, "generation");
        const Json *invitation = find(answer, "invitation_id");
        // Ties the answer to the slot that was asked for: a request for slot 2 answered with slot
        // 1 is refused.
        const bool slotMatches = isIntegerEqual(find(answer, "slot"), requestInteger(request, "slot"));
        // Only the lower bound is checked; the number is not compared with anything in the
        // request.
        const bool generationOk = generation && json_util::isInteger(*generation) && generation->get<qint64>() >= 1;
        // The two actions expect opposite outcomes. After an invite the slot must hold a
        // well-formed invitation reference; after a revoke the field must be absent or null.
        const bool invitationOk = action == "invite" ? invitation && referralReference(*invitation)
                                                     : !invitation || invitation->is_null();
        if (!slotMatches || !generationOk || !invitationOk)
            refuse("Invalid slot confirmation.");
    } else if (action == "consent") {
        const Json *optIn = find(answer, "activity_opt_in");
        const auto asked = request.find("activity_opt_in");
        // Opting out is confirmed just like opting in: the answer must repeat the requested bool,
        // so false confirms false. A request without a bool here cannot be confirmed at all.
        if (!optIn || !optIn->is_boolean() || asked == request.end() || !asked->is_boolean()
            || optIn->get<bool>() != asked->get<bool>())
            refuse("Invalid consent confirmation.");
    }
}

// Each call draws a new key, so sending a change again means reusing the stored request, not
// calling this a second time.
QString referralIdempotencyKey(RandomSource &random)
{
    static const char digits[] = "0123456789abcdef";
    QString key;
    key.reserve(32);
    // Each digit carries 4 bits, so 32 draws give 128 bits if the source is uniform.
    for (int i = 0; i < 32; ++i)
        key.append(QLatin1Char(digits[random.nextInt(16)]));
    return key;
}
