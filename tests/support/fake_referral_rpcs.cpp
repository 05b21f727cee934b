/*
 * Plays the referral RPC against in-memory accounts. answer() takes a call in a fixed order:
 * record it, run onCall, use up a queued reply if there is one, reject a request without a string
 * action, then let modelAnswer() work on the caller's account and hand the result to edit. An
 * invitation goes from one account's slot through accept() to another's received claim, which
 * opens the quiz: quiz_start stores an attempt, quiz_submit grades and removes it. callAs() and
 * inviteAs() enter the same path over HTTP, so their calls are recorded and can use up queued
 * replies.
 */
#include "support/fake_referral_rpcs.h"

#include "support/test_util.h"
#include "utils/clock.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

// An absent value becomes an explicit JSON null, so the key stays in the answer.
Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

} // namespace

// The handler captures this, so the object must stay alive and in place while the server can still
// call it.
FakeReferralRpcs::FakeReferralRpcs(FakeGameServer &server, std::shared_ptr<Clock> clock)
    : m_server(server), m_clock(std::move(clock))
{
    server.setRpc(QString::fromLatin1(kId), [this](const FakeGameServer::RpcCall &call) { return answer(call); });
}

// `correct` is a zero-based index into the options. quiz_submit grades exactly five entries by
// position, so the list has to keep that length.
QList<FakeReferralRpcs::IssuedQuestion> FakeReferralRpcs::standardQuestions()
{
    return {
        {11, QStringLiteral("Which of these is a legume?"), {"Lentils", "Rice", "Oats", "Barley"}, 0, "mcq"},
        {12, QStringLiteral("Tofu is made from soy beans."), {"True", "False"}, 0, "binary"},
        {13, QStringLiteral("Which seed is richest in omega-3?"), {"Sunflower", "Flax", "Pumpkin"}, 1, "mcq"},
        {14, QStringLiteral("Aquafaba is the liquid of cooked…"), {"Chickpeas", "Rice"}, 0, "mcq"},
        {15, QStringLiteral("Nutritional yeast tastes…"), {"Sweet", "Sour", "Cheesy", "Bitter"}, 2, "mcq"},
    };
}

Json FakeReferralRpcs::envelope(bool ok, bool available)
{
    return Json{{"contract_version", 1}, {"app_id", "tamsel"}, {"policy_version", 1},
                {"available", available},  {"ok", ok}};
}

Json FakeReferralRpcs::refusal(const QString &cause, bool available)
{
    Json out = envelope(false, available);
    out["cause"] = cause.toStdString();
    return out;
}

Json FakeReferralRpcs::stateObject(const Account &account)
{
    Json list = Json::array();
    for (size_t i = 0; i < account.slotStates.size(); ++i) {
        const Slot &slot = account.slotStates[i];
        // Slots count from 1 on the wire and from 0 in the array.
        list.push_back(Json{{"slot", int(i) + 1},
                            {"generation", slot.generation},
                            {"milestone", text(slot.milestone)},
                            {"invitation_id", optionalText(slot.invitationId)},
                            {"expires_on", optionalText(slot.expiresOn)},
                            {"activity", optionalText(slot.activity)}});
    }
    Json state{{"recipient_eligibility", account.recipientEligible ? "new_account" : "ineligible"},
               {"activity_opt_in", account.activityOptIn},
               {"slots", std::move(list)}};
    if (const auto &received = account.received) {
        state["received"] = Json{{"milestone", text(received->milestone)},
                                 {"quiz_completed", received->quizCompleted},
                                 {"waiting_for_return", received->waitingForReturn}};
    } else {
        state["received"] = nullptr;
    }
    return state;
}

// A payload that doesn't parse stays in the list as a discarded value, so indexes match payloads()
// and callers().
QList<Json> FakeReferralRpcs::requests() const
{
    QList<Json> out;
    for (const QString &payload : m_payloads)
        out.append(Json::parse(payload.toStdString(), nullptr, false));
    return out;
}

QStringList FakeReferralRpcs::actions() const
{
    QStringList out;
    for (const Json &request : requests())
        out.append(request.is_object() ? QString::fromStdString(request.value("action", std::string())) : QString());
    return out;
}

// The SHA-256 hex of a counter and a fixed word, first "1invitation": 64 characters, repeatable
// from run to run. Attempt ids and inviteAs() keys draw on the same counter, so a code depends on
// what was issued before it.
QString FakeReferralRpcs::nextCode()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(++m_counter) + "invitation", QCryptographicHash::Sha256).toHex());
}

Json FakeReferralRpcs::callAs(const QString &userId, const Json &request)
{
    FakeGameServer::MintOptions session;
    session.userId = userId;
    const QString token = m_server.mint(session).token;
    QNetworkRequest http(QUrl(m_server.endpoint() + QStringLiteral("/v2/rpc/") + QLatin1String(kId)));
    http.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkAccessManager network;
    // Nakama takes the payload as a JSON string.
    QNetworkReply *reply = network.post(http, QByteArray::fromStdString(Json(request.dump()).dump()));
    const bool done = spinUntil([reply] { return reply->isFinished(); });
    // If the wait fails, the empty body doesn't parse and the caller gets null.
    const QByteArray body = done ? reply->readAll() : QByteArray();
    delete reply;
    const Json answer = Json::parse(body.toStdString(), nullptr, false);
    if (!answer.is_object() || !answer.contains("payload") || !answer["payload"].is_string())
        return nullptr;
    return Json::parse(answer["payload"].get<std::string>(), nullptr, false);
}

QString FakeReferralRpcs::inviteAs(const QString &userId)
{
    // Reads the slot's current generation first, since invite refuses a stale one. A refused
    // invite gives an empty string.
    const Json state = callAs(userId, Json{{"action", "state"}});
    if (!state.is_object() || !state.contains("state"))
        return {};
    const Json answer = callAs(userId, Json{{"action", "invite"},
                                            {"slot", 1},
                                            {"expected_generation", state["state"]["slots"][0]["generation"]},
                                            {"idempotency_key", nextCode().left(32).toStdString()}});
    return answer.is_object() && answer.contains("invitation_id") && answer["invitation_id"].is_string()
        ? QString::fromStdString(answer["invitation_id"].get<std::string>())
        : QString();
}

// Leaves out the correct indexes; grading takes them from the stored attempt.
Json FakeReferralRpcs::attemptAnswer(const Attempt &attempt)
{
    Json questions = Json::array();
    for (const IssuedQuestion &question : attempt.questions) {
        Json options = Json::array();
        for (const QString &option : question.options)
            options.push_back(text(option));
        questions.push_back(Json{{"question_id", question.id},
                                 {"question", text(question.text)},
                                 {"type", text(question.type)},
                                 {"options", std::move(options)}});
    }
    Json out = envelope(true);
    out["attempt_id"] = text(attempt.id);
    out["expires_at"] = text(attempt.expiresAt.toUTC().toString(Qt::ISODateWithMs));
    out["questions"] = std::move(questions);
    return out;
}

FakeGameServer::RpcReply FakeReferralRpcs::answer(const FakeGameServer::RpcCall &call)
{
    // Recorded before any check, so malformed calls and those met by a queued reply count too, and
    // both lists stay the same length.
    m_payloads.append(call.payload);
    m_callers.append(call.userId);
    const Json request = Json::parse(call.payload.toStdString(), nullptr, false);
    if (onCall)
        onCall(request);
    // Checked after onCall, so that hook can still queue the reply to this very call. A queued
    // reply skips the model and edit, and leaves the accounts as they were.
    if (!m_queued.empty()) {
        RpcReply reply = std::move(m_queued.front());
        m_queued.pop_front();
        return reply;
    }
    if (!request.is_object() || !request.contains("action") || !request["action"].is_string())
        return RpcReply::error(3, QStringLiteral("invalid referral request"));
    Json out = modelAnswer(call.userId, request);
    if (edit)
        edit(out, request);
    return RpcReply::ok(QString::fromStdString(out.dump()));
}

Json FakeReferralRpcs::accept(const QString &caller, const QString &code)
{
    Account &me = account(caller);
    // The caller's own slots come first, so its own code is refused as self_referral even when the
    // account is no longer eligible.
    for (const Slot &slot : me.slotStates) {
        if (slot.invitationId == code)
            return refusal(QStringLiteral("self_referral"));
    }
    if (!me.recipientEligible)
        return refusal(QStringLiteral("recipient_ineligible"));
    // An open invitation of another account: issued, not yet taken, not past its last day.
    Slot *invitation = nullptr;
    // ISO dates have a fixed width, so comparing them as text orders them by time. The last day is
    // included: with "2030-03-31" the code works through that UTC day and fails from "2030-04-01".
    // A slot without a date doesn't expire.
    for (auto &[owner, other] : m_accounts) {
        for (Slot &slot : other.slotStates) {
            if (owner != caller && slot.invitationId == code && slot.milestone == QLatin1String("invited")
                && (!slot.expiresOn || *slot.expiresOn >= m_clock->nowUtc().date().toString(Qt::ISODate)))
                invitation = &slot;
        }
    }
    if (!invitation)
        return refusal(QStringLiteral("invitation_unavailable"));
    // The new generation makes the inviter's last known one stale: an invite from 0 gives 1, this
    // acceptance gives 2, and a revoke that expects 1 is refused. Clearing the code stops a second
    // account from taking it.
    ++invitation->generation;
    invitation->milestone = QStringLiteral("joined");
    invitation->invitationId.reset();
    invitation->expiresOn.reset();
    me.recipientEligible = false;
    me.received = Received{};
    Json out = envelope(true);
    out["milestone"] = "joined";
    return out;
}

// Relies on answer() having checked that the action is a string. `attempt` refers into the
// account, so resetting it changes the stored state.
Json FakeReferralRpcs::modelAnswer(const QString &caller, const Json &request)
{
    if (!available)
        return refusal(QStringLiteral("activation_disabled"), false);
    Account &me = account(caller);
    std::optional<Attempt> &attempt = me.attempt;
    const std::string action = request["action"].get<std::string>();
    if (action == "state") {
        // Expiry includes the exact moment: with 900 seconds, an attempt begun at 12:00:00 is over
        // at 12:15:00. Once dropped here, a later quiz_submit gets attempt_unavailable, not
        // attempt_expired.
        if (attempt && m_clock->nowUtc() >= attempt->expiresAt)
            attempt.reset();
        Json out = envelope(true);
        out["state"] = stateObject(me);
        return out;
    }
    if (action == "invite" || action == "revoke") {
        const int number = request.value("slot", 0);
        if (number < 1 || number > 3)
            return refusal(QStringLiteral("invalid_slot"));
        Slot &slot = me.slotStates[size_t(number - 1)];
        // Without an expected generation the default of -1 is compared, which matches no count
        // that started at 0.
        if (request.value("expected_generation", qint64(-1)) != slot.generation)
            return refusal(QStringLiteral("stale_generation"));
        if (slot.milestone == QLatin1String("qualified"))
            return refusal(QStringLiteral("qualified_slot_retained"));
        ++slot.generation;
        Json out = envelope(true);
        out["slot"] = number;
        out["generation"] = slot.generation;
        if (action == "invite") {
            slot.milestone = QStringLiteral("invited");
            slot.invitationId = nextCode();
            // An invite on 1 March carries 31 March, and accept() still takes it on that day.
            slot.expiresOn = m_clock->nowUtc().date().addDays(30).toString(Qt::ISODate);
            out["invitation_id"] = text(*slot.invitationId);
        } else {
            // Keeps only the raised generation. The milestone returns to "empty", and the code,
            // expiry and activity are cleared.
            slot = Slot{slot.generation};
            out["invitation_id"] = nullptr;
        }
        return out;
    }
    if (action == "consent") {
        me.activityOptIn = request.value("activity_opt_in", false);
        Json out = envelope(true);
        out["activity_opt_in"] = me.activityOptIn;
        return out;
    }
    if (action == "accept")
        return accept(caller, QString::fromStdString(request.value("invitation_id", std::string())));
    if (action == "quiz_start") {
        if (!me.received || me.received->milestone != QLatin1String("joined"))
            return refusal(QStringLiteral("active_claim_required"));
        if (me.received->quizCompleted)
            return refusal(QStringLiteral("quiz_already_completed"));
        if (attempt && m_clock->nowUtc() >= attempt->expiresAt)
            attempt.reset();
        // A running attempt is handed out again with its id and expiry unchanged, so a repeated
        // quiz_start doesn't extend the time.
        if (!attempt)
            attempt = Attempt{nextCode(), m_clock->nowUtc().addSecs(attemptLifetimeSeconds), standardQuestions()};
        return attemptAnswer(*attempt);
    }
    if (action == "quiz_submit") {
        const QString id = QString::fromStdString(request.value("attempt_id", std::string()));
        // A wrong id leaves the running attempt in place.
        if (!attempt || attempt->id != id)
            return refusal(QStringLiteral("attempt_unavailable"));
        if (m_clock->nowUtc() >= attempt->expiresAt) {
            attempt.reset();
            return refusal(QStringLiteral("attempt_expired"));
        }
        const Json choices = request.value("choices", Json::array());
        // This refusal comes before the reset below, so the caller can submit the same attempt
        // again.
        if (!choices.is_array() || choices.size() != 5)
            return refusal(QStringLiteral("invalid_choices"));
        int correct = 0;
        // A choice that is not an integer counts as wrong instead of failing the request. The
        // correct indexes are 0, 0, 1, 0, 2, so choices 0, 1, 1, null, 2 score 3.
        for (int i = 0; i < 5; ++i) {
            if (choices[size_t(i)].is_number_integer() && choices[size_t(i)].get<int>() == attempt->questions[i].correct)
                ++correct;
        }
        // An attempt is graded once. quizCompleted then makes quiz_start refuse a new one.
        attempt.reset();
        me.received->quizCompleted = true;
        me.received->waitingForReturn = true;
        Json out = envelope(true);
        out["completed"] = true;
        out["attempt_id"] = text(id);
        out["correct_count"] = correct;
        return out;
    }
    return refusal(QStringLiteral("unknown_action"));
}
