// Entering and accepting an invitation code on the referrals page over the
// real referral controller: the code field's filter, the check before the
// dialog, the dialog's texts, an account that changed meanwhile, and the
// accept sent in lower case.
#include "screens/referrals/referral_code_claim.h"

#include "screens/referrals/referral_quiz.h"
#include "screens/referrals/referrals_page_fixture.h"

namespace {

class ReferralCodeClaimTest : public ReferralsPageFixture {
public:
    void open()
    {
        loadSignedIn();
        claim = std::make_unique<ReferralCodeClaim>(controller.get(), &prompt);
        QObject::connect(claim.get(), &ReferralCodeClaim::noticed, [this](const QString &text) { notice = text; });
    }
    void TearDown() override
    {
        claim.reset();
        ReferralsPageFixture::TearDown();
    }

    ReferralPrompt prompt;
    std::unique_ptr<ReferralCodeClaim> claim;
    // What the page's notice line says.
    QString notice;
};

} // namespace

TEST_F(ReferralCodeClaimTest, TheCodeFieldKeepsSixtyFourHexadecimalDigits)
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
        EXPECT_EQ(ReferralCodeClaim::filterCode(c.typed), c.kept);
    }
}

// A pasted text holding one run of exactly 64 hexadecimal digits keeps that
// run, whatever words stand around it (their hex letters included); any
// other text keeps its digits up to 64, and a cut is told under the field.
TEST_F(ReferralCodeClaimTest, APastedCodeAmongWordsIsTakenWholeAndACutIsTold)
{
    const QString other = QString(64, QLatin1Char('b'));
    const struct {
        const char *name;
        QString pasted;
        QString kept;
        bool shortened;
    } cases[] = {
        {"after a label", QStringLiteral("My invitation code: ") + kCode, kCode, false},
        {"inside a sentence", QStringLiteral("Use ") + kCode.toUpper() + QStringLiteral(" today, friend."),
         kCode.toUpper(), false},
        {"split by a dash", kCode.left(10) + QStringLiteral("-") + kCode.mid(10), kCode, false},
        {"a run of 66", kCode + QStringLiteral("ff"), kCode, true},
        {"two codes", QStringLiteral("code ") + kCode + QStringLiteral(" or ") + other,
         (QStringLiteral("cde") + kCode).left(64), true},
        {"words only", QStringLiteral("ABCdef 0123-xyz"), QStringLiteral("ABCdef0123"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ReferralCodeClaim::KeptCode kept = ReferralCodeClaim::keepCode(c.pasted);
        EXPECT_EQ(kept.code, c.kept);
        EXPECT_EQ(kept.shortened, c.shortened);

        ReferralCodeClaim field(nullptr, &prompt);
        EXPECT_EQ(field.takeEdit(c.pasted), c.kept);
        EXPECT_EQ(field.codeText(), c.kept);
        EXPECT_EQ(field.codeNote().isEmpty(), !c.shortened) << field.codeNote().toStdString();
        // The next edit that fits clears the note.
        field.takeEdit(c.kept.left(10));
        EXPECT_EQ(field.codeNote(), QString());
    }
    ReferralCodeClaim field(nullptr, &prompt);
    field.takeEdit(kCode + QStringLiteral("a"));
    EXPECT_EQ(field.codeNote(), QStringLiteral("The code was shortened to its first 64 characters. Check it against "
                                               "the invitation you were sent."));
}

TEST_F(ReferralCodeClaimTest, AClaimIsCheckedThenConfirmedForTheSameAccount)
{
    const QString code = invitationOfAnotherAccount();
    open();
    ReferralQuiz received(controller.get(), nullptr);

    // A short code: a notice, no dialog.
    claim->setCodeText(code.left(63));
    waitForTask(claim->confirm());
    EXPECT_EQ(notice, QStringLiteral("Enter the 64-character invitation code."));
    EXPECT_TRUE(prompt.title().isEmpty());

    // Upper case is lowered; the account moving meanwhile stops it.
    claim->setCodeText(QStringLiteral("  ") + code.toUpper());
    EXPECT_EQ(claim->codeText(), code.toUpper()) << "the field keeps only hexadecimal digits";
    auto moved = claim->confirm();
    ASSERT_TRUE(spinUntil([&] { return !prompt.title().isEmpty(); }));
    EXPECT_EQ(prompt.title(), QStringLiteral("Accept this invitation?"));
    EXPECT_EQ(prompt.texts().size(), 3);
    EXPECT_EQ(prompt.confirmLabel(), QStringLiteral("Accept invitation"));
    account->bumpGeneration(true);
    prompt.answer(true);
    waitForTask(std::move(moved));
    EXPECT_EQ(notice, QStringLiteral("Your account changed. Review the invitation again."));
    EXPECT_FALSE(rpcs.actions().contains(QStringLiteral("accept")));

    // For the same account: the notice clears and the code goes out lowered.
    ASSERT_TRUE(spinUntil([&] { return !controller->busy(); }));
    auto accepting = claim->confirm();
    answerPromptWith(prompt, true);
    waitForTask(std::move(accepting));
    ASSERT_TRUE(spinUntil([&] { return !controller->busy(); }));
    EXPECT_EQ(notice, QString());
    const int accept = int(rpcs.actions().indexOf(QStringLiteral("accept")));
    ASSERT_GE(accept, 0);
    EXPECT_TRUE(rpcs.payloads().at(accept).contains(code)) << "sent in lower case";
    EXPECT_TRUE(received.showsReceived());
    EXPECT_EQ(received.receivedStatus(),
              QStringLiteral("Your invitation is accepted. Complete the five-question quiz to continue."));
    EXPECT_TRUE(received.showsControls());
    EXPECT_FALSE(received.hasAttempt());
}

TEST_F(ReferralCodeClaimTest, DecliningTheDialogSendsNothingAndKeepsTheCode)
{
    const QString code = invitationOfAnotherAccount();
    open();
    claim->setCodeText(code);
    const int calls = rpcs.calls();
    auto declined = claim->confirm();
    answerPromptWith(prompt, false);
    waitForTask(std::move(declined));
    EXPECT_EQ(rpcs.calls(), calls);
    EXPECT_EQ(claim->codeText(), code);
    EXPECT_EQ(notice, QString());
}

// Invitations belong to the account that issued them: the inviter cannot
// take its own code, another account signed in on this device takes it, and
// a third account then finds it gone. Each refusal is said on the page and
// changes nothing.
TEST_F(ReferralCodeClaimTest, AnInvitationIsTakenOnceAndNeverByItsInviter)
{
    open();
    waitForTask(controller->invite(controller->snapshot()->slotList()[0]));
    ASSERT_TRUE(spinUntil([&] { return !controller->busy(); }));
    ASSERT_TRUE(controller->snapshot()->slotList()[0].invitationId().has_value());
    const QString code = *controller->snapshot()->slotList()[0].invitationId();
    ReferralQuiz received(controller.get(), nullptr);

    const auto claimAs = [&](const QString &expectedError) {
        const qsizetype accepts = rpcs.actions().count(QStringLiteral("accept"));
        claim->setCodeText(code);
        auto accepting = claim->confirm();
        answerPromptWith(prompt, true);
        waitForTask(std::move(accepting));
        ASSERT_TRUE(spinUntil([&] { return !controller->busy(); }));
        EXPECT_EQ(rpcs.actions().count(QStringLiteral("accept")), accepts + 1);
        EXPECT_EQ(controller->error().value_or(QString()), expectedError);
    };
    claimAs(QStringLiteral("You cannot accept your own invitation."));
    EXPECT_FALSE(received.showsReceived());
    EXPECT_EQ(mine().slotStates[0].milestone, QStringLiteral("invited"));

    signIn();
    ASSERT_TRUE(spinUntil([&] { return rpcs.callers().last() != me && !controller->busy() && controller->snapshot(); }));
    const QString second = rpcs.callers().last();
    claimAs(QString());
    EXPECT_TRUE(received.showsReceived());
    EXPECT_EQ(rpcs.account(second).received->milestone, QStringLiteral("joined"));
    EXPECT_EQ(mine().slotStates[0].milestone, QStringLiteral("joined"));

    signIn();
    ASSERT_TRUE(spinUntil([&] { return rpcs.callers().last() != second && !controller->busy() && controller->snapshot(); }));
    claimAs(QStringLiteral("This invitation has expired, was replaced or was revoked."));
    EXPECT_FALSE(received.showsReceived());
    EXPECT_TRUE(rpcs.account(rpcs.callers().last()).recipientEligible);
}
