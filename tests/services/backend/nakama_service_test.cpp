#include "services/backend/nakama_service.h"

#include "services/backend/device_id_service.h"

#include "support/fake_game_server.h"
#include "message_channel.h"
#include "support/memory_secure_storage.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Route = FakeGameServer::Route;
using Fault = FakeGameServer::Fault;
using RpcReply = FakeGameServer::RpcReply;

namespace {

const QString kEnvelope = QString::fromLatin1(NakamaService::kEnvelopeKey);
const QString kGuestDevice = QString::fromLatin1(NakamaService::kGuestDeviceKey);
const QString kLegacyToken = QString::fromLatin1(NakamaService::kLegacyTokenKey);
const QString kLegacyRefresh = QString::fromLatin1(NakamaService::kLegacyRefreshKey);

template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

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

QString describe(const std::exception_ptr &error)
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

class NakamaServiceTest : public ::testing::Test {
public:
    void SetUp() override { server.setRpc(QStringLiteral("echo"), echo); }

    NakamaServiceOptions options()
    {
        NakamaServiceOptions o;
        o.endpoint = server.endpoint();
        o.serverKey = server.serverKey();
        o.allowPlainLoopback = true;
        o.requestTimeout = std::chrono::milliseconds(2000);
        o.preferences = preferences;
        o.secureStore = std::make_shared<SecureStore>(channels);
        o.clock = clock;
        o.random = std::make_shared<SeededRandom>(++seed);
        return o;
    }

    // A fresh service over the same stores, as after a restart.
    NakamaService &start()
    {
        service = std::make_unique<NakamaService>(deviceIds, options());
        spy = std::make_unique<QSignalSpy>(service.get(), &NakamaService::changed);
        return *service;
    }

    QString installDeviceId() { return waitForTask(deviceIds->get()); }

    void storeEnvelope(const FakeGameServer::Tokens &tokens, const QString &identity)
    {
        storage.set(kEnvelope, QStringLiteral(R"({"token":"%1","refresh_token":"%2","identity":"%3"})")
                                   .arg(tokens.token, tokens.refreshToken, identity));
    }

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

} // namespace

// ---------------------------------------------------------------- restore and guest

TEST_F(NakamaServiceTest, FirstRunAuthenticatesAGuestAndStoresTheEnvelope)
{
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());

    ASSERT_EQ(deviceAuths(), 1);
    const RecordedRequest auth = server.requestsTo(FakeGameServer::pathOf(Route::DeviceAuth)).first();
    EXPECT_EQ(auth.query().queryItemValue(QStringLiteral("create")), QStringLiteral("true"));
    EXPECT_EQ(Json::parse(auth.body.toStdString()),
              Json({{"id", installDeviceId().toStdString()}, {"vars", {{"identity", "guest"}}}}));
    EXPECT_EQ(server.userOfDevice(installDeviceId()), session.userId);

    // Exactly three members, in this order.
    EXPECT_EQ(storage.value(kEnvelope),
              QStringLiteral(R"({"token":"%1","refresh_token":"%2","identity":"guest"})")
                  .arg(session.token, session.refreshToken));
    ASSERT_TRUE(service->currentSession());
    EXPECT_EQ(service->currentSession()->userId, session.userId);
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(NakamaServiceTest, SecondRunRestoresWithoutAuthenticating)
{
    start();
    const BackendSession first = waitForTask(service->ensureGuestSession());
    server.http().clearRequests();

    start();
    const BackendSession restored = waitForTask(service->ensureGuestSession());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(restored.userId, first.userId);
    EXPECT_EQ(restored.token, first.token);
    EXPECT_EQ(service->identity(), SessionIdentity::guest);
}

TEST_F(NakamaServiceTest, RefreshesOnlyASessionThatExpiresWithinTwoMinutes)
{
    struct Case {
        qint64 secondsLeft;
        bool refreshed;
    };
    for (const Case c : {Case{119, true}, Case{121, false}}) {
        SCOPED_TRACE(c.secondsLeft);
        server.http().clearRequests();
        const QString user = server.addUser();
        const auto tokens = mintFor(user, c.secondsLeft);
        storeEnvelope(tokens, QStringLiteral("guest"));
        start();
        const BackendSession session = waitForTask(service->ensureGuestSession());
        EXPECT_EQ(refreshes(), c.refreshed ? 1 : 0);
        EXPECT_EQ(deviceAuths(), 0);
        EXPECT_EQ(session.userId, user);
        EXPECT_EQ(session.token == tokens.token, !c.refreshed);
        EXPECT_EQ(QString::fromStdString(envelope()["token"].get<std::string>()), session.token);
    }
}

TEST_F(NakamaServiceTest, ExpiredRefreshTokenOfAGuestMakesANewGuestButOfAnAccountFails)
{
    struct Case {
        const char *identity;
        bool guestDeviceStored;
    };
    const Case cases[] = {{"guest", false}, {"guest", true}, {"unknown", false}, {"account", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.identity) + (c.guestDeviceStored ? " with guest device" : ""));
        server.http().clearRequests();
        preferences->remove(kGuestDevice);
        if (c.guestDeviceStored)
            preferences->setString(kGuestDevice, QStringLiteral("guest-stored-device-id-0123456789"));
        const QString user = server.addUser();
        const auto tokens = mintFor(user, 10, 20);
        storeEnvelope(tokens, QString::fromLatin1(c.identity));
        clock->advance(std::chrono::seconds(30));
        start();
        const auto failure = failureOf(service->ensureGuestSession());
        if (QLatin1String(c.identity) == QLatin1String("account")) {
            EXPECT_TRUE(failsWith<NakamaSessionExpiredException>(failure)) << describe(failure).toStdString();
            EXPECT_EQ(deviceAuths(), 0);
            EXPECT_FALSE(service->currentSession());
            EXPECT_EQ(envelope()["token"], tokens.token.toStdString()); // left in place
            continue;
        }
        EXPECT_FALSE(failure) << describe(failure).toStdString();
        ASSERT_EQ(deviceAuths(), 1);
        const QString expectedDevice =
            c.guestDeviceStored ? QStringLiteral("guest-stored-device-id-0123456789") : installDeviceId();
        const Json body = Json::parse(server.requestsTo(FakeGameServer::pathOf(Route::DeviceAuth)).first().body.toStdString());
        EXPECT_EQ(body["id"], expectedDevice.toStdString());
        EXPECT_EQ(envelope()["identity"], "guest");
    }
}

TEST_F(NakamaServiceTest, RefreshThatFailsOnTheWayKeepsAnAccountSignedIn)
{
    struct Case {
        const char *name;
        Fault fault;
        bool expired;
    };
    const Case cases[] = {
        {"connection dropped", Fault::drop(), false},
        {"server unavailable", Fault::fail(503, 14, QStringLiteral("unavailable")), false},
        {"bad gateway page", Fault::rawReply(LoopbackHttpServer::text(502, "<html>Bad Gateway</html>", "text/html")), false},
        {"server refused", Fault::refuse(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.http().clearRequests();
        const auto tokens = mintFor(server.addUser(), 60);
        storeEnvelope(tokens, QStringLiteral("account"));
        server.clearFaults();
        // Qt sends a request again once when the connection closed before any answer.
        server.pushFault(Route::Refresh, c.fault);
        server.pushFault(Route::Refresh, c.fault);
        start();
        const auto failure = failureOf(service->ensureGuestSession());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failsWith<NakamaSessionExpiredException>(failure), c.expired) << describe(failure).toStdString();
        EXPECT_EQ(deviceAuths(), 0);
        EXPECT_EQ(envelope()["token"], tokens.token.toStdString());
        EXPECT_EQ(envelope()["identity"], "account");
    }
}

TEST_F(NakamaServiceTest, StalledRefreshRunsIntoTheRequestDeadline)
{
    const auto tokens = mintFor(server.addUser(), 60);
    storeEnvelope(tokens, QStringLiteral("account"));
    server.pushFault(Route::Refresh, Fault::stall());
    auto o = options();
    o.requestTimeout = std::chrono::milliseconds(200);
    service = std::make_unique<NakamaService>(deviceIds, o);
    const auto failure = failureOf(service->ensureGuestSession());
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
    } catch (...) {
        ADD_FAILURE() << describe(failure).toStdString();
    }
    // A later call is not stuck behind the stalled one.
    const auto second = failureOf(service->ensureGuestSession());
    EXPECT_FALSE(second) << describe(second).toStdString();
}

TEST_F(NakamaServiceTest, ConcurrentCallersShareOneAuthentication)
{
    start();
    auto a = service->ensureGuestSession();
    auto b = service->ensureGuestSession();
    auto c = service->ensureGuestSession();
    const BackendSession first = waitForTask(std::move(a));
    EXPECT_EQ(waitForTask(std::move(b)).token, first.token);
    EXPECT_EQ(waitForTask(std::move(c)).token, first.token);
    EXPECT_EQ(deviceAuths(), 1);
    EXPECT_EQ(storage.calls.count(QStringLiteral("write ") + kEnvelope), 1);
}

TEST_F(NakamaServiceTest, RefreshAnsweredForAnotherUserIsRevokedAndRefused)
{
    const QString user = server.addUser();
    storeEnvelope(mintFor(user, 60), QStringLiteral("guest"));
    const QString stranger = server.addUser(QStringLiteral("stranger"));
    server.pushFault(Route::Refresh, Fault::answerForUser(stranger));
    start();
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaSessionChangedException>(failure)) << describe(failure).toStdString();
    EXPECT_FALSE(service->currentSession());
    ASSERT_TRUE(spinUntil([&] { return logouts() == 1; }));
    const RecordedRequest logout = server.requestsTo(FakeGameServer::pathOf(Route::Logout)).first();
    const Json body = Json::parse(logout.body.toStdString());
    EXPECT_EQ(decodeTokenClaims(QString::fromStdString(body["token"].get<std::string>()))->at("uid"),
              stranger.toStdString());
}

// ---------------------------------------------------------------- storage

TEST_F(NakamaServiceTest, UnusableEnvelopesAreIgnoredAndReplaced)
{
    const auto tokens = mintFor(server.addUser());
    const QString cases[] = {
        QStringLiteral(R"({"token":"%1","refresh_token":"%2","identity":"guest","extra":1})").arg(tokens.token, tokens.refreshToken),
        QStringLiteral(R"({"token":5,"refresh_token":"%1","identity":"guest"})").arg(tokens.refreshToken),
        QStringLiteral("not json"),
        QStringLiteral(R"({"token":"a.b.c","refresh_token":"d.e.f"})"),
    };
    for (const QString &stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        server.http().clearRequests();
        storage.set(kEnvelope, stored);
        start();
        const BackendSession session = waitForTask(service->ensureGuestSession());
        EXPECT_EQ(deviceAuths(), 1);
        EXPECT_EQ(envelope()["token"], session.token.toStdString());
    }
}

TEST_F(NakamaServiceTest, EnvelopeIdentityIsReadStrictly)
{
    const struct {
        const char *json;
        SessionIdentity identity;
    } cases[] = {
        {R"({"token":"%1","refresh_token":"%2","identity":"Guest"})", SessionIdentity::unknown},
        {R"({"token":"%1","refresh_token":"%2"})", SessionIdentity::unknown},
        {R"({"token":"%1","refresh_token":"%2","identity":"account"})", SessionIdentity::account},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto tokens = mintFor(server.addUser());
        storage.set(kEnvelope, QString::fromLatin1(c.json).arg(tokens.token, tokens.refreshToken));
        start();
        waitForTask(service->ensureGuestSession());
        EXPECT_EQ(service->identity(), c.identity);
    }
}

TEST_F(NakamaServiceTest, OlderSessionIsMovedIntoTheEnvelope)
{
    const QString user = server.addUser();
    const auto tokens = mintFor(user);
    preferences->setString(kLegacyToken, tokens.token);
    preferences->setString(kLegacyRefresh, tokens.refreshToken);
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());
    EXPECT_EQ(session.userId, user);
    EXPECT_EQ(deviceAuths(), 0);
    EXPECT_EQ(envelope()["identity"], "unknown");
    EXPECT_FALSE(preferences->contains(kLegacyToken));
    EXPECT_FALSE(preferences->contains(kLegacyRefresh));
}

TEST_F(NakamaServiceTest, UnreachableSecureStorageFailsWithoutAClearTextFallback)
{
    storage.failReads = true;
    start();
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failure, QStringLiteral("Encrypted device session storage is unavailable.")))
        << describe(failure).toStdString();
    EXPECT_EQ(deviceAuths(), 0);
    for (const QString &key : preferences->keys()) {
        EXPECT_FALSE(preferences->getString(key).value_or(QString()).contains(QLatin1Char('.'))) << key.toStdString();
    }
}

TEST_F(NakamaServiceTest, FailedEnvelopeWriteLeavesThePreviousEnvelope)
{
    const auto tokens = mintFor(server.addUser(), 60);
    storeEnvelope(tokens, QStringLiteral("guest"));
    const QString before = *storage.value(kEnvelope);
    storage.failWrites = true;
    start();
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failure, QStringLiteral("Encrypted device session storage is unavailable.")))
        << describe(failure).toStdString();
    EXPECT_EQ(storage.value(kEnvelope), before);
    EXPECT_FALSE(service->currentSession());
}

TEST_F(NakamaServiceTest, FailedOlderKeyRemovalRollsTheEnvelopeBack)
{
    const auto tokens = mintFor(server.addUser(), 60);
    preferences->setString(kLegacyToken, tokens.token);
    preferences->setString(kLegacyRefresh, tokens.refreshToken);
    start();
    preferences->setFailWrites(true);
    const auto failure = failureOf(service->ensureGuestSession());
    preferences->setFailWrites(false);
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failure)) << describe(failure).toStdString();
    // The older session was the previous value: it is what the envelope holds now.
    EXPECT_EQ(envelope()["token"], tokens.token.toStdString());
    EXPECT_EQ(envelope()["identity"], "unknown");
}

TEST_F(NakamaServiceTest, AuthenticationWithoutRefreshTokenIsRefused)
{
    server.pushFault(Route::DeviceAuth, Fault::omitRefreshToken());
    start();
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaProtocolException>(failure, QStringLiteral("Nakama did not return a refresh token.")))
        << describe(failure).toStdString();
    EXPECT_FALSE(storage.value(kEnvelope));
}

// ---------------------------------------------------------------- RPC

TEST_F(NakamaServiceTest, RpcSendsThePayloadAsAJsonString)
{
    start();
    EXPECT_EQ(waitForTask(service->rpc(QStringLiteral("echo"))), Json::object());
    EXPECT_EQ(waitForTask(service->rpc(QStringLiteral("echo"), Json{{"a", 1}})), Json({{"a", 1}}));
    const auto calls = server.requestsTo(QStringLiteral("/v2/rpc/echo"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].body, R"("{}")");
    EXPECT_EQ(calls[1].body, R"("{\"a\":1}")");
    EXPECT_EQ(calls[0].header("Authorization"), "Bearer " + service->currentSession()->token.toUtf8());
}

TEST_F(NakamaServiceTest, RpcAnswersThatAreNotObjectsAreRefused)
{
    struct Case {
        RpcReply reply;
        QString message;
    };
    const Case cases[] = {
        {RpcReply::ok(QStringLiteral("[]")), QStringLiteral("shape returned an invalid response.")},
        {RpcReply::ok(QStringLiteral("null")), QStringLiteral("shape returned an invalid response.")},
        {RpcReply::ok(QStringLiteral("{")), QStringLiteral("shape returned an invalid response.")},
        {RpcReply::empty(), QStringLiteral("shape returned no response.")},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        server.setRpc(QStringLiteral("shape"), [c](const auto &) { return c.reply; });
        const auto failure = failureOf(service->rpc(QStringLiteral("shape")));
        EXPECT_TRUE(failsWith<NakamaProtocolException>(failure, c.message)) << describe(failure).toStdString();
    }
}

TEST_F(NakamaServiceTest, RpcRefreshesAndRetriesOnceOnCode16)
{
    struct Case {
        const char *name;
        QList<RpcReply> replies;
        int expectedCalls;
        int expectedRefreshes;
        std::optional<int> failureCode;
    };
    const Case cases[] = {
        {"16 then an answer", {RpcReply::error(16, QStringLiteral("Auth token invalid")), RpcReply::ok(QStringLiteral(R"({"ok":true})"))}, 2, 1, std::nullopt},
        {"16 twice", {RpcReply::error(16, QStringLiteral("first")), RpcReply::error(16, QStringLiteral("second"))}, 2, 1, 16},
        {"5 at once", {RpcReply::error(5, QStringLiteral("RPC function not found"))}, 1, 0, 5},
        {"14 at once", {RpcReply::error(14, QStringLiteral(R"({"cause":"idp_unavailable"})"))}, 1, 0, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storage.clear();
        start();
        waitForTask(service->ensureGuestSession());
        server.http().clearRequests();
        storage.calls.clear();
        auto replies = std::make_shared<QList<RpcReply>>(c.replies);
        server.setRpc(QStringLiteral("flaky"), [replies](const auto &) { return replies->takeFirst(); });

        const auto failure = failureOf(service->rpc(QStringLiteral("flaky")));
        EXPECT_EQ(rpcCalls(QStringLiteral("flaky")), c.expectedCalls);
        EXPECT_EQ(refreshes(), c.expectedRefreshes);
        EXPECT_EQ(storage.calls.count(QStringLiteral("write ") + kEnvelope), c.expectedRefreshes);
        if (!c.failureCode) {
            EXPECT_FALSE(failure) << describe(failure).toStdString();
            continue;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const PlatformRpcException &e) {
            EXPECT_EQ(e.code(), *c.failureCode);
            if (c.expectedCalls == 2) {
                EXPECT_EQ(e.message(), QStringLiteral("second"));
            }
        } catch (...) {
            ADD_FAILURE() << describe(failure).toStdString();
        }
    }
}

TEST_F(NakamaServiceTest, RpcWithARefusedRefreshOfAGuestAuthenticatesTheSameUserAgain)
{
    start();
    const BackendSession first = waitForTask(service->ensureGuestSession());
    auto replies = std::make_shared<QList<RpcReply>>(
        QList<RpcReply>{RpcReply::error(16, QStringLiteral("Auth token invalid")), RpcReply::ok(QStringLiteral("{}"))});
    server.setRpc(QStringLiteral("flaky"), [replies](const auto &) { return replies->takeFirst(); });
    server.pushFault(Route::Refresh, Fault::refuse());
    server.http().clearRequests();

    waitForTask(service->rpc(QStringLiteral("flaky")));
    ASSERT_EQ(deviceAuths(), 1);
    EXPECT_EQ(server.requestsTo(FakeGameServer::pathOf(Route::DeviceAuth)).first().query().queryItemValue(QStringLiteral("create")),
              QStringLiteral("false"));
    EXPECT_EQ(service->currentSession()->userId, first.userId);
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(NakamaServiceTest, RpcWithARefusedRefreshOfAnAccountExpiresTheSignIn)
{
    storeEnvelope(mintFor(server.addUser()), QStringLiteral("account"));
    start();
    server.setRpc(QStringLiteral("flaky"), [](const auto &) { return RpcReply::error(16, QStringLiteral("Auth token invalid")); });
    server.pushFault(Route::Refresh, Fault::refuse());
    const auto failure = failureOf(service->rpc(QStringLiteral("flaky")));
    EXPECT_TRUE(failsWith<NakamaSessionExpiredException>(failure)) << describe(failure).toStdString();
    EXPECT_EQ(deviceAuths(), 0);
}

TEST_F(NakamaServiceTest, SignOutDuringAnRpcDropsTheAnswer)
{
    start();
    waitForTask(service->ensureGuestSession());
    NakamaService *svc = service.get();
    server.setRpc(QStringLiteral("slow"), [svc](const auto &) {
        svc->signOut(); // the user signs out while the answer is on its way
        return RpcReply::ok(QStringLiteral(R"({"secret":"for the previous user"})"));
    });
    const auto failure = failureOf(service->rpc(QStringLiteral("slow")));
    EXPECT_TRUE(failsWith<NakamaSessionChangedException>(failure)) << describe(failure).toStdString();
}

// ---------------------------------------------------------------- sign-out

TEST_F(NakamaServiceTest, SignOutClearsStorageThenRevokesAtTheServer)
{
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());
    const QString tid = QString::fromStdString(decodeTokenClaims(session.token)->at("tid").get<std::string>());
    preferences->setString(kLegacyToken, QStringLiteral("x"));
    spy->clear();

    bool storageClearedFirst = false;
    server.onRequest = [&](const RecordedRequest &request) {
        if (request.path() == FakeGameServer::pathOf(Route::Logout))
            storageClearedFirst = !storage.value(kEnvelope) && preferences->contains(kGuestDevice) &&
                                  !preferences->contains(kLegacyToken);
    };
    auto signingOut = service->signOut();
    EXPECT_FALSE(service->currentSession()); // cleared at once
    EXPECT_EQ(spy->count(), 1);
    EXPECT_FALSE(waitForTask(service->localUserId()));
    waitForTask(std::move(signingOut));

    EXPECT_TRUE(storageClearedFirst);
    EXPECT_TRUE(server.isRevoked(tid));
    EXPECT_EQ(spy->count(), 1);
    const QString guestDevice = preferences->getString(kGuestDevice).value_or(QString());
    EXPECT_EQ(guestDevice.size(), 50);
    EXPECT_TRUE(guestDevice.startsWith(QStringLiteral("guest-")));

    // The next guest is a new user, made with the new guest device id.
    const BackendSession next = waitForTask(service->ensureGuestSession());
    EXPECT_NE(next.userId, session.userId);
    EXPECT_EQ(server.userOfDevice(guestDevice), next.userId);

    waitForTask(service->signOut());
    EXPECT_NE(preferences->getString(kGuestDevice), guestDevice);
}

TEST_F(NakamaServiceTest, SignOutFinishesWhenTheServerLogoutFails)
{
    start();
    waitForTask(service->ensureGuestSession());
    server.pushFault(Route::Logout, Fault::fail(500, 13, QStringLiteral("internal")));
    const auto failure = failureOf(service->signOut());
    EXPECT_FALSE(failure) << describe(failure).toStdString();
    EXPECT_FALSE(service->signOutUnfinished());
    EXPECT_FALSE(storage.value(kEnvelope));
    EXPECT_EQ(logouts(), 1);
}

TEST_F(NakamaServiceTest, FailedSignOutStaysUnfinishedUntilRetried)
{
    struct Case {
        const char *name;
        std::function<void(NakamaServiceTest &, bool)> breakStep;
        QString message;
    };
    const Case cases[] = {
        {"secure storage", [](NakamaServiceTest &t, bool on) { t.storage.failDeletes = on; },
         QStringLiteral("Encrypted device session storage is unavailable.")},
        {"older keys", [](NakamaServiceTest &t, bool on) { t.preferences->setFailWrites(on); },
         QStringLiteral("Previous session storage could not be cleared.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const BackendSession session = waitForTask(service->ensureGuestSession());
        server.http().clearRequests();
        c.breakStep(*this, true);
        const auto failure = failureOf(service->signOut());
        EXPECT_TRUE(failsWith<NakamaConfigurationException>(failure, c.message)) << describe(failure).toStdString();
        EXPECT_EQ(logouts(), 0); // the server session is not ended before the device forgot it

        const auto blocked = failureOf(service->ensureGuestSession());
        EXPECT_TRUE(failsWith<NakamaConfigurationException>(
            blocked, QStringLiteral("Secure sign-out is unfinished. Please retry sign-out.")))
            << describe(blocked).toStdString();
        EXPECT_FALSE(waitForTask(service->localUserId()));

        c.breakStep(*this, false);
        const auto retried = failureOf(service->signOut());
        EXPECT_FALSE(retried) << describe(retried).toStdString();
        EXPECT_FALSE(storage.value(kEnvelope));
        EXPECT_EQ(logouts(), 1);
        EXPECT_NE(waitForTask(service->ensureGuestSession()).userId, session.userId);
    }
}

TEST_F(NakamaServiceTest, EnsureDuringSignOutWaitsAndUsesTheNewGuestDevice)
{
    start();
    const BackendSession before = waitForTask(service->ensureGuestSession());
    auto signingOut = service->signOut();
    const BackendSession after = waitForTask(service->ensureGuestSession());
    waitForTask(std::move(signingOut));
    EXPECT_NE(after.userId, before.userId);
    EXPECT_EQ(server.userOfDevice(preferences->getString(kGuestDevice).value_or(QString())), after.userId);
}

// ---------------------------------------------------------------- revocation lineage

TEST_F(NakamaServiceTest, RevokedSessionsAreNotStoredAgain)
{
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());
    // A copy of the same tokens, as a late answer might bring them back.
    const FakeGameServer::Tokens copy{session.token, session.refreshToken};
    waitForTask(service->signOut());
    EXPECT_EQ(logouts(), 1);

    // The stored copy was revoked in this run: restoring it is refused.
    storeEnvelope(copy, QStringLiteral("guest"));
    clock->advance(std::chrono::seconds(server.accessLifetime)); // forces a refresh of the revoked session
    const auto failure = failureOf(service->ensureGuestSession());
    // The server refuses the revoked refresh token, so a fresh guest is made instead.
    EXPECT_FALSE(failure) << describe(failure).toStdString();
    EXPECT_NE(service->currentSession()->userId, session.userId);
}

TEST_F(NakamaServiceTest, SessionWithoutTidIsNeverLoggedOutAndRefusedAfterItsUserWasRevoked)
{
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());
    waitForTask(service->signOut());
    ASSERT_EQ(logouts(), 1);

    // A later answer for that user whose tokens carry no "tid" cannot be placed: refused.
    server.linkDevice(preferences->getString(kGuestDevice).value_or(QString()), session.userId);
    server.pushFault(Route::DeviceAuth, Fault::omitTid());
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaSessionChangedException>(failure)) << describe(failure).toStdString();
    // A second sign-out queues behind anything the refusal left on the
    // custody chain and has no session of its own to end.
    waitForTask(service->signOut());
    EXPECT_EQ(logouts(), 1);
}

// ---------------------------------------------------------------- ticket sign-in

TEST_F(NakamaServiceTest, TicketSignInStoresAnAccountSessionAfterTheBeforeSaveStep)
{
    start();
    const BackendSession guest = waitForTask(service->ensureGuestSession());
    const QString ticket = QString(48, QLatin1Char('T'));
    const QString account = server.addUser(QStringLiteral("alice"));
    server.linkCustomId(ticket, account);
    spy->clear();

    std::optional<QString> seenByBeforeSave;
    bool storedBeforeStep = true;
    const BackendSession signedIn = waitForTask(service->authenticateWithTicket(
        ticket,
        [&](BackendSession s) -> QCoro::Task<> {
            seenByBeforeSave = s.userId;
            storedBeforeStep = storage.value(kEnvelope).value_or(QString()).contains(s.token);
            co_return;
        },
        [] { return true; }));

    EXPECT_EQ(signedIn.userId, account);
    EXPECT_EQ(seenByBeforeSave, account);
    EXPECT_FALSE(storedBeforeStep);
    EXPECT_EQ(envelope()["identity"], "account");
    EXPECT_EQ(service->currentSession()->userId, account);
    EXPECT_NE(guest.userId, account);
    EXPECT_EQ(spy->count(), 1);
    const auto custom = server.requestsTo(FakeGameServer::pathOf(Route::CustomAuth));
    ASSERT_EQ(custom.size(), 1);
    EXPECT_EQ(Json::parse(custom.first().body.toStdString()), Json({{"id", ticket.toStdString()}}));
}

TEST_F(NakamaServiceTest, MalformedTicketsAreRefusedBeforeAnyRequest)
{
    start();
    for (const QString &ticket : {QString(39, QLatin1Char('a')), QString(97, QLatin1Char('a')),
                                  QString(40, QLatin1Char('a')) + QLatin1Char('+')}) {
        const auto failure = failureOf(service->authenticateWithTicket(ticket, {}, {}));
        EXPECT_TRUE(failsWith<NakamaProtocolException>(failure, QStringLiteral("Invalid sign-in ticket.")))
            << describe(failure).toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NakamaServiceTest, CancelledTicketSignInRevokesWhatTheServerReturned)
{
    start();
    const BackendSession guest = waitForTask(service->ensureGuestSession());
    const QString ticket = QString(48, QLatin1Char('C'));
    const QString account = server.addUser(QStringLiteral("bob"));
    server.linkCustomId(ticket, account);
    NakamaService *svc = service.get();
    server.onRequest = [svc](const RecordedRequest &request) {
        if (request.path() == FakeGameServer::pathOf(Route::CustomAuth))
            svc->cancelPendingAuthentication();
    };
    const auto failure = failureOf(service->authenticateWithTicket(ticket, {}, {}));
    EXPECT_TRUE(failsWith<NakamaSessionChangedException>(failure)) << describe(failure).toStdString();
    EXPECT_EQ(service->currentSession()->userId, guest.userId);
    EXPECT_EQ(envelope()["identity"], "guest");
    ASSERT_TRUE(spinUntil([&] { return logouts() == 1; }));
    const Json body = Json::parse(server.requestsTo(FakeGameServer::pathOf(Route::Logout)).first().body.toStdString());
    EXPECT_EQ(decodeTokenClaims(QString::fromStdString(body["token"].get<std::string>()))->at("uid"), account.toStdString());
}

// ---------------------------------------------------------------- lookups and settings

TEST_F(NakamaServiceTest, PlayerExistsOnlyForAnExactMatch)
{
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());
    EXPECT_TRUE(waitForTask(service->playerExists(session.userId)));
    EXPECT_FALSE(waitForTask(service->playerExists(QStringLiteral("00000000-0000-4000-8000-000000000000"))));
    const RecordedRequest lookup = server.requestsTo(FakeGameServer::pathOf(Route::Users)).first();
    EXPECT_EQ(lookup.query().allQueryItemValues(QStringLiteral("ids")), QStringList{session.userId});
}

TEST_F(NakamaServiceTest, EndpointSettingIsChecked)
{
    const struct {
        const char *endpoint;
        bool accepted;
    } cases[] = {
        {"https://game.example.org", true},
        {"https://game.example.org:7350/", true},
        {"http://game.example.org", false},
        {"https://game.example.org/v2", false},
        {"https://game.example.org?x=1", false},
        {"https://game.example.org#top", false},
        {"https://", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        auto o = options();
        o.endpoint = QString::fromLatin1(c.endpoint);
        o.allowPlainLoopback = false;
        NakamaService configured(deviceIds, o);
        bool accepted = true;
        try {
            configured.configuredEndpoint();
        } catch (const NakamaConfigurationException &e) {
            accepted = false;
            EXPECT_EQ(e.message(), QStringLiteral("The Nakama endpoint build setting is invalid."));
        }
        EXPECT_EQ(accepted, c.accepted);
    }
    auto o = options();
    o.serverKey = QStringLiteral("defaultkey");
    NakamaService badKey(deviceIds, o);
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failureOf(badKey.ensureGuestSession())));
}
