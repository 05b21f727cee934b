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

TEST_F(ReferralCodeClaimTest, AClaimIsCheckedThenConfirmedForTheSameAccount)
{
    rpcs.foreignCodes = {kCode};
    open();
    ReferralQuiz received(controller.get(), nullptr);

    // A short code: a notice, no dialog.
    claim->setCodeText(kCode.left(63));
    waitForTask(claim->confirm());
    EXPECT_EQ(notice, QStringLiteral("Enter the 64-character invitation code."));
    EXPECT_TRUE(prompt.title().isEmpty());

    // Upper case is lowered; the account moving meanwhile stops it.
    claim->setCodeText(QStringLiteral("  ") + kCode.toUpper());
    EXPECT_EQ(claim->codeText(), kCode.toUpper()) << "the field keeps only hexadecimal digits";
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
    EXPECT_TRUE(rpcs.payloads().at(accept).contains(kCode)) << "sent in lower case";
    EXPECT_TRUE(received.showsReceived());
    EXPECT_EQ(received.receivedStatus(),
              QStringLiteral("Your invitation is accepted. Complete the five-question quiz to continue."));
    EXPECT_TRUE(received.showsControls());
    EXPECT_FALSE(received.hasAttempt());
}

TEST_F(ReferralCodeClaimTest, DecliningTheDialogSendsNothingAndKeepsTheCode)
{
    rpcs.foreignCodes = {kCode};
    open();
    claim->setCodeText(kCode);
    const int calls = rpcs.calls();
    auto declined = claim->confirm();
    answerPromptWith(prompt, false);
    waitForTask(std::move(declined));
    EXPECT_EQ(rpcs.calls(), calls);
    EXPECT_EQ(claim->codeText(), kCode);
    EXPECT_EQ(notice, QString());
}
