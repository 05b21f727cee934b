// The stored session: the store on its own, and its steps as the session
// service takes them.
#include "services/backend/session_store.h"

#include "services/backend/nakama_service.h"

#include "support/nakama_service_fixture.h"
#include "support/test_util.h"

#include <functional>

using SessionStorageTest = NakamaServiceFixture;

// ---------------------------------------------------------------- the store alone

class SessionStoreTest : public NakamaServiceFixture {
public:
    // Built on the fixture's own preferences and channels, so a test can plant or inspect values
    // behind the store's back. The fixed seed makes the random source repeatable.
    SessionStore store{preferences, std::make_shared<SecureStore>(channels), std::make_shared<SeededRandom>(5)};

    BackendSession sessionFor(const QString &userId)
    {
        const auto tokens = mintFor(userId);
        // Dereferenced directly, so this helper is for minted tokens that do make a session.
        return *BackendSession::fromTokens(tokens.token, tokens.refreshToken);
    }
};

TEST_F(SessionStoreTest, WrittenEnvelopeReadsBackWithItsIdentityAndTheOlderFormGoes)
{
    const BackendSession session = sessionFor(server.addUser());
    preferences->setString(kLegacyToken, session.token);
    preferences->setString(kLegacyRefresh, session.refreshToken);
    // Proves the older keys form a readable session beforehand; otherwise their absence after the
    // writes would show nothing.
    ASSERT_TRUE(store.readLegacy());

    // The rounds write over one another, so the second and third also cover replacing an existing
    // envelope. The empty last argument passes no check for being current, and these writes go
    // through without one.
    for (const SessionIdentity identity : {SessionIdentity::account, SessionIdentity::guest, SessionIdentity::unknown}) {
        waitForTask(store.write(session, identity, {}));
        const auto stored = waitForTask(store.read());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->identity, identity);
        ASSERT_TRUE(stored->session);
        EXPECT_EQ(*stored->session, session);
    }
    EXPECT_FALSE(store.readLegacy());
    EXPECT_FALSE(preferences->getString(kLegacyToken));
}

// Reading has three outcomes: no envelope, an envelope with a session, and this one, an envelope
// whose identity is known but whose session is empty. A caller must therefore test the inner
// session as well as the outer result.
TEST_F(SessionStoreTest, AnEnvelopeWhoseTokensMakeNoSessionStillNamesItsIdentity)
{
    storage.set(kEnvelope, QStringLiteral(R"({"token":"a.b.c","refresh_token":"d.e.f","identity":"account"})"));
    const auto stored = waitForTask(store.read());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->identity, SessionIdentity::account);
    EXPECT_FALSE(stored->session);
}

TEST_F(SessionStoreTest, AWriteThatStopsBeingCurrentPutsBackWhatWasThere)
{
    const BackendSession first = sessionFor(server.addUser());
    const BackendSession second = sessionFor(server.addUser());
    const struct {
        const char *name;
        bool hadEnvelope;
    } cases[] = {{"over an envelope", true}, {"over nothing", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storage.clear();
        if (c.hadEnvelope)
            waitForTask(store.write(first, SessionIdentity::guest, {}));
        // Holds no value in the second case, so the comparison at the end also demands that a
        // write over nothing removes its envelope again instead of leaving an empty one.
        const std::optional<QString> before = storage.value(kEnvelope);
        // Current until the envelope has been written, then not any more.
        auto stillCurrent = [this]() { return !storage.calls.contains(QStringLiteral("write ") + kEnvelope); };
        // Must come after the setup write. That write is logged in the same list, so without
        // clearing it the check would be false from the start in the first case, and the putting
        // back after a completed write would not be exercised.
        storage.calls.clear();
        const auto failure = failureOf(store.write(second, SessionIdentity::account, stillCurrent));
        EXPECT_TRUE(failsWith<NakamaSessionChangedException>(failure)) << describe(failure).toStdString();
        EXPECT_EQ(storage.value(kEnvelope), before);
    }
}

TEST_F(SessionStoreTest, ClearingGivesTheNextGuestANewDeviceAndFailsWithTheStorageText)
{
    const BackendSession session = sessionFor(server.addUser());
    waitForTask(store.write(session, SessionIdentity::guest, {}));
    // Writing a guest session creates no device id; it is clearing that makes one, ready for the
    // next guest.
    EXPECT_FALSE(store.guestDeviceId());
    waitForTask(store.clear());
    EXPECT_FALSE(storage.value(kEnvelope));
    const auto device = store.guestDeviceId();
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->startsWith(QStringLiteral("guest-")));

    waitForTask(store.write(session, SessionIdentity::guest, {}));
    // The id made by the first clear is already in place here. When the secure delete fails, clear
    // must report it and keep that id, so a failed attempt does not use up or swap the device of
    // the next guest.
    storage.failDeletes = true;
    const auto failure = failureOf(store.clear());
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(
        failure, QStringLiteral("Encrypted device session storage is unavailable.")))
        << describe(failure).toStdString();
    EXPECT_EQ(store.guestDeviceId(), device);
}

// Revocation goes by login and not by user alone. Both sessions here belong to one user, yet
// marking the first leaves the second usable. The user id decides only when the lineage is
// missing.
TEST_F(SessionStoreTest, GivenUpSessionsAreRecognisedByTheirTokensAndLineage)
{
    const QString userId = server.addUser();
    const BackendSession revoked = sessionFor(userId);
    const BackendSession sameUser = sessionFor(userId);
    EXPECT_TRUE(SessionStore::lineage(revoked));
    EXPECT_FALSE(store.wasRevoked(revoked));
    store.markRevoked(revoked);
    EXPECT_TRUE(store.wasRevoked(revoked));
    // Another login of the same user has a lineage of its own.
    EXPECT_FALSE(store.wasRevoked(sameUser));
    // A session whose lineage cannot be told is refused for a user given up.
    BackendSession withoutLineage = sameUser;
    // Only the refresh token is changed, which is enough to lose the lineage. The same session was
    // accepted just above, so its refusal below comes from the missing lineage together with a
    // user who has a revoked session.
    withoutLineage.refreshToken = QStringLiteral("x");
    EXPECT_FALSE(SessionStore::lineage(withoutLineage));
    EXPECT_TRUE(store.wasRevoked(withoutLineage));
}

// ---------------------------------------------------------------- storage

TEST_F(SessionStorageTest, UnusableEnvelopesAreIgnoredAndReplaced)
{
    const auto tokens = mintFor(server.addUser());
    // Four ways to be unusable: an extra key beside good tokens, a number in place of the token,
    // text that is not JSON, and tokens that make no session. The first shows that unknown keys
    // are not tolerated, even when everything else is right.
    const QString cases[] = {
        QStringLiteral(R"({"token":"%1","refresh_token":"%2","identity":"guest","extra":1})").arg(tokens.token, tokens.refreshToken),
        QStringLiteral(R"({"token":5,"refresh_token":"%1","identity":"guest"})").arg(tokens.refreshToken),
        QStringLiteral("not json"),
        QStringLiteral(R"({"token":"a.b.c","refresh_token":"d.e.f"})"),
    };
    for (const QString &stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        // Requests add up over the loop. Clearing them lets the count of one device sign-in below
        // belong to this case alone.
        server.http().clearRequests();
        storage.set(kEnvelope, stored);
        // Started again in each case, after the envelope is planted, so the service has to consult
        // storage and cannot go on with the session from the round before.
        start();
        const BackendSession session = waitForTask(service->ensureGuestSession());
        EXPECT_EQ(deviceAuths(), 1);
        EXPECT_EQ(envelope()["token"], session.token.toStdString());
    }
}

// Matching is exact: "Guest" with a capital letter and a missing identity both come out as
// unknown, and neither is taken for a guest.
TEST_F(SessionStorageTest, EnvelopeIdentityIsReadStrictly)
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
        // Both tokens go in through one arg call, which replaces the markers in a single pass.
        // Chained calls would search the first inserted token for markers too.
        storage.set(kEnvelope, QString::fromLatin1(c.json).arg(tokens.token, tokens.refreshToken));
        start();
        waitForTask(service->ensureGuestSession());
        EXPECT_EQ(service->identity(), c.identity);
    }
}

// The older form holds just the two tokens and says nothing about who signed in, hence the
// identity "unknown" in the new envelope. No device sign-in may happen, as that would replace the
// user's session with another, and both older keys must be gone afterwards.
TEST_F(SessionStorageTest, OlderSessionIsMovedIntoTheEnvelope)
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

TEST_F(SessionStorageTest, UnreachableSecureStorageFailsWithoutAClearTextFallback)
{
    storage.failReads = true;
    start();
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failure, QStringLiteral("Encrypted device session storage is unavailable.")))
        << describe(failure).toStdString();
    // A failed read is not treated as an empty store. Signing in as a new guest here would abandon
    // a session that may still be there once storage answers again.
    EXPECT_EQ(deviceAuths(), 0);
    // The tokens consist of parts joined by dots, so a dot in any preference value is taken as a
    // sign of a token in clear text. Keys that hold no string count as empty.
    for (const QString &key : preferences->keys()) {
        EXPECT_FALSE(preferences->getString(key).value_or(QString()).contains(QLatin1Char('.'))) << key.toStdString();
    }
}

TEST_F(SessionStorageTest, FailedEnvelopeWriteLeavesThePreviousEnvelope)
{
    const auto tokens = mintFor(server.addUser(), 60);
    storeEnvelope(tokens, QStringLiteral("guest"));
    const QString before = *storage.value(kEnvelope);
    // Switched on only after the starting envelope has been stored, since that one has to exist
    // for the comparison below.
    storage.failWrites = true;
    start();
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failure, QStringLiteral("Encrypted device session storage is unavailable.")))
        << describe(failure).toStdString();
    EXPECT_EQ(storage.value(kEnvelope), before);
    // A session that could not be stored is not made current either, so memory never runs ahead of
    // what a restart would find.
    EXPECT_FALSE(service->currentSession());
}

TEST_F(SessionStorageTest, FailedOlderKeyRemovalRollsTheEnvelopeBack)
{
    const auto tokens = mintFor(server.addUser(), 60);
    preferences->setString(kLegacyToken, tokens.token);
    preferences->setString(kLegacyRefresh, tokens.refreshToken);
    start();
    // The older keys must be written before this, as the switch makes those writes fail as well.
    // Removing a key counts as a write here, so the envelope gets written and the step after it,
    // dropping the older keys, is the one that breaks.
    preferences->setFailWrites(true);
    const auto failure = failureOf(service->ensureGuestSession());
    preferences->setFailWrites(false);
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failure)) << describe(failure).toStdString();
    // The older session was the previous value: it is what the envelope holds now.
    EXPECT_EQ(envelope()["token"], tokens.token.toStdString());
    EXPECT_EQ(envelope()["identity"], "unknown");
}

TEST_F(SessionStorageTest, AuthenticationWithoutRefreshTokenIsRefused)
{
    server.pushFault(Route::DeviceAuth, Fault::omitRefreshToken());
    start();
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaProtocolException>(failure, QStringLiteral("Nakama did not return a refresh token.")))
        << describe(failure).toStdString();
    // The answer is refused before anything is stored; a session without a refresh token could not
    // be renewed later.
    EXPECT_FALSE(storage.value(kEnvelope));
}

// ---------------------------------------------------------------- sign-out

TEST_F(SessionStorageTest, SignOutClearsStorageThenRevokesAtTheServer)
{
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());
    // Taken from the access token while the session is still at hand; the fake server is asked by
    // this id later whether the login was ended.
    const QString tid = QString::fromStdString(decodeTokenClaims(session.token)->at("tid").get<std::string>());
    // Planted after signing in, so that sign-out has an older key to remove. The spy is cleared
    // next, and its counts then cover sign-out alone.
    preferences->setString(kLegacyToken, QStringLiteral("x"));
    spy->clear();

    bool storageClearedFirst = false;
    // The order can only be seen at the moment the logout request arrives: by then the envelope
    // and the older key must be gone and the new guest device id must be stored. Checking after
    // the task has finished could not tell which came first.
    server.onRequest = [&](const RecordedRequest &request) {
        if (request.path() == FakeGameServer::pathOf(Route::Logout))
            storageClearedFirst = !storage.value(kEnvelope) && preferences->contains(kGuestDevice) &&
                                  !preferences->contains(kLegacyToken);
    };
    // Held and not awaited, so the next lines see the state while sign-out is still running. The
    // session is gone and the change announced once by then; the same count after completion shows
    // that finishing announces nothing more.
    auto signingOut = service->signOut();
    EXPECT_FALSE(service->currentSession()); // cleared at once
    EXPECT_EQ(spy->count(), 1);
    EXPECT_FALSE(waitForTask(service->localUserId()));
    waitForTask(std::move(signingOut));

    EXPECT_TRUE(storageClearedFirst);
    EXPECT_TRUE(server.isRevoked(tid));
    EXPECT_EQ(spy->count(), 1);
    const QString guestDevice = preferences->getString(kGuestDevice).value_or(QString());
    // "guest-" takes 6 of the 50 characters, which leaves 44 for the part that differs between
    // devices.
    EXPECT_EQ(guestDevice.size(), 50);
    EXPECT_TRUE(guestDevice.startsWith(QStringLiteral("guest-")));

    // The next guest is a new user, made with the new guest device id.
    const BackendSession next = waitForTask(service->ensureGuestSession());
    EXPECT_NE(next.userId, session.userId);
    EXPECT_EQ(server.userOfDevice(guestDevice), next.userId);

    waitForTask(service->signOut());
    EXPECT_NE(preferences->getString(kGuestDevice), guestDevice);
}

TEST_F(SessionStorageTest, SignOutFinishesWhenTheServerLogoutFails)
{
    start();
    waitForTask(service->ensureGuestSession());
    // The device has already forgotten the session when this answer comes, so a server error must
    // not surface or leave sign-out unfinished. One logout request is expected: the failure is not
    // retried.
    server.pushFault(Route::Logout, Fault::fail(500, 13, QStringLiteral("internal")));
    const auto failure = failureOf(service->signOut());
    EXPECT_FALSE(failure) << describe(failure).toStdString();
    EXPECT_FALSE(service->signOutUnfinished());
    EXPECT_FALSE(storage.value(kEnvelope));
    EXPECT_EQ(logouts(), 1);
}

TEST_F(SessionStorageTest, FailedSignOutStaysUnfinishedUntilRetried)
{
    struct Case {
        const char *name;
        // Turns the fault on or off. The fixture is passed in because the lambdas capture nothing.
        std::function<void(NakamaServiceFixture &, bool)> breakStep;
        QString message;
    };
    const Case cases[] = {
        {"secure storage", [](NakamaServiceFixture &t, bool on) { t.storage.failDeletes = on; },
         QStringLiteral("Encrypted device session storage is unavailable.")},
        {"older keys", [](NakamaServiceFixture &t, bool on) { t.preferences->setFailWrites(on); },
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

        // While sign-out is unfinished no new guest may start, since the old session may still be
        // in storage. The way out is another signOut, not another sign-in.
        const auto blocked = failureOf(service->ensureGuestSession());
        EXPECT_TRUE(failsWith<NakamaConfigurationException>(
            blocked, QStringLiteral("Secure sign-out is unfinished. Please retry sign-out.")))
            << describe(blocked).toStdString();
        EXPECT_FALSE(waitForTask(service->localUserId()));

        c.breakStep(*this, false);
        const auto retried = failureOf(service->signOut());
        EXPECT_FALSE(retried) << describe(retried).toStdString();
        EXPECT_FALSE(storage.value(kEnvelope));
        // The retry still has to know which session to end, although it was no longer offered as
        // the local user after the failed attempt. One request in total shows the server logout
        // was postponed and not lost.
        EXPECT_EQ(logouts(), 1);
        EXPECT_NE(waitForTask(service->ensureGuestSession()).userId, session.userId);
    }
}

// ---------------------------------------------------------------- revocation lineage

TEST_F(SessionStorageTest, RevokedSessionsAreNotStoredAgain)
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
    // The new user follows from sign-out having replaced the guest device id; with the old id the
    // device sign-in would lead back to the same user.
    EXPECT_NE(service->currentSession()->userId, session.userId);
}

// Service-level counterpart of the missing lineage case in the store: a user with a revoked
// session comes back in tokens that cannot be matched to a login. The logout count stays at one,
// so the refused session is not sent to the server either.
TEST_F(SessionStorageTest, SessionWithoutTidIsNeverLoggedOutAndRefusedAfterItsUserWasRevoked)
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
