#pragma once

#include "support/fake_game_server.h"

#include "utils/json_util.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Clock;

// The game server's account RPCs, kept as a small model of accounts:
// "app_platform_account" (guest for sessions made by device, "oidc" for the
// rest, unless told otherwise), "app_platform_prepare_guest_claim" (a claim
// token for the calling guest, 600 seconds), "app_platform_claim_guest"
// (moves the guest's progress to the calling account, once per idempotency
// key), "app_platform_build_info" and "app_platform_complete_deletion" (a
// request confirmed on the deletion page removes the player). Refusals carry
// a JSON message with the cause, as the server's runtime sends them.
class FakeAccountRpcs {
public:
    using RpcReply = FakeGameServer::RpcReply;

    static inline const QString kAccount = QStringLiteral("app_platform_account");
    static inline const QString kPrepare = QStringLiteral("app_platform_prepare_guest_claim");
    static inline const QString kClaim = QStringLiteral("app_platform_claim_guest");
    static inline const QString kBuildInfo = QStringLiteral("app_platform_build_info");
    static inline const QString kCompleteDeletion = QStringLiteral("app_platform_complete_deletion");

    FakeAccountRpcs(FakeGameServer &server, std::shared_ptr<Clock> clock);

    // A refusal as the runtime sends it: the message is {"cause": cause}.
    static RpcReply refusal(int code, const QString &cause);

    // Answers the next call of an id instead of the model.
    void queueReply(const QString &id, RpcReply reply) { m_queued[id].push_back(std::move(reply)); }
    // Sees each call first; an answer it gives is sent instead of the model's.
    std::function<std::optional<RpcReply>(const FakeGameServer::RpcCall &)> intercept;
    // Overrides the kind the model reports for a user ("guest" or "oidc").
    void setKind(const QString &userId, const QString &kind) { m_kinds.insert(userId, kind); }

    // Progress the server keeps per player; the claim moves it.
    QHash<QString, Json> progress;
    // The deletion page confirmed this request for this player.
    void confirmDeletion(const QString &requestId, const QString &userId) { m_confirmed.insert(requestId, userId); }
    // The players removed by a completed deletion.
    QStringList deleted;
    Json buildInfo = Json::parse(R"({"capabilities":{"account_deletion":true}})");

    QList<Json> payloads(const QString &id) const { return m_payloads.value(id); }
    int calls(const QString &id) const { return int(m_payloads.value(id).size()); }
    QStringList log;
    // The users that made each call, in order.
    QHash<QString, QStringList> callers;

private:
    RpcReply answer(const FakeGameServer::RpcCall &call);
    RpcReply account(const FakeGameServer::RpcCall &call);
    RpcReply prepare(const FakeGameServer::RpcCall &call);
    RpcReply claim(const FakeGameServer::RpcCall &call, const Json &payload);
    RpcReply completeDeletion(const FakeGameServer::RpcCall &call, const Json &payload);
    QString kindOf(const FakeGameServer::RpcCall &call) const;

    FakeGameServer &m_server;
    std::shared_ptr<Clock> m_clock;
    QHash<QString, std::deque<RpcReply>> m_queued;
    QHash<QString, QList<Json>> m_payloads;
    QHash<QString, QString> m_kinds;
    QHash<QString, QString> m_claims;      // claim token -> guest user
    QHash<QString, Json> m_claimResults;   // idempotency key -> answer
    QHash<QString, QString> m_confirmed;   // deletion request -> user
    quint64 m_counter = 0;
};
