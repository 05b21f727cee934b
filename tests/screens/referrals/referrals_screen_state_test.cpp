// The referrals page's state over the real referral controller and
// transport, the loopback game server's referral RPC and a fake account:
// what each account state shows, the sign-in that keeps the code field, the
// locked actions of every part, the notice its parts share, and the refresh
// when the app comes back.
#include "screens/referrals/referrals_screen_state.h"

#include "screens/referrals/referrals_page_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

class ReferralsScreenStateTest : public ReferralsPageFixture {
public:
    void SetUp() override
    {
        ReferralsPageFixture::SetUp();
        shareChannels = std::make_shared<ChannelRegistry>();
        link = std::make_unique<ReferralsLink>(nullptr, shareChannels);
    }
    void TearDown() override
    {
        state.reset();
        ReferralsPageFixture::TearDown();
    }

    // The page's state made with `referrals` (none: a build without the programme).
    void makeState(ReferralController *referrals)
    {
        state = std::make_unique<ReferralsScreenState>();
        state->setDeps({.referrals = referrals, .link = link.get(), .lifecycle = &lifecycle, .feedback = nullptr});
    }
    // Signed in, the page open and the state loaded.
    void openSignedIn()
    {
        useController();
        signIn();
        makeState(controller.get());
        state->start();
        ASSERT_TRUE(spinUntil([&] { return state->hasSnapshot() && !state->busy(); }));
    }

    AppLifecycle lifecycle{AppLifecycleState::resumed};
    std::shared_ptr<ChannelRegistry> shareChannels;
    std::unique_ptr<ReferralsLink> link;
    std::unique_ptr<ReferralsScreenState> state;
};

} // namespace

TEST_F(ReferralsScreenStateTest, EachAccountStateHasItsLine)
{
    // No controller at all.
    makeState(nullptr);
    EXPECT_EQ(state->accountMode(), QStringLiteral("unavailable"));
    EXPECT_EQ(state->accountLine(), QStringLiteral("Referrals are unavailable here."));
    EXPECT_TRUE(state->locked());
    EXPECT_FALSE(state->showsProgramme());
    EXPECT_FALSE(state->signedIn());

    // Signed out, with sign-in offered.
    useController();
    makeState(controller.get());
    EXPECT_EQ(state->accountMode(), QStringLiteral("signIn"));
    EXPECT_TRUE(state->accountLine().startsWith(QStringLiteral("Sign in or create your free account")));

    // Signed in: no line, the programme.
    signIn();
    state->start();
    ASSERT_TRUE(spinUntil([&] { return state->hasSnapshot() && !state->busy(); }));
    EXPECT_EQ(state->accountMode(), QStringLiteral("signedIn"));
    EXPECT_EQ(state->accountLine(), QString());
    EXPECT_TRUE(state->showsProgramme());
    EXPECT_FALSE(state->locked());
}

// Where no code can ever be accepted, the line beside the code field says
// why; where signing in or a signed-in account can accept one, it says nothing.
TEST_F(ReferralsScreenStateTest, TheCodeFieldSaysWhenNoCodeCanBeAccepted)
{
    makeState(nullptr);
    EXPECT_EQ(state->codeUnavailableLine(), QStringLiteral("No code can be accepted here: referrals are unavailable."));

    account->configured = false;
    useController();
    makeState(controller.get());
    ASSERT_EQ(state->accountMode(), QStringLiteral("noSignIn"));
    EXPECT_EQ(state->codeUnavailableLine(),
              QStringLiteral("No code can be accepted here: accepting one needs a signed-in account, and this version "
                             "of Tamsel offers no sign-in."));

    state.reset();
    account->configured = true;
    useController();
    makeState(controller.get());
    ASSERT_EQ(state->accountMode(), QStringLiteral("signIn"));
    EXPECT_EQ(state->codeUnavailableLine(), QString());
    signIn();
    state->start();
    ASSERT_TRUE(spinUntil([&] { return state->hasSnapshot() && !state->busy(); }));
    EXPECT_EQ(state->codeUnavailableLine(), QString());
}

TEST_F(ReferralsScreenStateTest, ACodeTypedBeforeSigningInIsStillThereAfter)
{
    useController();
    makeState(controller.get());
    state->claim()->setCodeText(kCode.toUpper());
    auto signingIn = state->signInFlow();
    EXPECT_TRUE(state->signingIn());
    waitForTask(std::move(signingIn));
    EXPECT_FALSE(state->signingIn());
    EXPECT_TRUE(state->signedIn());
    EXPECT_EQ(state->claim()->codeText(), kCode.toUpper());
}

TEST_F(ReferralsScreenStateTest, AnUnconfirmedChangeLocksEverythingButCopyAndShare)
{
    // The server fails the invite: whether it was made is unknown, so the
    // controller keeps it.
    openSignedIn();
    rpcs.queue(RpcReply::error(13, QStringLiteral("referral store down")));
    waitForTask(controller->invite(controller->snapshot()->slotList()[0]));
    ASSERT_TRUE(controller->awaitingConfirmation());

    EXPECT_TRUE(state->locked());
    EXPECT_TRUE(state->referralSlots()->locked());
    EXPECT_TRUE(state->showsErrorArea());
    EXPECT_TRUE(state->pendingRequest());
    EXPECT_EQ(state->retryLabel(), QStringLiteral("Retry same request"));
    EXPECT_TRUE(state->showsStaleLine());
    EXPECT_FALSE(state->quiz()->optionsEnabled());
    EXPECT_FALSE(state->quiz()->canSubmit());

    // Locked actions do nothing.
    ASSERT_TRUE(spinUntil([&] { return rpcs.actions().contains(QStringLiteral("invite")); }));
    const int calls = rpcs.calls();
    state->referralSlots()->change(2);
    state->consent()->setActivity(true);
    state->quiz()->start();
    state->claim()->setCodeText(kCode);
    waitForTask(state->claim()->confirm());
    QCoreApplication::processEvents();
    EXPECT_EQ(rpcs.calls(), calls);
    EXPECT_TRUE(state->prompt()->title().isEmpty());

    // Copying is never locked.
    state->sharing()->copy(kCode);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kCode);
    EXPECT_EQ(state->notice(),
              QStringLiteral("Invitation code copied. Share it with someone creating a new Tamsel account."));
    // A request sent after the locked actions must arrive; once it has, it
    // is the only one since, so none of them sent anything.
    rpcs.queueJson(Json::object());
    waitForTask(service->rpc(QString::fromLatin1(FakeReferralRpcs::kId)));
    EXPECT_EQ(rpcs.calls(), calls + 1) << rpcs.actions().mid(calls).join(',').toStdString();
}

TEST_F(ReferralsScreenStateTest, TheNoticeLineSaysWhatTheClaimAndTheSharingLastSaid)
{
    openSignedIn();
    state->claim()->setCodeText(kCode.left(10));
    waitForTask(state->claim()->confirm());
    EXPECT_EQ(state->notice(), QStringLiteral("Enter the 64-character invitation code."));
    waitForTask(state->sharing()->shareCode(kCode, std::nullopt));
    EXPECT_EQ(state->notice(), QStringLiteral("Sharing could not open. You can copy the invitation code."));
}

TEST_F(ReferralsScreenStateTest, TheActivitySwitchAsksOnlyForTheOtherValue)
{
    openSignedIn();
    ASSERT_FALSE(state->consent()->activityOptIn());
    const int calls = rpcs.calls();
    // Already off: asks nothing (the one consent counted below is the flip).
    state->consent()->setActivity(false);
    // Flipped as a person would, once the page takes actions again: on a
    // loaded machine a refresh may still be under way, and a switch is not
    // taken while one is.
    ASSERT_TRUE(spinUntil([&] {
        if (!controller->busy() && !state->consent()->activityOptIn()
            && rpcs.actions().mid(calls).count(QStringLiteral("consent")) == 0)
            state->consent()->setActivity(true);
        return !state->busy() && state->consent()->activityOptIn();
    })) << rpcs.actions().mid(calls).join(',').toStdString();
    EXPECT_EQ(rpcs.actions().mid(calls).count(QStringLiteral("consent")), 1)
        << rpcs.actions().mid(calls).join(',').toStdString();
}

TEST_F(ReferralsScreenStateTest, ComingBackToTheAppRefreshesTheProgramme)
{
    openSignedIn();
    const int calls = rpcs.calls();
    // Going away loads nothing: the one state request counted below is the
    // return's.
    lifecycle.setState(AppLifecycleState::paused);
    mine().slotStates[0] = {.generation = 2, .milestone = QStringLiteral("invited"), .invitationId = kCode,
                          .expiresOn = std::nullopt, .activity = std::nullopt};
    lifecycle.setState(AppLifecycleState::resumed);
    ASSERT_TRUE(spinUntil([&] {
        return !state->busy() && state->referralSlots()->list().value(0).milestone == QLatin1String("invited");
    }));
    EXPECT_EQ(rpcs.actions().mid(calls), QStringList{QStringLiteral("state")});
}

TEST_F(ReferralsScreenStateTest, AReceivedInvitationThatExpiredShowsItsStatusWithoutQuizControls)
{
    mine().received = FakeReferralRpcs::Received{.milestone = QStringLiteral("expired")};
    openSignedIn();
    EXPECT_TRUE(state->quiz()->showsReceived());
    EXPECT_EQ(state->quiz()->receivedStatus(), QStringLiteral("Your invitation expired before qualification."));
    EXPECT_FALSE(state->quiz()->showsControls());
    EXPECT_FALSE(state->showsIneligible());
}
