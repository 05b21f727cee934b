// The accepted invitation's part of the referrals page over the real
// referral controller: its status in each milestone, the quiz answered
// through its rows, submitted and recorded, the repaint timer that shows an
// attempt running out, and the locks on a quiz that can no longer be played.
#include "screens/referrals/referral_quiz.h"

#include "screens/referrals/referrals_page_fixture.h"
#include "utils/clock.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Puts the quiz part on top of the page fixture. A test that wants an invitation to be there at
// the first load sets mine().received before it calls open().
class ReferralQuizTest : public ReferralsPageFixture {
public:
    void open()
    {
        loadSignedIn();
        quiz = std::make_unique<ReferralQuiz>(controller.get(), nullptr);
    }
    // The quiz holds a raw pointer to the controller, so it goes before the base fixture is torn
    // down.
    void TearDown() override
    {
        quiz.reset();
        ReferralsPageFixture::TearDown();
    }

    std::unique_ptr<ReferralQuiz> quiz;
};

} // namespace

TEST_F(ReferralQuizTest, EachMilestoneOfTheAcceptedInvitationHasItsStatus)
{
    // The milestone alone does not decide the text or the controls: the first two rows are both
    // "joined", and the completed quiz in the second changes the status and hides the controls.
    const struct {
        FakeReferralRpcs::Received received;
        const char *status;
        bool controls;
    } cases[] = {
        {{.milestone = QStringLiteral("joined")},
         "Your invitation is accepted. Complete the five-question quiz to continue.", true},
        {{.milestone = QStringLiteral("joined"), .quizCompleted = true, .waitingForReturn = true},
         "Your quiz is recorded. Return on a later UTC day before the invitation expires.", false},
        {{.milestone = QStringLiteral("qualified"), .quizCompleted = true},
         "Your referral qualified. Thank you for returning.", false},
        {{.milestone = QStringLiteral("revoked")}, "Your invitation was revoked or replaced. It cannot qualify.",
         false},
        {{.milestone = QStringLiteral("expired")}, "Your invitation expired before qualification.", false},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // Changes the server's record under a quiz object that stays the same through all rows;
        // the refresh is what brings the new record to the page.
        mine().received = c.received;
        waitForTask(controller->refresh());
        ASSERT_TRUE(spinUntil([&] { return !controller->busy(); }));
        EXPECT_TRUE(quiz->showsReceived());
        EXPECT_EQ(quiz->receivedStatus(), QString::fromUtf8(c.status));
        EXPECT_EQ(quiz->showsControls(), c.controls);
        EXPECT_FALSE(quiz->hasAttempt());
        // The line depends on a submission made here, not on the server's record: it stays empty
        // even in the rows where quizCompleted is true.
        EXPECT_EQ(quiz->recordedLine(), QString()) << "no quiz submitted from this page";
    }

    // Nothing accepted, and no programme at all: no status.
    mine().received.reset();
    waitForTask(controller->refresh());
    ASSERT_TRUE(spinUntil([&] { return !controller->busy(); }));
    EXPECT_FALSE(quiz->showsReceived());
    EXPECT_EQ(quiz->receivedStatus(), QString());
    // A null controller is allowed and stands for no programme, so these queries must answer false
    // without reaching for it.
    ReferralQuiz none(nullptr, nullptr);
    EXPECT_FALSE(none.showsReceived());
    EXPECT_FALSE(none.optionsEnabled());
    EXPECT_FALSE(none.canSubmit());
}

TEST_F(ReferralQuizTest, TheQuizIsAnsweredSubmittedAndRecorded)
{
    mine().received = FakeReferralRpcs::Received{};
    open();
    // start() hands back no task to wait for, so the test watches for its result: an attempt is
    // present and the controller is idle again.
    quiz->start();
    ASSERT_TRUE(spinUntil([&] { return quiz->hasAttempt() && !controller->busy(); }));
    ASSERT_EQ(quiz->questions().size(), 5);
    EXPECT_EQ(quiz->questions()[0].heading, QStringLiteral("Question 1 of 5"));
    EXPECT_EQ(quiz->questions()[4].heading, QStringLiteral("Question 5 of 5"));
    EXPECT_TRUE(quiz->deadlineLine().startsWith(QStringLiteral("Server deadline: ")));
    EXPECT_TRUE(quiz->deadlineLine().endsWith(QStringLiteral(".000Z"))) << quiz->deadlineLine().toStdString();
    EXPECT_TRUE(quiz->ticking());
    // The address is kept to check below that choosing an option updates the row without replacing
    // its question record.
    const QuestionPtr first = quiz->questions()[0].question.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, QuestionType::mcq);

    // The check runs before each answer, so it sees 0, 1, 2, 3 and 4 answered questions.
    // Submitting must stay locked through all of these and open with the fifth.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(quiz->canSubmit());
        quiz->answer(i, 1);
    }
    EXPECT_EQ(quiz->questions()[2].chosen, QVariant(1));
    EXPECT_EQ(quiz->questions()[0].question.get(), first) << "a choice keeps the question record";
    ASSERT_TRUE(quiz->canSubmit());
    quiz->submit();
    // A finished submission also removes the attempt, so waiting for idle alone would not show
    // that it went through.
    ASSERT_TRUE(spinUntil([&] { return !controller->busy() && !quiz->hasAttempt(); }));
    // The start and end of the line are checked apart, leaving out the number of correct answers,
    // which depends on the questions served.
    EXPECT_TRUE(quiz->recordedLine().startsWith(QStringLiteral("Quiz recorded: ")));
    EXPECT_TRUE(quiz->recordedLine().endsWith(
        QStringLiteral(" of 5 correct. Your regular quiz progress and score stay unchanged.")));
    EXPECT_EQ(quiz->receivedStatus(),
              QStringLiteral("Your quiz is recorded. Return on a later UTC day before the invitation expires."));
    EXPECT_FALSE(quiz->showsControls());
    EXPECT_FALSE(quiz->ticking());
}

TEST_F(ReferralQuizTest, AnExpiredAttemptShowsAtTheNextTickAndStopsTheTimer)
{
    mine().received = FakeReferralRpcs::Received{};
    open();
    // Set before start() so that the timer runs at 10 ms from the beginning and the test need not
    // wait for the normal interval.
    quiz->setTickInterval(10ms);
    quiz->start();
    ASSERT_TRUE(spinUntil([&] { return quiz->hasAttempt() && !controller->busy(); }));
    ASSERT_TRUE(quiz->ticking());
    EXPECT_TRUE(quiz->optionsEnabled());
    // The spy is made after the attempt has loaded, so the signals of loading are not counted. Two
    // more without any further action show that the timer repeats.
    QSignalSpy repaints(quiz.get(), &ReferralQuiz::changed);
    ASSERT_TRUE(spinUntil([&] { return repaints.size() >= 2; })) << "the page repaints while the attempt runs";
    EXPECT_FALSE(quiz->attemptExpired());

    // Advancing by the whole lifetime and no further must be enough to expire the attempt. Moving
    // the fake clock does not itself repaint the page; the next real tick reads the new time, then
    // stops the timer.
    clock->advance(std::chrono::seconds(rpcs.attemptLifetimeSeconds));
    ASSERT_TRUE(spinUntil([&] { return !quiz->ticking(); }));
    EXPECT_TRUE(quiz->attemptExpired());
    EXPECT_FALSE(quiz->optionsEnabled());
    EXPECT_FALSE(quiz->canSubmit());
    // An answer after expiry must be dropped before it reaches the controller. None was given
    // earlier in this test, so the map must still be empty.
    quiz->answer(0, 1);
    EXPECT_TRUE(controller->answers().isEmpty());
}

TEST_F(ReferralQuizTest, AnUnconfirmedChangeLocksTheQuiz)
{
    mine().received = FakeReferralRpcs::Received{};
    open();
    // The server fails the invite: whether it was made is unknown, so the
    // controller keeps it.
    rpcs.queue(RpcReply::error(13, QStringLiteral("referral store down")));
    // The error reply is queued first, so this invite is the request that receives it. An
    // unconfirmed invite has nothing to do with the quiz itself, yet it must lock the quiz too.
    waitForTask(controller->invite(controller->snapshot()->slotList()[0]));
    ASSERT_TRUE(controller->awaitingConfirmation());

    EXPECT_FALSE(quiz->optionsEnabled());
    EXPECT_FALSE(quiz->canSubmit());
    // Counted after the failed invite, so that only later requests matter. If the count is 3 here,
    // it must be 4 after the request below; a start() that sent something would make it 5.
    const int calls = rpcs.calls();
    quiz->start();
    quiz->submit();
    // A request sent after them must arrive; once it has, it is the only one
    // since, so neither sent anything.
    rpcs.queueJson(Json::object());
    waitForTask(service->rpc(QString::fromLatin1(FakeReferralRpcs::kId)));
    EXPECT_EQ(rpcs.calls(), calls + 1) << rpcs.actions().mid(calls).join(',').toStdString();
    EXPECT_FALSE(quiz->hasAttempt());
}
