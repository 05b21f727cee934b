/*
 * Table-driven checks of the referral protocol's free functions, covering the envelope and
 * confirmation checks, the failure texts and the idempotency key. The two JSON checks report by
 * throwing, so outcome() turns a call into a string, "ok" or the exception's text, and the rows
 * compare that string. Answers start from the valid envelope(), which a row then edits or extends,
 * so a refusal can be put down to the row's own change. Tests share constants and helpers but no
 * mutable state, and each row builds its own answer.
 */
#include "services/referrals/referral_protocol.h"

#include "utils/random_source.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

// 64 lowercase hex digits, used both as an invitation_id and as an attempt_id. The quiz_submit
// request below spells out the same value as a literal, so the two must change together or the
// accepted submit rows would no longer match their request.
const std::string kCode = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Only JsonFormatError becomes text. Another exception type passes through and fails the test
// instead of looking like a refusal. Returning std::string copies what() before the exception
// object is gone.
template<typename Check>
std::string outcome(Check check)
{
    try {
        check();
    } catch (const JsonFormatError &e) {
        return e.what();
    }
    return "ok";
}

// Returned by value, so an edit made for one row can't leak into the next.
Json envelope()
{
    return Json{{"contract_version", 1}, {"app_id", "tamsel"}, {"policy_version", 1}, {"available", true},
                {"ok", true}};
}

OrderedJson request(const char *text)
{
    return OrderedJson::parse(text);
}

} // namespace

TEST(ReferralEnvelope, AcceptsOnlyThisContractAndAuthority)
{
    using Edit = std::function<void(Json &)>;
    // An edit changes the valid envelope in place. The 1.0 row needs a check of the JSON type as
    // well as the value, because the library compares numbers across types and 1.0 == 1 holds. The
    // availability rows belong together: available = false passes with ok = false but is refused
    // with ok = true.
    const struct {
        const char *name;
        Edit edit;
        bool accepted;
    } cases[] = {
        {"as sent", [](Json &) {}, true},
        {"extra keys are ignored", [](Json &v) { v["server_time"] = "now"; }, true},
        {"a refusal of an unavailable programme", [](Json &v) { v["ok"] = false; v["available"] = false; }, true},
        {"confirmed but unavailable", [](Json &v) { v["available"] = false; }, false},
        {"contract 2", [](Json &v) { v["contract_version"] = 2; }, false},
        {"contract written 1.0", [](Json &v) { v["contract_version"] = 1.0; }, false},
        {"contract as text", [](Json &v) { v["contract_version"] = "1"; }, false},
        {"no contract", [](Json &v) { v.erase("contract_version"); }, false},
        {"other app", [](Json &v) { v["app_id"] = "tamsel-web"; }, false},
        {"policy 2", [](Json &v) { v["policy_version"] = 2; }, false},
        {"policy missing", [](Json &v) { v.erase("policy_version"); }, false},
        {"available as text", [](Json &v) { v["available"] = "true"; }, false},
        {"ok as number", [](Json &v) { v["ok"] = 1; }, false},
        {"ok missing", [](Json &v) { v.erase("ok"); }, false},
        {"not an object", [](Json &v) { v = Json::array(); }, false},
    };
    for (const auto &c : cases) {
        Json answer = envelope();
        c.edit(answer);
        // Refusals share one text, so the message can't tell which member was at fault; the row
        // name in the output does. The left side is a std::string, so this compares characters and
        // not pointers.
        EXPECT_EQ(outcome([&] { checkReferralEnvelope(answer); }), c.accepted ? "ok" : "Invalid referral authority.")
            << c.name;
    }
}

TEST(ReferralConfirmation, EachChangeMustConfirmExactlyItsRequest)
{
    // Invite and revoke name the same slot and expected generation, so their rows differ by action
    // alone: an invite must come back with a well-formed invitation_id, a revoke with none or
    // null.
    const OrderedJson invite = request(R"({"action":"invite","slot":2,"expected_generation":4,"idempotency_key":"k"})");
    const OrderedJson revoke = request(R"({"action":"revoke","slot":2,"expected_generation":4,"idempotency_key":"k"})");
    // Five choices are sent. The rows accept a correct_count of 0 and of 5, and refuse -1, 6 and
    // the real number 3.0.
    const OrderedJson submit = request(
        R"({"action":"quiz_submit","attempt_id":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","choices":[0,1,0,0,2]})");
    const OrderedJson accept = request(R"({"action":"accept","invitation_id":"x","idempotency_key":"k"})");
    const OrderedJson consent = request(R"({"action":"consent","activity_opt_in":true,"idempotency_key":"k"})");
    const std::string slotText = "Invalid slot confirmation.";
    const std::string quizText = "Invalid quiz confirmation.";
    // The request member is a reference, so the requests above must outlive the table. An answer
    // holds just the members added to the envelope. The row without any spells out Json::object()
    // because a bare {} would make a null value, which update() rejects with an exception that
    // outcome() doesn't catch.
    const struct {
        const char *name;
        const OrderedJson &request;
        Json answer;
        std::string text;
    } cases[] = {
        {"invite", invite, {{"slot", 2}, {"generation", 5}, {"invitation_id", kCode}}, "ok"},
        {"invite, other slot", invite, {{"slot", 1}, {"generation", 5}, {"invitation_id", kCode}}, slotText},
        {"invite, slot as text", invite, {{"slot", "2"}, {"generation", 5}, {"invitation_id", kCode}}, slotText},
        {"invite, slot real", invite, {{"slot", 2.0}, {"generation", 5}, {"invitation_id", kCode}}, slotText},
        {"invite, generation 0", invite, {{"slot", 2}, {"generation", 0}, {"invitation_id", kCode}}, slotText},
        {"invite, no code", invite, {{"slot", 2}, {"generation", 5}}, slotText},
        {"invite, bad code", invite, {{"slot", 2}, {"generation", 5}, {"invitation_id", "abc"}}, slotText},
        {"revoke", revoke, {{"slot", 2}, {"generation", 5}}, "ok"},
        {"revoke, code null", revoke, {{"slot", 2}, {"generation", 5}, {"invitation_id", nullptr}}, "ok"},
        {"revoke, code kept", revoke, {{"slot", 2}, {"generation", 5}, {"invitation_id", kCode}}, slotText},
        {"revoke, generation -1", revoke, {{"slot", 2}, {"generation", -1}}, slotText},
        {"submit", submit, {{"completed", true}, {"attempt_id", kCode}, {"correct_count", 5}}, "ok"},
        {"submit, 0 correct", submit, {{"completed", true}, {"attempt_id", kCode}, {"correct_count", 0}}, "ok"},
        {"submit, 6 correct", submit, {{"completed", true}, {"attempt_id", kCode}, {"correct_count", 6}}, quizText},
        {"submit, -1 correct", submit, {{"completed", true}, {"attempt_id", kCode}, {"correct_count", -1}}, quizText},
        {"submit, real count", submit, {{"completed", true}, {"attempt_id", kCode}, {"correct_count", 3.0}}, quizText},
        {"submit, not completed", submit, {{"completed", false}, {"attempt_id", kCode}, {"correct_count", 3}},
         quizText},
        {"submit, completed 1", submit, {{"completed", 1}, {"attempt_id", kCode}, {"correct_count", 3}}, quizText},
        {"submit, other attempt", submit,
         {{"completed", true}, {"attempt_id", std::string(64, 'a')}, {"correct_count", 3}}, quizText},
        {"accept", accept, {{"milestone", "joined"}}, "ok"},
        {"accept, qualified", accept, {{"milestone", "qualified"}}, "Invalid invitation confirmation."},
        {"accept, nothing", accept, Json::object(), "Invalid invitation confirmation."},
        {"consent", consent, {{"activity_opt_in", true}}, "ok"},
        {"consent, the other value", consent, {{"activity_opt_in", false}}, "Invalid consent confirmation."},
        {"consent, as number", consent, {{"activity_opt_in", 1}}, "Invalid consent confirmation."},
    };
    for (const auto &c : cases) {
        Json answer = envelope();
        // Merges the row's members over the valid envelope. No row reuses an envelope key, so the
        // contract, app, policy and ok members stay valid and the verdict depends on the
        // confirmation members.
        answer.update(c.answer);
        EXPECT_EQ(outcome([&] { checkReferralConfirmation(c.request, answer); }), c.text) << c.name;
    }
}

TEST(ReferralFailure, EveryCauseHasItsText)
{
    // Texts used by more than one row are named once: two causes map to the changed slot and two
    // to the lost attempt.
    const QString slotChanged = QStringLiteral("The slot changed. Refresh and review it before trying again.");
    const QString attemptGone
        = QStringLiteral("This quiz expired or its invitation is no longer active. Refresh to check its status.");
    // Expected for a cause without a text of its own. The last three rows show that the lookup is
    // exact: a different letter case or an empty cause ends up here too.
    const QString fallback
        = QStringLiteral("The server could not complete this referral action. Refresh its status and try again.");
    const struct {
        const char *cause;
        QString text;
    } cases[] = {
        {"activation_disabled", QStringLiteral("Referrals are not available in this deployment.")},
        {"verified_account_required", QStringLiteral("Sign in to your Tamsel account to use referrals.")},
        {"recipient_ineligible", QStringLiteral("This account is not eligible for a new referral. It may predate the "
                                                "invitation or already have accepted one.")},
        {"self_referral", QStringLiteral("You cannot accept your own invitation.")},
        {"invitation_unavailable", QStringLiteral("This invitation has expired, was replaced or was revoked.")},
        {"stale_generation", slotChanged},
        {"idempotency_conflict", slotChanged},
        {"qualified_slot_retained", QStringLiteral("This slot already has a qualified referral and remains used.")},
        {"active_claim_required", QStringLiteral("An active, accepted invitation is required for this quiz.")},
        {"attempt_expired", attemptGone},
        {"attempt_unavailable", attemptGone},
        {"attempt_limit", QStringLiteral("The daily quiz attempt limit was reached. Try again on another UTC day.")},
        {"questions_unavailable", QStringLiteral("The server could not provide a complete quiz. Try again later.")},
        {"answer_conflict", QStringLiteral("This attempt already has different recorded answers. Refresh its status.")},
        {"quiz_already_completed",
         QStringLiteral("Your quiz is already recorded. Return on a later UTC day before the invitation expires.")},
        {"attempt_in_progress", QStringLiteral("A quiz is already in progress. Retry to resume the server attempt.")},
        {"unavailable", fallback},
        {"Activation_Disabled", fallback},
        {"", fallback},
    };
    // The cause doubles as the row's label in a failure message, so the last row, with its empty
    // cause, shows no label.
    for (const auto &c : cases)
        EXPECT_EQ(referralFailure(QString::fromLatin1(c.cause)), c.text) << c.cause;
}

TEST(ReferralIdempotencyKey, Is32LowerHexDigitsAndNewEachTime)
{
    // The counts at the end are exact, so the draw uses a fixed seed.
    SeededRandom random(7);
    // \A and \z tie the match to the whole string. With $ in place of \z, a key followed by a
    // newline would still match.
    static const QRegularExpression shape(QStringLiteral(R"(\A[0-9a-f]{32}\z)"));
    QSet<QString> keys;
    QSet<QChar> digits;
    for (int i = 0; i < 50; ++i) {
        const QString key = referralIdempotencyKey(random);
        EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        keys.insert(key);
        for (QChar c : key)
            digits.insert(c);
    }
    // A set drops duplicates, so 50 entries after 50 draws means that no key came twice.
    EXPECT_EQ(keys.size(), 50);
    // 50 keys of 32 digits give 1600 draws, ample for each of the 16 digits to turn up. As the
    // shape check admits no other characters, 16 is also the largest size possible.
    EXPECT_EQ(digits.size(), 16) << "every digit is drawn";
}
