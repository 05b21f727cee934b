// The staged sign-in end to end: the real session and account services, the
// real browser step, loopback listener and ticket client, against the fake
// game server, the fake identity provider and a scripted browser.

#include "services/account/account_exceptions.h"
#include "services/backend/nakama_exceptions.h"
#include "support/account_world.h"

#include <gtest/gtest.h>

namespace {

using RpcReply = FakeGameServer::RpcReply;

// True only if the error is an E and, when text is given, its user message matches exactly. A null
// error, meaning the task succeeded, falls through to false. Empty text means "do not check", so
// this cannot be used to assert an empty message.
template<typename E>
bool failsWith(const std::exception_ptr &error, const QString &text = {})
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &e) {
        return text.isEmpty() || e.userMessage() == text;
    } catch (...) {
    }
    return false;
}

// Reads the token's "tid" claim, the id by which the fake server tracks revocation. A token that
// cannot be decoded or has no such claim gives an empty string.
QString tidOf(const QString &token)
{
    const auto claims = decodeTokenClaims(token);
    return claims ? QString::fromStdString(claims->value("tid", std::string())) : QString();
}

// A guest who has played: a guest session in use, progress on the server,
// and the account service's view of it loaded.
struct GuestWithProgress : AccountWorld {
    // The order matters: progress is filed under the id that signInAsGuest() returns, and
    // initialize() then loads the guest kind. The envelope is copied once that has settled, and
    // the session spy is cleared last so tests count only their own session changes.
    GuestWithProgress()
    {
        start();
        guest = signInAsGuest();
        rpcs.progress.insert(guest, Json::parse(R"({"quizzes":12,"best_streak":4})"));
        waitForTask(account->initialize());
        guestEnvelope = envelope();
        sessionSpy->clear();
    }
    QString guest;
    // The stored session before the test acts. Comparing with it later shows that a failed or
    // cancelled sign-in left storage untouched.
    std::optional<Json> guestEnvelope;
};

} // namespace

TEST(AccountSignIn, GuestSignsInAndTheirProgressIsCarriedOver)
{
    GuestWithProgress world;
    ASSERT_EQ(world.account->snapshot().kind, PlatformAccountKind::guest);

    const qint64 attemptBefore = world.account->signInAttempt();
    waitForTask(world.account->signIn());

    AccountService &account = *world.account;
    EXPECT_EQ(account.snapshot().kind, PlatformAccountKind::recoverable);
    EXPECT_FALSE(account.busy());
    EXPECT_FALSE(account.error());
    EXPECT_TRUE(account.signedIn());
    EXPECT_EQ(account.signInAttempt(), attemptBefore + 1);

    const QString signedInUser = world.currentUser();
    ASSERT_FALSE(signedInUser.isEmpty());
    // The sign-in creates a session for another user and does not upgrade the guest in place,
    // which is why progress has to be claimed across.
    EXPECT_NE(signedInUser, world.guest);
    // The guest's progress now belongs to the account.
    EXPECT_FALSE(world.rpcs.progress.contains(world.guest));
    EXPECT_EQ(world.rpcs.progress.value(signedInUser), Json::parse(R"({"quizzes":12,"best_streak":4})"));
    // Prepared by the guest session, claimed with the new one.
    EXPECT_EQ(world.rpcs.callers.value(FakeAccountRpcs::kPrepare), QStringList{world.guest});
    // Comparing with a one-item list checks the caller and also that the claim was sent exactly
    // once.
    EXPECT_EQ(world.rpcs.callers.value(FakeAccountRpcs::kClaim), QStringList{signedInUser});
    const Json claim = world.rpcs.payloads(FakeAccountRpcs::kClaim).first();
    // The same 43-character form that the service's key generator is tested for.
    EXPECT_EQ(claim["idempotency_key"].get<std::string>().size(), 43u);

    // The account session is the one stored, and listeners heard of it once.
    const auto stored = world.envelope();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["identity"], "account");
    // Storage and memory must hold the same token, or a restart would resume a different session
    // from the one in use.
    EXPECT_EQ(QString::fromStdString((*stored)["token"].get<std::string>()), world.session->currentSession()->token);
    EXPECT_EQ(world.sessionSpy->count(), 1);

    // After a restart the account is still the one in use.
    world.start();
    EXPECT_EQ(waitForTask(world.account->refresh()).kind, PlatformAccountKind::recoverable);
    EXPECT_EQ(world.currentUser(), signedInUser);

    // Signing in again from a signed-in account carries no guest over.
    waitForTask(world.account->signIn());
    // The counters run over the whole test, so 1 after two sign-ins means the second added no
    // prepare or claim.
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kPrepare), 1);
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kClaim), 1);
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::recoverable);
}

TEST(AccountSignIn, SignOutReturnsToAGuest)
{
    GuestWithProgress world;
    waitForTask(world.account->signIn());
    // Read before the sign-out, because afterwards there is no current session to take the token
    // from.
    const QString accountTid = tidOf(world.session->currentSession()->token);
    world.accountSpy->clear();

    waitForTask(world.account->signOut());

    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::guest);
    EXPECT_FALSE(world.account->busy());
    EXPECT_FALSE(world.account->signedIn());
    EXPECT_FALSE(world.session->currentSession());
    EXPECT_TRUE(world.server.isRevoked(accountTid));
    const auto stored = world.envelope();
    // Either nothing is stored or something that is not an account; what must not survive is the
    // account identity.
    EXPECT_TRUE(!stored || (*stored)["identity"] != "account");
    EXPECT_GE(world.accountSpy->count(), 2); // at the start and at the end
}

TEST(AccountSignIn, TwoSignInsInQuickSuccessionShareOneAttempt)
{
    GuestWithProgress world;
    const qint64 before = world.account->signInAttempt();
    QCoro::Task<> first = world.account->signIn();
    EXPECT_TRUE(world.account->busy());
    // The attempt number rises inside the signIn() call itself, before any waiting, so callers can
    // read it straight away.
    EXPECT_EQ(world.account->signInAttempt(), before + 1);
    QCoro::Task<> second = world.account->signIn();
    // The second call joined the running attempt and so did not start a new number.
    EXPECT_EQ(world.account->signInAttempt(), before + 1);

    waitForTask(std::move(first));
    waitForTask(std::move(second));
    // One browser page and one claim for two finished tasks: the joined call shares the result
    // without repeating any step.
    EXPECT_EQ(world.browser.opened.size(), 1);
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kClaim), 1);
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::recoverable);
}

TEST(AccountSignIn, IsRefusedWhileASignOutRunsAndAfterDisposal)
{
    GuestWithProgress world;
    // Left unfinished on purpose, so the next two calls meet a sign-out in progress. Unlike a
    // second signOut(), they do not join it but are refused as cancelled.
    QCoro::Task<> signingOut = world.account->signOut();
    EXPECT_TRUE(failsWith<AccountSignInCancelledException>(failureOf(world.account->signIn()),
                                                           QStringLiteral("Sign-in was canceled.")));
    EXPECT_TRUE(failsWith<AccountSignInCancelledException>(failureOf(world.account->refresh())));
    waitForTask(std::move(signingOut));
    EXPECT_TRUE(world.browser.opened.isEmpty());

    world.account->dispose();
    // Drops whatever was signalled up to the disposal; the refused calls below must add nothing.
    world.accountSpy->clear();
    EXPECT_TRUE(failsWith<AccountSignInCancelledException>(failureOf(world.account->signIn())));
    EXPECT_TRUE(failsWith<AccountSignInCancelledException>(failureOf(world.account->refresh())));
    EXPECT_EQ(world.accountSpy->count(), 0);
}

TEST(AccountSignIn, AbandonedInTheBrowserLeavesTheGuestSessionAsItWas)
{
    GuestWithProgress world;
    world.browser.mode = ScriptedBrowser::Mode::Nothing;
    Completion<void> done;
    completeFrom<void>(world.account->signIn(), done);
    // Cancelling only after the page is open tests the wait for the browser, not a sign-in that
    // has barely begun.
    ASSERT_TRUE(spinUntil([&] { return !world.browser.opened.isEmpty(); }));

    world.account->cancelSignIn();
    ASSERT_TRUE(spinUntil([&] { return done.isDone(); }));
    try {
        done.get();
        ADD_FAILURE() << "the sign-in succeeded";
    } catch (const AccountSignInCancelledException &) {
    }
    EXPECT_FALSE(world.account->busy());
    // Giving up is the player's choice, so it ends in an exception for the caller but leaves no
    // error text to show.
    EXPECT_FALSE(world.account->error());
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::guest);
    EXPECT_EQ(world.currentUser(), world.guest);
    EXPECT_EQ(world.envelope(), world.guestEnvelope);
    // The cancel came before the ticket was exchanged, so no account session was ever requested.
    EXPECT_EQ(world.server.count(FakeGameServer::pathOf(FakeGameServer::Route::CustomAuth)), 0);
    EXPECT_EQ(world.sessionSpy->count(), 0);
}

TEST(AccountSignIn, AbandonedBeforeTheSessionIsStoredRevokesTheNewOne)
{
    GuestWithProgress world;
    const QString guest = world.guest;
    QString newUser;
    // Singles out the account read made by a user other than the guest, which can happen only once
    // the new session exists. Returning nullopt leaves the fake to answer every other RPC as
    // usual.
    world.rpcs.intercept = [&](const FakeGameServer::RpcCall &call) -> std::optional<RpcReply> {
        if (call.id == FakeAccountRpcs::kAccount && call.userId != guest) {
            newUser = call.userId;
            // The reply is held until releaseHeld(), which freezes the sign-in between creating
            // the new session and storing it.
            return RpcReply::held(RpcReply::error(14, QStringLiteral("unavailable")));
        }
        return std::nullopt;
    };
    Completion<void> done;
    completeFrom<void>(world.account->signIn(), done);
    ASSERT_TRUE(spinUntil([&] { return !newUser.isEmpty(); }, 15000));

    // The new account's read answers only after the player gave up.
    world.account->cancelSignIn();
    // Released only after the cancel. The other way round, the error reply could end the sign-in
    // as a failure before the cancel was seen.
    world.server.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return done.isDone(); }, 15000));
    // The held reply is itself an error, yet the cancel takes precedence, so the caller sees a
    // cancellation and no error text is left.
    EXPECT_THROW(done.get(), AccountSignInCancelledException);
    EXPECT_EQ(world.envelope(), world.guestEnvelope);
    EXPECT_EQ(world.currentUser(), guest);
    EXPECT_FALSE(world.account->error());
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kClaim), 0);
}

TEST(AccountSignIn, AFailureAfterTheTicketNeverChangesTheStoredSession)
{
    const QString sessionText = accountSignInStageText(AccountSignInStage::session);
    const QString transferText = accountSignInStageText(AccountSignInStage::guestTransfer);
    // error is the stage text the service shows. failure is the exact message of the thrown
    // protocol exception, and is left empty where the row does not check it. newSessionMade says
    // whether the server had already issued an account session, which then has to be logged out.
    const struct {
        const char *name;
        std::function<void(GuestWithProgress &)> script;
        QString error;
        QString failure;
        bool newSessionMade;
    } cases[] = {
        {"the ticket is refused", [](GuestWithProgress &w) {
             // The refusal comes at the exchange itself, so this is the one row with no new
             // session to end.
             w.server.pushFault(FakeGameServer::Route::CustomAuth, FakeGameServer::Fault::fail(401, 16, QStringLiteral("Custom ID invalid")));
         }, sessionText, {}, false},
        {"the new account is not recoverable", [](GuestWithProgress &w) {
             // Changes the user's kind and then returns nullopt, so the fake builds its normal
             // answer from the changed kind. The reply is well formed and only its content stops
             // the sign-in.
             w.rpcs.intercept = [&w](const FakeGameServer::RpcCall &call) -> std::optional<RpcReply> {
                 if (call.id == FakeAccountRpcs::kAccount && call.userId != w.guest)
                     w.rpcs.setKind(call.userId, QStringLiteral("guest"));
                 return std::nullopt;
             };
         }, sessionText, QStringLiteral("Sign-in did not create a recoverable account."), true},
        {"the claim fails three times", [](GuestWithProgress &w) {
             // Three refusals use up all the tries. With two, the third try would get the fake's
             // normal answer and the sign-in would succeed.
             for (int i = 0; i < 3; ++i)
                 w.rpcs.queueReply(FakeAccountRpcs::kClaim, FakeAccountRpcs::refusal(14, QStringLiteral("database_unavailable")));
         }, transferText, {}, true},
        {"the claim answer is not merged", [](GuestWithProgress &w) {
             // Complete apart from merged being false; the hash is filled with 64 hex digits so
             // that it is not the reason for the refusal. It fails as an invalid result.
             w.rpcs.queueReply(FakeAccountRpcs::kClaim, RpcReply::ok(QStringLiteral(
                 R"({"contract_version":1,"app_id":"tamsel","ok":true,"merged":false,"duplicate":false,"merge_contract":"local_install_state_preserved_v1","merge_result_hash":"%1"})")
                 .arg(QString(64, QLatin1Char('a')))));
         }, transferText, QStringLiteral("Nakama returned an invalid guest claim result."), true},
        {"the account is no longer recoverable after the claim", [](GuestWithProgress &w) {
             // Account reads before the claim stay normal, so the first recoverable check passes.
             // Once a claim has been counted, the next read says guest, which shows that the
             // account is checked a second time.
             w.rpcs.intercept = [&w](const FakeGameServer::RpcCall &call) -> std::optional<RpcReply> {
                 // The check after the claim finds a guest.
                 if (call.id == FakeAccountRpcs::kAccount && w.rpcs.calls(FakeAccountRpcs::kClaim) > 0)
                     w.rpcs.setKind(call.userId, QStringLiteral("guest"));
                 return std::nullopt;
             };
         }, transferText, QStringLiteral("The account changed before sign-in completed."), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, since queued faults and intercepts would otherwise leak into
        // the next one.
        GuestWithProgress world;
        c.script(world);
        const auto error = failureOf(world.account->signIn());
        ASSERT_TRUE(error);
        if (!c.failure.isEmpty()) {
            EXPECT_TRUE(failsWith<NakamaProtocolException>(error, c.failure));
        }
        EXPECT_EQ(world.account->errorText(), c.error);
        EXPECT_FALSE(world.account->busy());
        // Even when the new session was made and the claim sent, the guest remains the account in
        // use, because the switch comes last.
        EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::guest);
        EXPECT_EQ(world.envelope(), world.guestEnvelope);
        EXPECT_EQ(world.currentUser(), world.guest);
        EXPECT_EQ(world.sessionSpy->count(), 0);
        // The account session that was made is ended at the server.
        const auto logouts = world.server.requestsTo(FakeGameServer::pathOf(FakeGameServer::Route::Logout));
        // Checked in both directions: a logout must be sent when a session was made and must not
        // be when none was.
        EXPECT_EQ(!logouts.isEmpty(), c.newSessionMade);
    }
}

TEST(AccountSignIn, AClaimThatFailsTwiceIsTriedAgainWithTheSameKey)
{
    GuestWithProgress world;
    // Two different kinds of failure, a refusal from the RPC and a plain server error, and both
    // have to lead to another try. The third try has no queued reply and succeeds.
    world.rpcs.queueReply(FakeAccountRpcs::kClaim, FakeAccountRpcs::refusal(14, QStringLiteral("idp_unavailable")));
    world.rpcs.queueReply(FakeAccountRpcs::kClaim, RpcReply::error(13, QStringLiteral("boom")));
    waitForTask(world.account->signIn());
    const auto claims = world.rpcs.payloads(FakeAccountRpcs::kClaim);
    ASSERT_EQ(claims.size(), 3);
    // A try that looked failed may still have taken effect at the server. Keeping the key lets the
    // repeat be recognised as the same claim, where a new key would make it a second one.
    EXPECT_EQ(claims[0]["idempotency_key"], claims[1]["idempotency_key"]);
    EXPECT_EQ(claims[1]["idempotency_key"], claims[2]["idempotency_key"]);
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::recoverable);
}

TEST(AccountSignIn, RefusingAtTheProviderIsACancelWithoutText)
{
    GuestWithProgress world;
    world.idp.knobs.authorization = FakeIdentityProvider::Authorization::AccessDenied;
    // A refusal at the provider ends just like a cancel in the app, with the same exception and
    // message.
    EXPECT_TRUE(failsWith<AccountSignInCancelledException>(failureOf(world.account->signIn()),
                                                           QStringLiteral("Sign-in was canceled.")));
    EXPECT_FALSE(world.account->error());
    EXPECT_FALSE(world.account->busy());
    // The guest claim is prepared only after authorization succeeds, so a refusal leaves nothing
    // prepared behind.
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kPrepare), 0);
}

TEST(AccountSignIn, StageFailuresBeforeTheTicketLeaveTheirStageText)
{
    // The rows follow the order of the stages. Each stage maps to its own text, so the text shows
    // how far the sign-in got.
    const struct {
        const char *name;
        std::function<void(GuestWithProgress &)> script;
        AccountSignInStage stage;
    } cases[] = {
        {"the provider's discovery fails", [](GuestWithProgress &w) { w.idp.knobs.discoveryStatus = 500; },
         AccountSignInStage::authorization},
        {"the claim cannot be prepared", [](GuestWithProgress &w) {
             // One refusal is enough here. Preparing is not tried again, unlike the claim, which
             // gets three tries.
             w.rpcs.queueReply(FakeAccountRpcs::kPrepare, FakeAccountRpcs::refusal(14, QStringLiteral("database_unavailable")));
         }, AccountSignInStage::guestPreparation},
        {"the prepared claim expires too late", [](GuestWithProgress &w) {
             // 700 seconds is 40 past the 660 that the parser allows; the token and the other
             // fields are valid. The time is taken from the world's clock so that the distance is
             // exact for the service.
             w.rpcs.queueReply(FakeAccountRpcs::kPrepare, RpcReply::ok(QStringLiteral(
                 R"({"contract_version":1,"app_id":"tamsel","claim_token":"%1","expires_at":"%2"})")
                 .arg(QString(64, QLatin1Char('b')), w.clock->nowUtc().addSecs(700).toString(Qt::ISODate))));
         }, AccountSignInStage::guestPreparation},
        {"the ticket is not issued", [](GuestWithProgress &w) { w.idp.knobs.ticketStatus = 403; },
         AccountSignInStage::ticket},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GuestWithProgress world;
        c.script(world);
        EXPECT_TRUE(failureOf(world.account->signIn()));
        EXPECT_EQ(world.account->errorText(), accountSignInStageText(c.stage));
        EXPECT_FALSE(world.account->busy());
        EXPECT_EQ(world.envelope(), world.guestEnvelope);
        // The ticket is exchanged for a session only after all of these stages, so a failure in
        // one of them must never reach that request.
        EXPECT_EQ(world.server.count(FakeGameServer::pathOf(FakeGameServer::Route::CustomAuth)), 0);
    }
}

TEST(AccountSignIn, AnExpiredStoredAccountSessionDoesNotStopASignIn)
{
    AccountWorld world;
    const QString previous = world.server.addUser(QStringLiteral("before"));
    FakeGameServer::MintOptions mint;
    mint.userId = previous;
    mint.accessLifetime = 10; // due for a refresh
    const auto tokens = world.server.mint(mint);
    // Written before start(), so the services find this account session when they come up.
    world.storage.set(QString::fromLatin1(SessionStore::kEnvelopeKey),
                      QStringLiteral(R"({"token":"%1","refresh_token":"%2","identity":"account"})")
                          .arg(tokens.token, tokens.refreshToken));
    // The server turns the refresh token down, which means the stored sign-in is over. The sign-in
    // then carries on as if there were no session.
    world.server.pushFault(FakeGameServer::Route::Refresh, FakeGameServer::Fault::refuse());
    world.start();

    waitForTask(world.account->signIn());
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::recoverable);
    // The earlier session was an account and not a guest, so there is no progress to carry over.
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kPrepare), 0);
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kClaim), 0);
}

// A refresh that fails on the way there is no expired sign-in, so the sign-in
// stops at its first stage and keeps the stored account.
TEST(AccountSignIn, AStoredAccountThatCannotBeReachedStopsAtTheAccountStage)
{
    AccountWorld world;
    const QString previous = world.server.addUser(QStringLiteral("before"));
    FakeGameServer::MintOptions mint;
    mint.userId = previous;
    mint.accessLifetime = 10;
    const auto tokens = world.server.mint(mint);
    // Kept in a variable so the last check can compare storage with exactly this text.
    const QString stored = QStringLiteral(R"({"token":"%1","refresh_token":"%2","identity":"account"})")
                               .arg(tokens.token, tokens.refreshToken);
    world.storage.set(QString::fromLatin1(SessionStore::kEnvelopeKey), stored);
    // An unavailable server says nothing about whether the stored session is still good. Treating
    // this like a refusal would throw away an account that may work again later.
    world.server.pushFault(FakeGameServer::Route::Refresh,
                           FakeGameServer::Fault::fail(503, 14, QStringLiteral("Service unavailable")));
    world.start();

    EXPECT_TRUE(failureOf(world.account->signIn()));
    EXPECT_EQ(world.account->errorText(), accountSignInStageText(AccountSignInStage::account));
    // The failure comes before the browser step, so the player is not sent to a page whose result
    // could not be used.
    EXPECT_TRUE(world.browser.opened.isEmpty());
    EXPECT_EQ(world.storage.value(QString::fromLatin1(SessionStore::kEnvelopeKey)), stored);
}

// Time limits, made short: a browser that never comes back, and a guest
// claim that is never prepared.
TEST(AccountSignIn, StagesThatNeverEndFailWithTheirStageText)
{
    {
        AccountWorld world;
        world.start();
        world.signInAsGuest();
        world.browser.mode = ScriptedBrowser::Mode::Nothing;
        AccountServiceOptions options = world.accountOptions();
        // Shortens the whole wait for the browser's callback to 300 ms. The limit belongs to these
        // options, so the test builds its own service and leaves world.account alone.
        options.callbackLimits.overall = std::chrono::milliseconds(300);
        AccountService account(world.session, options);
        const auto error = failureOf(account.signIn());
        try {
            std::rethrow_exception(error);
        } catch (const AppError &failure) {
            // The exception names the precise cause, while errorText() below gives the general
            // text of the stage; the two are meant to differ.
            EXPECT_EQ(failure.userMessage(), QStringLiteral("Desktop sign-in timed out. Try again."));
        } catch (...) {
            ADD_FAILURE() << "no AppError";
        }
        EXPECT_EQ(account.errorText(), accountSignInStageText(AccountSignInStage::authorization));
        EXPECT_FALSE(account.busy());
    }
    {
        AccountWorld world;
        // Set before start(), so the limit is in place for the RPCs that follow.
        world.rpcLimit = std::chrono::milliseconds(300);
        world.start();
        world.signInAsGuest();
        waitForTask(world.account->initialize());
        // A stalled reply never completes, so only the 300 ms limit can end this stage. It is
        // queued after initialize() and for the prepare call alone, which leaves the account load
        // unaffected.
        world.rpcs.queueReply(FakeAccountRpcs::kPrepare, FakeGameServer::RpcReply::stalled());
        EXPECT_TRUE(failureOf(world.account->signIn()));
        EXPECT_EQ(world.account->errorText(), accountSignInStageText(AccountSignInStage::guestPreparation));
        EXPECT_EQ(world.server.count(FakeGameServer::pathOf(FakeGameServer::Route::CustomAuth)), 0);
    }
}
