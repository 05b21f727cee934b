/*
 * Answers a fixed set of RPC ids on a fake game server from state a test prepares. Calls to these
 * ids go through one function, which records the call, runs the test's hook and then picks a
 * reply. The publish functions build manifest and bundle JSON and store them as standing replies,
 * while learning envelopes are kept by version and looked up from the call's payload.
 */
#include "support/fake_content_rpcs.h"

#include "support/learning_release_fixture.h"

#include "utils/canonical_json.h"
#include "utils/compact_json.h"

namespace {
QString textOf(const Json &json)
{
    // Written as a JavaScript server writes it: a lone surrogate as its escape.
    return json_util::toQString(compactJson(json));
}
} // namespace

const QStringList &FakeContentRpcs::ids()
{
    static const QStringList all = {
        QStringLiteral("tamsel_content_manifest"),
        QStringLiteral("tamsel_content_bundle"),
        QStringLiteral("tamsel_daily_challenge"),
        QStringLiteral("tamsel_challenge_answer"),
        QStringLiteral("tamsel_challenge_stats"),
        QStringLiteral("tamsel_question_feedback"),
        QStringLiteral("tamsel_privacy_delete"),
        QStringLiteral("tamsel_learning_bundle"),
    };
    return all;
}

FakeContentRpcs::FakeContentRpcs(FakeGameServer &server)
{
    // Each handler captures this object, so it must outlive the last RPC the server takes for
    // these ids.
    for (const QString &id : ids())
        server.setRpc(id, [this](const FakeGameServer::RpcCall &call) { return answer(call); });
}

void FakeContentRpcs::setAnswer(const QString &id, const Json &answer)
{
    setReply(id, RpcReply::ok(textOf(answer)));
}

void FakeContentRpcs::setReply(const QString &id, RpcReply reply)
{
    m_standing.insert(id, std::move(reply));
}

void FakeContentRpcs::queueReply(const QString &id, RpcReply reply)
{
    m_queued[id].push_back(std::move(reply));
}

void FakeContentRpcs::publishQuestions(
    const QString &version, const Json &bundle, const std::optional<QString> &publishedAt)
{
    // Assigning the whole manifest drops any "learning" part announced before, so a test that
    // wants both releases publishes the questions first.
    manifest = { { "active", true }, { "version", version.toStdString() },
        { "checksum", contentDigest(canonicalJson(bundle)).toStdString() } };
    if (publishedAt)
        manifest["published_at"] = publishedAt->toStdString();
    bundleAnswer = { { "version", version.toStdString() }, { "bundle", bundle } };
    setAnswer(QStringLiteral("tamsel_content_manifest"), manifest);
    setAnswer(QStringLiteral("tamsel_content_bundle"), bundleAnswer);
}

void FakeContentRpcs::publishLearning(const LearningReleaseFixture &release)
{
    keepLearningRelease(release);
    const Json announced(release.manifest());
    if (!manifest.is_object())
        manifest = Json::object();
    manifest["active"] = true;
    // The release's version replaces that of an earlier question release, while the checksum and
    // published_at stay as they were.
    manifest["version"] = announced.at("version");
    manifest["learning"] = announced.at("learning");
    setAnswer(QStringLiteral("tamsel_content_manifest"), manifest);
}

void FakeContentRpcs::keepLearningRelease(const LearningReleaseFixture &release)
{
    keepLearningEnvelope(QString::fromStdString(release.version), Json(release.envelope()));
}

void FakeContentRpcs::keepLearningEnvelope(const QString &version, const Json &envelope)
{
    learningEnvelopes.insert(version, envelope);
}

FakeContentRpcs::RpcReply FakeContentRpcs::answer(const FakeGameServer::RpcCall &call)
{
    log.append(call.id);
    // A payload that does not parse is recorded as null, so calls() still counts it. Recording
    // comes before the hook, which therefore sees the current call.
    m_payloads[call.id].append(json_util::tryParse(call.payload.toStdString()).value_or(Json()));
    if (onCall)
        onCall(call.id);
    // Looked up after the hook has run, so a reply queued inside onCall answers this same call and
    // cannot leave the reference stale.
    auto &queue = m_queued[call.id];
    if (!queue.empty()) {
        RpcReply reply = std::move(queue.front());
        queue.pop_front();
        return reply;
    }
    // A standing reply set by the test wins over the envelopes. A payload without a string version
    // gets the same error as an unknown version.
    if (call.id == QLatin1String("tamsel_learning_bundle") && !m_standing.contains(call.id)) {
        const Json &payload = m_payloads[call.id].constLast();
        const auto version = payload.is_object() && payload.contains("version") && payload["version"].is_string()
            ? std::optional<QString>(QString::fromStdString(payload["version"].get<std::string>()))
            : std::nullopt;
        if (version && learningEnvelopes.contains(*version))
            return RpcReply::ok(textOf(learningEnvelopes.value(*version)));
        return RpcReply::error(5, QStringLiteral("learning release not found"));
    }
    return m_standing.value(call.id, RpcReply::ok(QStringLiteral("{}")));
}
