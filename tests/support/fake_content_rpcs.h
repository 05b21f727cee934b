#pragma once

#include "support/fake_game_server.h"

#include "utils/json_util.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// The game server's content and daily RPCs, answering from a script. Each id
// answers the next queued reply, else its standing reply, else "{}". Every
// payload is recorded, decoded.
class LearningReleaseFixture;

class FakeContentRpcs {
public:
    using RpcReply = FakeGameServer::RpcReply;

    static const QStringList &ids();

    explicit FakeContentRpcs(FakeGameServer &server);

    // The standing answer of an id.
    void setAnswer(const QString &id, const Json &answer);
    void setReply(const QString &id, RpcReply reply);
    // Answers the next call of an id, before the standing answer.
    void queueReply(const QString &id, RpcReply reply);

    // Publishes a question release: an active manifest naming the version
    // and the canonical digest of `bundle`, and the bundle RPC serving it.
    void publishQuestions(
        const QString &version, const Json &bundle, const std::optional<QString> &publishedAt = std::nullopt);
    // The manifest and bundle answers as published.
    Json manifest;
    Json bundleAnswer;

    // Publishes a learning release: the manifest announces it in its
    // "learning" part (beside a question release, when one was published),
    // and the learning bundle RPC serves its envelope.
    void publishLearning(const LearningReleaseFixture &release);
    // Serves a release's envelope by its version without announcing it, as
    // the server keeps older releases.
    void keepLearningRelease(const LearningReleaseFixture &release);
    void keepLearningEnvelope(const QString &version, const Json &envelope);
    // The learning bundle RPC's envelopes by version; a version it does not
    // hold is refused as not found.
    QHash<QString, Json> learningEnvelopes;

    QList<Json> payloads(const QString &id) const { return m_payloads.value(id); }
    int calls(const QString &id) const { return int(m_payloads.value(id).size()); }
    // Every call, by id, in order.
    QStringList log;
    // Runs as a call arrives, before it is answered.
    std::function<void(const QString &id)> onCall;

private:
    RpcReply answer(const FakeGameServer::RpcCall &call);

    QHash<QString, RpcReply> m_standing;
    QHash<QString, std::deque<RpcReply>> m_queued;
    QHash<QString, QList<Json>> m_payloads;
};
