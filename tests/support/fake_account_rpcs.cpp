/*
 * Plays the server side of the account RPCs with state kept in hash tables. Each registered id
 * leads to answer(), which records the call and then takes the first reply on offer: from the
 * test's intercept, from the queue for that id, or from the model. The model's steps depend on
 * each other: prepare issues a token that claim uses up, and a deletion needs a request confirmed
 * beforehand.
 */
#include "support/fake_account_rpcs.h"

#include "utils/clock.h"

#include <QCryptographicHash>

#include <stdexcept>

namespace {

Json envelope()
{
    Json out = Json::object();
    out["contract_version"] = 1;
    out["app_id"] = "tamsel";
    return out;
}

FakeGameServer::RpcReply ok(const Json &answer)
{
    return FakeGameServer::RpcReply::ok(QString::fromStdString(answer.dump()));
}

} // namespace

FakeAccountRpcs::FakeAccountRpcs(FakeGameServer &server, std::shared_ptr<Clock> clock)
    : m_server(server), m_clock(std::move(clock))
{
    // Tests the member, because the parameter has been moved from by now. prepare() reads the
    // clock without checking it again.
    if (!m_clock)
        throw std::invalid_argument("FakeAccountRpcs needs the test's clock");
    // The handlers capture this, so the object must stay alive and in place for as long as the
    // server may call them.
    for (const QString &id : {kAccount, kPrepare, kClaim, kBuildInfo, kCompleteDeletion})
        server.setRpc(id, [this](const FakeGameServer::RpcCall &call) { return answer(call); });
}

FakeGameServer::RpcReply FakeAccountRpcs::refusal(int code, const QString &cause)
{
    Json message = Json::object();
    message["cause"] = cause.toStdString();
    return RpcReply::error(code, QString::fromStdString(message.dump()));
}

// A kind set by the test wins. Otherwise the session's "identity" variable decides, and any value
// but "guest", including a missing one, counts as "oidc".
QString FakeAccountRpcs::kindOf(const FakeGameServer::RpcCall &call) const
{
    if (const auto it = m_kinds.constFind(call.userId); it != m_kinds.constEnd())
        return *it;
    return call.vars.value(QStringLiteral("identity")) == QLatin1String("guest") ? QStringLiteral("guest")
                                                                                 : QStringLiteral("oidc");
}

FakeGameServer::RpcReply FakeAccountRpcs::answer(const FakeGameServer::RpcCall &call)
{
    // A payload that does not parse is recorded as JSON null. Recording comes before any reply is
    // chosen, so intercepted, queued and refused calls are counted too.
    const Json payload = json_util::tryParse(call.payload.toUtf8()).value_or(Json());
    m_payloads[call.id].append(payload);
    callers[call.id].append(call.userId);
    log.append(call.id);
    if (intercept) {
        if (auto reply = intercept(call))
            return *reply;
    }
    // Reached only when the intercept gave no answer, so an intercepted call leaves the queue
    // untouched. The reply is copied out before pop_front destroys it.
    if (auto it = m_queued.find(call.id); it != m_queued.end() && !it->empty()) {
        RpcReply reply = it->front();
        it->pop_front();
        return reply;
    }
    if (call.id == kAccount)
        return account(call);
    if (call.id == kPrepare)
        return prepare(call);
    if (call.id == kClaim)
        return claim(call, payload);
    if (call.id == kBuildInfo)
        return ok(buildInfo);
    return completeDeletion(call, payload);
}

FakeGameServer::RpcReply FakeAccountRpcs::account(const FakeGameServer::RpcCall &call)
{
    Json out = envelope();
    const QString kind = kindOf(call);
    out["account_kind"] = kind.toStdString();
    out["recoverable"] = kind == QLatin1String("oidc");
    return ok(out);
}

FakeGameServer::RpcReply FakeAccountRpcs::prepare(const FakeGameServer::RpcCall &call)
{
    if (kindOf(call) != QLatin1String("guest"))
        return refusal(9, QStringLiteral("claim_refused"));
    // The counter makes each token new: a user "u1" hashes "u11" on the first call and "u12" on
    // the second. Earlier tokens stay in the table.
    const QString token = QString::fromLatin1(
        QCryptographicHash::hash(call.userId.toUtf8() + QByteArray::number(++m_counter), QCryptographicHash::Sha256)
            .toHex());
    m_claims.insert(token, call.userId);
    Json out = envelope();
    out["claim_token"] = token.toStdString();
    out["expires_at"] = m_clock->nowUtc().addSecs(600).toString(Qt::ISODate).toStdString();
    return ok(out);
}

FakeGameServer::RpcReply FakeAccountRpcs::claim(const FakeGameServer::RpcCall &call, const Json &payload)
{
    // The key check has to come first, since looking up an absent key in a const Json is
    // undefined.
    if (!json_util::hasExactKeys(payload, {"claim_token", "idempotency_key"}) || !payload["claim_token"].is_string()
        || !payload["idempotency_key"].is_string())
        return refusal(3, QStringLiteral("malformed_request"));
    if (kindOf(call) != QLatin1String("oidc"))
        return refusal(9, QStringLiteral("claim_refused"));
    const QString key = QString::fromStdString(payload["idempotency_key"].get<std::string>());
    // Looked up before the token, because the first success used the token up and a retry would
    // otherwise be refused. The copy is marked as a duplicate while the stored answer keeps false.
    // Refusals are not stored, so their key can be tried again.
    if (const auto done = m_claimResults.constFind(key); done != m_claimResults.constEnd()) {
        Json again = *done;
        again["duplicate"] = true;
        return ok(again);
    }
    const QString token = QString::fromStdString(payload["claim_token"].get<std::string>());
    const auto guest = m_claims.constFind(token);
    if (guest == m_claims.constEnd())
        return refusal(9, QStringLiteral("claim_refused"));
    // Copied before the erase, which invalidates the iterator.
    const QString guestId = *guest;
    m_claims.erase(guest);
    // The guest's progress replaces whatever the account had and leaves the guest's entry. If the
    // guest has none, the account's own is kept.
    if (progress.contains(guestId))
        progress.insert(call.userId, progress.take(guestId));
    Json out = envelope();
    out["ok"] = true;
    out["merged"] = true;
    out["duplicate"] = false;
    out["merge_contract"] = "local_install_state_preserved_v1";
    out["merge_result_hash"] =
        QCryptographicHash::hash((guestId + call.userId).toUtf8(), QCryptographicHash::Sha256).toHex().toStdString();
    m_claimResults.insert(key, out);
    return ok(out);
}

FakeGameServer::RpcReply FakeAccountRpcs::completeDeletion(const FakeGameServer::RpcCall &call, const Json &payload)
{
    if (!json_util::hasExactKeys(payload, {"request"}) || !payload["request"].is_string())
        return refusal(3, QStringLiteral("malformed_request"));
    const QString request = QString::fromStdString(payload["request"].get<std::string>());
    const auto confirmed = m_confirmed.constFind(request);
    if (confirmed == m_confirmed.constEnd())
        return refusal(7, QStringLiteral("identity_rejected"));
    // The confirmation survives this refusal, so the player it belongs to can still complete the
    // deletion.
    if (*confirmed != call.userId)
        return refusal(7, QStringLiteral("identity_conflict"));
    // Each confirmation works once: a repeat of the same request gets identity_rejected. The
    // iterator is not valid after this line.
    m_confirmed.remove(request);
    m_server.removeUser(call.userId);
    deleted.append(call.userId);
    progress.remove(call.userId);
    Json out = Json::object();
    out["deleted"] = true;
    return ok(out);
}
