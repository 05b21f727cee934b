// The referrals page's state over the real referral controller and
// transport, the loopback game server's referral RPC and a fake account:
// what each account state shows, the slot cards, the dialogs' checks, the
// locked actions, the code field's filter and the quiz's repaint timer.
#include "screens/referrals/referrals_screen_state.h"

#include "channel_names.h"
#include "message_channel.h"
#include "services/referrals/public_referral_consent.h"
#include "support/referral_fixture.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/clock.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kCode = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

class ReferralsScreenStateTest : public ReferralFixture {
public:
    void SetUp() override
    {
        ReferralFixture::SetUp();
        account->configured = true;
        shareChannels = std::make_shared<ChannelRegistry>();
        link = std::make_unique<ReferralsLink>(nullptr, shareChannels);
        state = std::make_unique<ReferralsScreenState>();
        state->setLink(link.get());
    }
    void TearDown() override
    {
        state.reset();
        controller.reset();
    }

    // The controller the page finds (it owns the fixture's transport: one per test).
    void useController(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        controller = makeController(limit);
    }
    // Signed in, the page open and the state loaded.
    void openSignedIn(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        useController(limit);
        signIn();
        state->setReferrals(controller.get());
        state->start();
        ASSERT_TRUE(spinUntil([&] { return state->hasSnapshot() && !state->busy(); }));
    }
    // The page's dialog answered as the person would.
    void answerPromptWith(bool yes)
    {
        ASSERT_TRUE(spinUntil([&] { return !state->promptTitle().isEmpty(); }));
        state->answerPrompt(yes);
    }

    std::unique_ptr<ReferralController> controller;
    std::shared_ptr<ChannelRegistry> shareChannels;
    std::unique_ptr<ReferralsLink> link;
    std::unique_ptr<ReferralsScreenState> state;
};

} // namespace

TEST_F(ReferralsScreenStateTest, EachAccountStateHasItsLine)
{
    // No controller at all.
    EXPECT_EQ(state->accountMode(), QStringLiteral("unavailable"));
    EXPECT_EQ(state->accountLine(), QStringLiteral("Referrals are unavailable here."));
    EXPECT_TRUE(state->locked());
    EXPECT_FALSE(state->showsProgramme());
    EXPECT_FALSE(state->signedIn());

    // Signed out, with sign-in offered.
    useController();
    state->setReferrals(controller.get());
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

TEST_F(ReferralsScreenStateTest, ACodeTypedBeforeSigningInIsStillThereAfter)
{
    useController();
    state->setReferrals(controller.get());
    state->setCodeText(kCode.toUpper());
    auto signingIn = state->signInFlow();
    EXPECT_TRUE(state->signingIn());
    waitForTask(std::move(signingIn));
    EXPECT_FALSE(state->signingIn());
    EXPECT_TRUE(state->signedIn());
    EXPECT_EQ(state->codeText(), kCode.toUpper());
}

TEST_F(ReferralsScreenStateTest, SlotCardsFollowTheirMilestones)
{
    rpcs.slotStates[0] = {.generation = 2, .milestone = QStringLiteral("invited"), .invitationId = kCode,
                          .expiresOn = QStringLiteral("2026-02-01"), .activity = std::nullopt};
    rpcs.slotStates[1] = {.generation = 5, .milestone = QStringLiteral("qualified"), .invitationId = std::nullopt,
                          .expiresOn = std::nullopt, .activity = QStringLiteral("active_this_week")};
    rpcs.slotStates[2] = {.generation = 1, .milestone = QStringLiteral("joined"), .invitationId = std::nullopt,
                          .expiresOn = std::nullopt, .activity = QStringLiteral("no_recent_activity")};
    openSignedIn();
    const auto &rows = state->slotList();
    ASSERT_EQ(rows.size(), 3);
    struct Expected {
        const char *title, *icon, *expiry, *activity, *change;
        bool revocable;
        QString code;
    } expected[] = {
        {"Slot 1: Invited", "mail_outline", "Pending invitation expires 2026-02-01 (UTC).", "", "Replace invitation",
         true, kCode},
        {"Slot 2: Qualified", "verified", "", "Recorded referral visit this week", "", false, QString()},
        {"Slot 3: Joined", "person_add", "", "No referral visit recorded this week", "Replace invitation", true,
         QString()},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(rows[i].iconName, QString::fromUtf8(expected[i].icon));
        EXPECT_EQ(rows[i].expiryLine, QString::fromUtf8(expected[i].expiry));
        EXPECT_EQ(rows[i].activityLine, QString::fromUtf8(expected[i].activity));
        EXPECT_EQ(rows[i].changeLabel, QString::fromUtf8(expected[i].change));
        EXPECT_EQ(rows[i].revocable, expected[i].revocable);
        EXPECT_EQ(rows[i].code, expected[i].code);
    }
}

TEST_F(ReferralsScreenStateTest, AnEmptySlotInvitesAtOnceAndAnIssuedOneOnlyAfterTheDialog)
{
    openSignedIn();
    EXPECT_EQ(state->slotList()[0].title, QStringLiteral("Slot 1: Available"));
    EXPECT_EQ(state->slotList()[0].changeLabel, QStringLiteral("Create invitation"));
    EXPECT_FALSE(state->slotList()[0].revocable);

    state->changeSlot(1);
    ASSERT_TRUE(spinUntil([&] { return !state->busy() && state->slotList()[0].milestone == "invited"; }));
    EXPECT_EQ(rpcs.actions().count(QStringLiteral("invite")), 1);
    EXPECT_TRUE(state->promptTitle().isEmpty()) << "no dialog for an empty slot";
    const QString firstCode = state->slotList()[0].code;
    EXPECT_EQ(firstCode.size(), 64);

    // Replacing asks first; "Cancel" sends nothing.
    const int calls = rpcs.calls();
    auto declined = state->replaceSlot(1);
    answerPromptWith(false);
    waitForTask(std::move(declined));
    EXPECT_EQ(state->promptTitle(), QStringLiteral("Replace this invitation?"));
    EXPECT_EQ(state->promptConfirm(), QStringLiteral("Replace invitation"));
    EXPECT_EQ(rpcs.calls(), calls);

    auto confirmed = state->replaceSlot(1);
    answerPromptWith(true);
    waitForTask(std::move(confirmed));
    ASSERT_TRUE(spinUntil([&] { return !state->busy(); }));
    EXPECT_EQ(rpcs.actions().count(QStringLiteral("invite")), 2);
    EXPECT_NE(state->slotList()[0].code, firstCode);

    // Revoking needs no dialog.
    state->revokeSlot(1);
    ASSERT_TRUE(spinUntil([&] { return !state->busy() && state->slotList()[0].milestone == "empty"; }));
    EXPECT_EQ(rpcs.actions().count(QStringLiteral("revoke")), 1);
}

TEST_F(ReferralsScreenStateTest, ReplacingAfterTheAccountChangedSendsNothing)
{
    rpcs.slotStates[0] = {.generation = 2, .milestone = QStringLiteral("invited"), .invitationId = kCode,
                          .expiresOn = std::nullopt, .activity = std::nullopt};
    openSignedIn();
    const int calls = rpcs.calls();
    auto replacing = state->replaceSlot(1);
    ASSERT_TRUE(spinUntil([&] { return !state->promptTitle().isEmpty(); }));
    account->bumpGeneration(true);
    state->answerPrompt(true);
    waitForTask(std::move(replacing));
    EXPECT_FALSE(rpcs.actions().mid(calls).contains(QStringLiteral("invite")));
}

TEST_F(ReferralsScreenStateTest, AnUnconfirmedChangeLocksEverythingButCopyAndShare)
{
    // The invite's answer never comes; the controller gives up and keeps it.
    openSignedIn(kShortLimit);
    rpcs.queue(RpcReply::stalled());
    waitForTask(controller->invite(controller->snapshot()->slotList()[0]));
    ASSERT_TRUE(controller->awaitingConfirmation());

    EXPECT_TRUE(state->locked());
    EXPECT_TRUE(state->showsErrorArea());
    EXPECT_TRUE(state->pendingRequest());
    EXPECT_EQ(state->retryLabel(), QStringLiteral("Retry same request"));
    EXPECT_TRUE(state->showsStaleLine());
    EXPECT_FALSE(state->optionsEnabled());
    EXPECT_FALSE(state->canSubmit());

    // Locked actions do nothing.
    const int calls = rpcs.calls();
    state->changeSlot(2);
    state->setActivity(true);
    state->startQuiz();
    waitForTask(state->confirmClaim());
    QCoreApplication::processEvents();
    EXPECT_EQ(rpcs.calls(), calls);
    EXPECT_TRUE(state->promptTitle().isEmpty());

    // Copying is never locked.
    state->copyCode(kCode);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kCode);
    EXPECT_EQ(state->notice(),
              QStringLiteral("Invitation code copied. Share it with someone creating a new Tamsel account."));
    drainStalledRequests();
}

TEST_F(ReferralsScreenStateTest, TheCodeFieldKeepsSixtyFourHexadecimalDigits)
{
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {QStringLiteral("ABCdef 0123-xyz"), QStringLiteral("ABCdef0123")},
        {kCode + QStringLiteral("ff"), kCode},
        {QStringLiteral("ghij"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(ReferralsScreenState::filterCode(c.typed), c.kept);
    }
}

TEST_F(ReferralsScreenStateTest, AClaimIsCheckedThenConfirmedForTheSameAccount)
{
    rpcs.foreignCodes = {kCode};
    openSignedIn();

    // A short code: a notice, no dialog.
    state->setCodeText(kCode.left(63));
    waitForTask(state->confirmClaim());
    EXPECT_EQ(state->notice(), QStringLiteral("Enter the 64-character invitation code."));
    EXPECT_TRUE(state->promptTitle().isEmpty());

    // Upper case is lowered; the account moving meanwhile stops it.
    state->setCodeText(QStringLiteral("  ") + kCode.toUpper());
    EXPECT_EQ(state->codeText(), kCode.toUpper()) << "the field keeps only hexadecimal digits";
    auto moved = state->confirmClaim();
    ASSERT_TRUE(spinUntil([&] { return !state->promptTitle().isEmpty(); }));
    EXPECT_EQ(state->promptTitle(), QStringLiteral("Accept this invitation?"));
    EXPECT_EQ(state->promptTexts().size(), 3);
    EXPECT_EQ(state->promptConfirm(), QStringLiteral("Accept invitation"));
    account->bumpGeneration(true);
    state->answerPrompt(true);
    waitForTask(std::move(moved));
    EXPECT_EQ(state->notice(), QStringLiteral("Your account changed. Review the invitation again."));
    EXPECT_FALSE(rpcs.actions().contains(QStringLiteral("accept")));

    // For the same account: the notice clears and the code goes out lowered.
    ASSERT_TRUE(spinUntil([&] { return !state->busy(); }));
    auto accepting = state->confirmClaim();
    answerPromptWith(true);
    waitForTask(std::move(accepting));
    ASSERT_TRUE(spinUntil([&] { return !state->busy(); }));
    EXPECT_EQ(state->notice(), QString());
    const int accept = int(rpcs.actions().indexOf(QStringLiteral("accept")));
    ASSERT_GE(accept, 0);
    EXPECT_TRUE(rpcs.payloads().at(accept).contains(kCode)) << "sent in lower case";
    EXPECT_TRUE(state->showsReceived());
    EXPECT_EQ(state->receivedStatus(),
              QStringLiteral("Your invitation is accepted. Complete the five-question quiz to continue."));
    EXPECT_TRUE(state->showsQuizControls());
    EXPECT_FALSE(state->hasAttempt());
}

TEST_F(ReferralsScreenStateTest, TheQuizIsAnsweredSubmittedAndRecorded)
{
    rpcs.received = FakeReferralRpcs::Received{};
    openSignedIn();
    state->startQuiz();
    ASSERT_TRUE(spinUntil([&] { return state->hasAttempt() && !state->busy(); }));
    ASSERT_EQ(state->questions().size(), 5);
    EXPECT_EQ(state->questions()[0].heading, QStringLiteral("Question 1 of 5"));
    EXPECT_EQ(state->questions()[4].heading, QStringLiteral("Question 5 of 5"));
    EXPECT_TRUE(state->deadlineLine().startsWith(QStringLiteral("Server deadline: ")));
    EXPECT_TRUE(state->deadlineLine().endsWith(QStringLiteral(".000Z"))) << state->deadlineLine().toStdString();
    EXPECT_TRUE(state->ticking());
    const QuestionPtr first = state->questions()[0].question.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, QuestionType::mcq);

    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(state->canSubmit());
        state->answer(i, 1);
    }
    EXPECT_EQ(state->questions()[2].chosen, QVariant(1));
    EXPECT_EQ(state->questions()[0].question.get(), first) << "a choice keeps the question record";
    ASSERT_TRUE(state->canSubmit());
    state->submitQuiz();
    ASSERT_TRUE(spinUntil([&] { return !state->busy() && !state->hasAttempt(); }));
    EXPECT_TRUE(state->recordedLine().startsWith(QStringLiteral("Quiz recorded: ")));
    EXPECT_TRUE(state->recordedLine().endsWith(
        QStringLiteral(" of 5 correct. Your regular quiz progress and score stay unchanged.")));
    EXPECT_EQ(state->receivedStatus(),
              QStringLiteral("Your quiz is recorded. Return on a later UTC day before the invitation expires."));
    EXPECT_FALSE(state->showsQuizControls());
    EXPECT_FALSE(state->ticking());
}

TEST_F(ReferralsScreenStateTest, AnExpiredAttemptShowsAtTheNextTickAndStopsTheTimer)
{
    rpcs.received = FakeReferralRpcs::Received{};
    openSignedIn();
    state->setTickInterval(10ms);
    state->startQuiz();
    ASSERT_TRUE(spinUntil([&] { return state->hasAttempt() && !state->busy(); }));
    ASSERT_TRUE(state->ticking());
    EXPECT_TRUE(state->optionsEnabled());
    QSignalSpy repaints(state.get(), &ReferralsScreenState::changed);
    ASSERT_TRUE(spinUntil([&] { return repaints.size() >= 2; })) << "the page repaints while the attempt runs";
    EXPECT_FALSE(state->attemptExpired());

    clock->advance(std::chrono::seconds(rpcs.attemptLifetimeSeconds));
    ASSERT_TRUE(spinUntil([&] { return !state->ticking(); }));
    EXPECT_TRUE(state->attemptExpired());
    EXPECT_FALSE(state->optionsEnabled());
    EXPECT_FALSE(state->canSubmit());
    state->answer(0, 1);
    EXPECT_TRUE(controller->answers().isEmpty());
}

TEST_F(ReferralsScreenStateTest, SharingThatCannotOpenSaysSoAndAnOpenSheetGetsTheTextAndAnchor)
{
    openSignedIn();
    // No share sheet listens.
    waitForTask(state->share(kCode, std::nullopt));
    EXPECT_EQ(state->notice(), QStringLiteral("Sharing could not open. You can copy the invitation code."));

    QVariantMap sent;
    shareChannels->setHandler(QString::fromLatin1(Channels::share),
                         [&](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                             EXPECT_EQ(method, QStringLiteral("shareText"));
                             sent = arguments.toMap();
                             co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("copied")}};
                         });
    waitForTask(state->share(kCode, QRectF(10, 20, 120, 40)));
    EXPECT_EQ(sent.value(QStringLiteral("text")).toString(), referralShareText(kCode));
    const QVariantMap origin = sent.value(QStringLiteral("origin")).toMap();
    EXPECT_EQ(origin.value(QStringLiteral("x")).toDouble(), 10);
    EXPECT_EQ(origin.value(QStringLiteral("height")).toDouble(), 40);

    // A malformed code fails before any sheet.
    sent.clear();
    waitForTask(state->share(QStringLiteral("xyz"), std::nullopt));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(state->notice(), QStringLiteral("Sharing could not open. You can copy the invitation code."));
}

TEST_F(ReferralsScreenStateTest, AReceivedInvitationThatExpiredShowsItsStatusWithoutQuizControls)
{
    rpcs.received = FakeReferralRpcs::Received{.milestone = QStringLiteral("expired")};
    openSignedIn();
    EXPECT_TRUE(state->showsReceived());
    EXPECT_EQ(state->receivedStatus(), QStringLiteral("Your invitation expired before qualification."));
    EXPECT_FALSE(state->showsQuizControls());
    EXPECT_FALSE(state->showsIneligible());
}
