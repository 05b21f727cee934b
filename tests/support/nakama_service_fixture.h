/*
 * Sets up a session service against a fake game server, with helpers to seed and inspect what
 * surrounds it. start() builds the service from options(), which hands over the fixture's own
 * clock, preferences and channels, so state in them outlives a restart. Tests plant or read the
 * stored session behind the service's back, and ask the server how many requests reached a route.
 */
#pragma once

#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"

#include "message_channel.h"
#include "support/fake_game_server.h"
#include "support/loopback_session.h"
#include "support/memory_secure_storage.h"
#include "support/task_wait.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

using Route = FakeGameServer::Route;
using Fault = FakeGameServer::Fault;
using RpcReply = FakeGameServer::RpcReply;

inline const QString kEnvelope = QString::fromLatin1(SessionStore::kEnvelopeKey);
inline const QString kGuestDevice = QString::fromLatin1(SessionStore::kGuestDeviceKey);
inline const QString kLegacyToken = QString::fromLatin1(SessionStore::kLegacyTokenKey);
inline const QString kLegacyRefresh = QString::fromLatin1(SessionStore::kLegacyRefreshKey);

// False for a null `error` and for an exception of another type. An empty `text` accepts any
// message; otherwise the whole of what() must match.
template<typename E>
bool failsWith(const std::exception_ptr &error, const QString &text = {})
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &e) {
        return text.isEmpty() || QString::fromUtf8(e.what()) == text;
    } catch (...) {
    }
    return false;
}

// Rethrowing is how the message is reached; something not derived from std::exception has none to
// give.
inline QString describe(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
        return QStringLiteral("no failure");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// A session service over a loopback game server, in-memory stores and a fake
// clock; start() makes a fresh service over the same stores, as after a restart.
class NakamaServiceFixture : public ::testing::Test {
public:
    void SetUp() override { server.setRpc(QStringLiteral("echo"), echo); }

    NakamaServiceOptions options()
    {
        // Incremented first, so from 1 the first service gets seed 2 and the next 3: a restart
        // does not repeat the earlier random sequence.
        return loopbackSessionOptions(server, preferences, channels, clock, kLoopbackRequestLimit, ++seed);
    }

    // A fresh service over the same stores, as after a restart.
    NakamaService &start()
    {
        // The new service is built before the assignment destroys the old one, and references from
        // an earlier start() dangle afterwards.
        service = std::make_unique<NakamaService>(deviceIds, options());
        // Attached after construction, so the count starts at zero and leaves out anything emitted
        // by the constructor.
        spy = std::make_unique<QSignalSpy>(service.get(), &NakamaService::changed);
        return *service;
    }

    QString installDeviceId() { return waitForTask(deviceIds->get()); }

    void storeEnvelope(const FakeGameServer::Tokens &tokens, const QString &identity)
    {
        // The values go in unescaped, so they must hold no quote or backslash.
        storage.set(kEnvelope, QStringLiteral(R"({"token":"%1","refresh_token":"%2","identity":"%3"})")
                                   .arg(tokens.token, tokens.refreshToken, identity));
    }

    // Looks into the storage directly, so it works with failReads set and adds nothing to
    // storage.calls.
    Json envelope() const { return Json::parse(storage.value(kEnvelope).value_or(QString()).toStdString()); }

    FakeGameServer::Tokens mintFor(const QString &userId, qint64 accessLifetime = -1, qint64 refreshLifetime = -1)
    {
        FakeGameServer::MintOptions mint;
        mint.userId = userId;
        mint.accessLifetime = accessLifetime;
        mint.refreshLifetime = refreshLifetime;
        return server.mint(mint);
    }

    int deviceAuths() const { return server.count(FakeGameServer::pathOf(Route::DeviceAuth)); }
    int refreshes() const { return server.count(FakeGameServer::pathOf(Route::Refresh)); }
    int logouts() const { return server.count(FakeGameServer::pathOf(Route::Logout)); }
    int rpcCalls(const QString &id) const { return server.count(FakeGameServer::pathOf(Route::Rpc) + id); }

    static RpcReply echo(const FakeGameServer::RpcCall &call) { return RpcReply::ok(call.payload); }

    quint32 seed = 1;
    // Order matters from here: server, storage and deviceIds each take an earlier member in their
    // initialiser. Destruction runs backwards, so the spy and the service go first.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeGameServer server{clock};
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage{channels};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<DeviceIdService> deviceIds =
        std::make_shared<DeviceIdService>(preferences, std::make_shared<SeededRandom>(99));
    std::unique_ptr<NakamaService> service;
    std::unique_ptr<QSignalSpy> spy;
};
