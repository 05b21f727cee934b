/*
 * Runs the referral transport against the fixture's fake account and fake game server. A request
 * goes through the transport to the server as an RPC, and rpcs counts the calls and keeps their
 * payloads, which separates a request refused before sending from an answer dropped afterwards.
 * Tests call signIn() first where a request has to go out. Tasks are run to their end by
 * waitForTask() for a result or by failureOf() for the exception.
 */
#include "services/referrals/referral_transport.h"

#include "config/build_config.h"
#include "services/referrals/referral_protocol.h"
#include "support/referral_fixture.h"
#include "utils/guarded_start.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using Kind = AccountPort::Kind;

namespace {

OrderedJson ordered(const char *text)
{
    return OrderedJson::parse(text);
}

} // namespace

class ReferralTransportTest : public ReferralFixture {};

// The payload is compared as text, so member order counts. A sorting JSON type would put slot
// last, after idempotency_key, and the comparison would fail.
TEST_F(ReferralTransportTest, SendsTheRequestObjectAsItIsAndHandsBackTheAnswer)
{
    signIn();
    const char *invite = R"({"action":"invite","slot":2,"expected_generation":0,"idempotency_key":"0123456789abcdef0123456789abcdef"})";
    const Json answer = waitForTask(transport->referralRequest(ordered(invite)));

    // An assertion, because first() below needs a non-empty list.
    ASSERT_EQ(rpcs.calls(), 1);
    EXPECT_EQ(rpcs.payloads().first(), QString::fromLatin1(invite)) << "members in their own order";
    EXPECT_EQ(server.requestsTo(FakeGameServer::pathOf(Route::Rpc) + "tamsel_referrals").size(), 1);
    EXPECT_EQ(answer["slot"], 2);
    EXPECT_EQ(answer["generation"], 1);
    EXPECT_TRUE(answer["ok"].get<bool>());
}

TEST_F(ReferralTransportTest, RefusesBeforeSendingUnlessSignedIn)
{
    // A session exists before the rows run, so the refusals come from the account's kind or its
    // busy flag.
    signIn();
    const struct {
        const char *name;
        Kind kind;
        bool busy;
    } cases[] = {
        {"guest", Kind::guest, false},
        {"unknown", Kind::unknown, false},
        {"unavailable", Kind::unavailable, false},
        {"signing in", Kind::recoverable, true},
    };
    for (const auto &c : cases) {
        account->set(c.kind, c.busy);
        EXPECT_FALSE(transport->isSignedIn()) << c.name;
        const auto failure = failureOf(transport->referralRequest(ordered(R"({"action":"state"})")));
        EXPECT_TRUE(failsWith<ReferralStateError>(failure, QStringLiteral("Sign in to use referrals.")))
            << c.name << ": " << describe(failure).toStdString();
    }
    // Checked once after the loop: a single request sent by any row would show here. Signing in
    // doesn't add to this count.
    EXPECT_EQ(rpcs.calls(), 0);
}

// The server confirmed, but the account moved while the answer was on its
// way: the answer is dropped.
TEST_F(ReferralTransportTest, DropsAnAnswerWhenTheAccountChangedMeanwhile)
{
    // Each change is made on the fake account during the call. The sign-out is started and not
    // awaited, because the hook that runs it is a plain callback, so it is still under way when
    // the hook returns.
    const struct {
        const char *name;
        std::function<void(FakeAccount &)> change;
    } cases[] = {
        {"a new account generation", [](FakeAccount &a) { a.bumpGeneration(true); }},
        {"a silent generation step", [](FakeAccount &a) { a.bumpGeneration(false); }},
        {"a sign-in begins", [](FakeAccount &a) { a.set(Kind::recoverable, true); }},
        {"the account became a guest", [](FakeAccount &a) { a.set(Kind::guest, false); }},
        {"a sign-out begins",
         [](FakeAccount &a) { startGuarded("test sign-out", [&a]() -> QCoro::Task<> { co_await a.signOut(); }); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row left the account changed, so each row signs in afresh.
        signIn();
        // Calls add up across rows, hence a count relative to this one. Exactly one more means the
        // request was sent and not repeated after the drop.
        const int before = rpcs.calls();
        bool changed = false;
        rpcs.onCall = [&](const Json &) {
            if (!changed) {
                changed = true;
                c.change(*account);
            }
        };
        const auto failure = failureOf(transport->referralRequest(ordered(R"({"action":"state"})")));
        EXPECT_EQ(rpcs.calls(), before + 1) << "the server answered";
        EXPECT_TRUE(failsWith<NakamaSessionChangedException>(
            failure, QStringLiteral("The account changed before this operation completed.")))
            << describe(failure).toStdString();
        // The hook captures this iteration's locals by reference, so it must be cleared before
        // they go out of scope.
        rpcs.onCall = {};
        ASSERT_TRUE(spinUntil([&] { return account->kind() != Kind::unknown; })) << "a sign-out ends";
    }
}

TEST_F(ReferralTransportTest, PassesTheSessionServiceFailuresOn)
{
    signIn();
    // Queued replies are used up one per request, so each is queued just before the request it
    // answers.
    rpcs.queue(RpcReply::error(13, QStringLiteral("referral store down")));
    const auto refused = failureOf(transport->referralRequest(ordered(R"({"action":"state"})")));
    EXPECT_TRUE(failsWith<PlatformRpcException>(refused)) << describe(refused).toStdString();

    // Well-formed JSON, but an array: what is refused is the shape of the answer, with another
    // exception type than the server's own error above.
    rpcs.queue(RpcReply::ok(QStringLiteral("[1,2]")));
    const auto notObject = failureOf(transport->referralRequest(ordered(R"({"action":"state"})")));
    EXPECT_TRUE(failsWith<NakamaProtocolException>(
        notObject, QStringLiteral("tamsel_referrals returned an invalid response.")))
        << describe(notObject).toStdString();
}

TEST_F(ReferralTransportTest, TellsItsListenersOfEveryAccountOrSessionNotificationUntilDisposed)
{
    QSignalSpy spy(transport.get(), &ReferralTransport::changed);
    account->touch();
    EXPECT_EQ(spy.count(), 1) << "the controller compares stamps itself";
    signIn();
    // A lower bound, so further notifications during a sign-in don't break the test.
    EXPECT_GE(spy.count(), 3) << "the sign-in's start, the new user, its end";
    EXPECT_EQ(transport->identity(), AccountStamp::of(*account, NakamaSessionPort(nakama)));
    EXPECT_EQ(transport->identity().userId, service->currentSession()->userId);

    transport->dispose();
    // Taken after dispose(), so the comparison covers just the touch and the sign-out that follow.
    const int before = spy.count();
    account->touch();
    waitForTask(account->signOut());
    EXPECT_EQ(spy.count(), before);
    EXPECT_TRUE(transport->isDisposed());
}

TEST_F(ReferralTransportTest, InitializeRefreshesTheAccountAndSignInReportsTheOutcome)
{
    waitForTask(transport->initialize());
    EXPECT_EQ(account->refreshCount, 1);
    account->refreshFailure = std::make_exception_ptr(NakamaProtocolException(QStringLiteral("account down")));
    EXPECT_TRUE(failsWith<NakamaProtocolException>(failureOf(transport->initialize())));

    // Offered exactly when the build has an identity provider (the tests' default build has none).
    EXPECT_EQ(transport->canSignIn(), !std::string_view(BuildConfig::identityProviderOrigin).empty());
    // Succeeds even where canSignIn() is false, so that answer doesn't gate the call. The refresh
    // failure set above doesn't stop it either.
    EXPECT_TRUE(waitForTask(transport->beginForumSignIn()));
    EXPECT_EQ(transport->forumSignInIdentity(), 1);

    server.pushFault(Route::CustomAuth, Fault::fail(401, 16, QStringLiteral("Ticket refused")));
    EXPECT_NE(failureOf(transport->beginForumSignIn()), nullptr) << "the sign-in's failure passes on";
    // The number rises with a failed attempt too, from 1 to 2, so it can't be read as a count of
    // successful sign-ins.
    EXPECT_EQ(transport->forumSignInIdentity(), 2);
}
