/*
 * Drives the referral controller against a scripted server and checks what it sends, shows and
 * keeps. A change is held as pending until the server answers it, and a confirmed change is
 * followed by a read of the state, whose answer replaces the snapshot. The tests bend that path by
 * holding answers back, editing them or changing the account while one is on its way. Most run on
 * a signed-in fixture whose tally counts the controller's notifications. The sign-in test at the
 * end uses a small transport of its own, so that it can decide when a sign-in finishes.
 */
#include "services/referrals/referral_controller.h"

#include "services/referrals/referral_protocol.h"
#include "support/referral_fixture.h"
#include "support/signal_tally.h"
#include "utils/clock.h"
#include "utils/completion.h"
#include "utils/guarded_start.h"
#include "utils/random_source.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using Kind = AccountPort::Kind;

namespace {

// Every notification of the controller.
std::unique_ptr<SignalTally> notificationsOf(const ReferralController &controller)
{
    using C = ReferralController;
    // One count covers these signals together, so an unchanged count shows that none of them
    // fired, while a test that cares about a particular signal adds its own spy.
    return std::make_unique<SignalTally>(&controller, &C::busyChanged, &C::availableChanged, &C::signedInChanged,
                                         &C::canSignInChanged, &C::errorChanged, &C::awaitingConfirmationChanged,
                                         &C::canSubmitChanged, &C::snapshotChanged, &C::quizChanged);
}

// The text for a change whose outcome is unknown. It is also shown when the change was confirmed
// but the read after it timed out, so seeing it does not prove that a request is still pending.
const QString kChangeFailed = QStringLiteral("Referrals could not be reached or verified. Retry keeps the same request.");
const QString kReadFailed = QStringLiteral("Referral status could not be reached or verified. Try again.");
// A well-formed code: 64 lower-case hexadecimal digits. The malformed ones are derived from it by
// changing the case or the length.
const QString kCode = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// Turns a missing error into visible text, so a failed comparison prints something readable and no
// error cannot be mistaken for an empty one.
QString errorOf(const ReferralController &controller)
{
    return controller.error().value_or(QStringLiteral("<none>"));
}

// Dumps the pending request as JSON text with its fields in their sent order, which lets a test
// compare it with a recorded payload character by character.
std::string pendingText(const ReferralController &controller)
{
    const auto pending = controller.pendingMutation();
    return pending ? pending->dump() : std::string("<none>");
}

} // namespace

class ReferralControllerTest : public ReferralFixture {
public:
    void SetUp() override
    {
        ReferralFixture::SetUp();
        // Signing in comes before the controller exists, so the controller starts out signed in
        // and the sign-in adds nothing to the tally.
        signIn();
        controller = makeController();
        spy = notificationsOf(*controller);
    }

    void TearDown() override
    {
        // The tally points at the controller, so it has to go first.
        spy.reset();
        controller.reset();
    }

    // For the tests whose answers are held back: the controller gives up first.
    void useShortLimit()
    {
        // Assigning the new controller destroys the old one, so the tally on the old one is
        // dropped beforehand and a new one is attached afterwards.
        spy.reset();
        controller = makeController(kShortLimit);
        spy = notificationsOf(*controller);
    }

    void load()
    {
        waitForTask(controller->refresh());
        // A fatal assertion in a helper returns from the helper alone: the test is marked as
        // failed but its next lines still run. The same holds in holdAttempt.
        ASSERT_TRUE(controller->snapshot().has_value()) << errorOf(*controller).toStdString();
    }

    // An attempt held, as after a confirmed "quiz_start".
    void holdAttempt()
    {
        // A default entry reads back as joined with the quiz not completed. Setting it again on
        // each call lets the table tests use this helper after a row has changed the entry. The
        // helper makes three calls: the state, the start and the state read after the start.
        mine().received = FakeReferralRpcs::Received{};
        load();
        waitForTask(controller->startQuiz());
        ASSERT_TRUE(controller->attempt().has_value()) << errorOf(*controller).toStdString();
    }

    // The next answer of the server, whatever it is asked.
    void scriptNext(const Json &answer) { rpcs.queueJson(answer); }
    // The answer after `afterCalls` more calls is held back.
    void holdCall(int afterCalls)
    {
        // The counter already includes the current call when onCall runs. With 2 calls made and
        // afterCalls 1, at is 3: call 3 passes because 3 is not 4, and call 4 is held. The
        // condition matches one count, so a single answer is queued. The test has to clear onCall
        // itself.
        const int at = rpcs.calls() + afterCalls;
        rpcs.onCall = [this, at](const Json &) {
            if (rpcs.calls() == at + 1)
                rpcs.queue(heldAnswer());
        };
    }

    std::unique_ptr<ReferralController> controller;
    std::unique_ptr<SignalTally> spy;
};

TEST_F(ReferralControllerTest, LoadsTheStateOnceForTwoRefreshesInARow)
{
    // The list counts from 0 while the protocol counts slots from 1, so index 1 is the middle one
    // of the three slots.
    mine().slotStates[1].milestone = QStringLiteral("qualified");
    mine().slotStates[1].generation = 4;
    QSignalSpy busy(controller.get(), &ReferralController::busyChanged);
    QSignalSpy snapshot(controller.get(), &ReferralController::snapshotChanged);
    // The task runs up to its first wait as soon as it is called, which is why busy is already
    // true on the next line. The second refresh therefore arrives while the first is still under
    // way, and both must finish on a single request.
    auto first = controller->refresh();
    EXPECT_TRUE(controller->busy());
    waitForTask(controller->refresh());
    waitForTask(std::move(first));

    EXPECT_EQ(rpcs.actions(), QStringList{"state"});
    EXPECT_EQ(rpcs.payloads().first(), QStringLiteral(R"({"action":"state"})"));
    EXPECT_FALSE(controller->busy());
    EXPECT_TRUE(controller->available());
    ASSERT_TRUE(controller->snapshot());
    ASSERT_EQ(controller->snapshot()->slotList().size(), 3);
    EXPECT_EQ(controller->snapshot()->slotList()[1].milestone(), QStringLiteral("qualified"));
    EXPECT_EQ(controller->snapshot()->slotList()[1].generation(), 4);
    EXPECT_EQ(controller->error(), std::nullopt);
    EXPECT_EQ(busy.count(), 2) << "busy, then done";
    EXPECT_EQ(snapshot.count(), 1);
}

// Each change: "action" first, its fields in order, a new key last; once
// confirmed the state is read again.
TEST_F(ReferralControllerTest, SendsEachChangeWithItsFieldsInOrderAndReloadsOnceConfirmed)
{
    load();
    // The code has to come from a different account, because this one is going to accept it.
    const QString code = invitationOfAnotherAccount();
    // The key is random, so its shape is matched instead of its value. The closing brace in the
    // pattern also makes it the last field.
    const QString key = QStringLiteral(R"("idempotency_key":"[0-9a-f]{32}"})");
    // The rows build on each other. Invite moves slot 1 from generation 0 to 1, so revoke has to
    // send 1. Accept supplies the joined invitation under which the quiz is then started. The
    // lambdas read the snapshot when they run, not when the table is built, and so see the
    // generation reloaded after the row before.
    const struct {
        const char *name;
        std::function<QCoro::Task<>()> run;
        QString pattern;
    } cases[] = {
        {"invite", [&] { return controller->invite(controller->snapshot()->slotList()[0]); },
         QStringLiteral(R"(\A\{"action":"invite","slot":1,"expected_generation":0,)") + key},
        {"revoke", [&] { return controller->revoke(controller->snapshot()->slotList()[0]); },
         QStringLiteral(R"(\A\{"action":"revoke","slot":1,"expected_generation":1,)") + key},
        {"consent", [&] { return controller->consent(true); },
         QStringLiteral(R"(\A\{"action":"consent","activity_opt_in":true,)") + key},
        {"accept", [&] { return controller->accept(code); },
         QStringLiteral(R"(\A\{"action":"accept","invitation_id":")") + code + QStringLiteral(R"(",)") + key},
        {"quiz_start", [&] { return controller->startQuiz(); }, QStringLiteral(R"(\A\{"action":"quiz_start",)") + key},
    };
    QStringList keys;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = rpcs.calls();
        waitForTask(c.run());
        // One call for the change and one for the state read that follows it. The change is
        // therefore at index before, and the read is the last action.
        ASSERT_EQ(rpcs.calls(), before + 2);
        const QString sent = rpcs.payloads()[before];
        // The pattern is anchored at both ends. Unlike a dollar sign, the \z at the end does not
        // tolerate a trailing line break, so the payload must match to its last character.
        EXPECT_TRUE(QRegularExpression(c.pattern + QStringLiteral("\\z")).match(sent).hasMatch())
            << sent.toStdString();
        keys.append(rpcs.requests()[before]["idempotency_key"].get<std::string>().c_str());
        EXPECT_EQ(rpcs.actions().last(), QStringLiteral("state"));
        EXPECT_EQ(controller->error(), std::nullopt) << errorOf(*controller).toStdString();
        EXPECT_EQ(pendingText(*controller), "<none>");
        EXPECT_FALSE(controller->busy());
    }
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 5) << "a new key for every change";
    EXPECT_TRUE(controller->snapshot()->activityOptIn());
    // Slot 1 was invited and then revoked, so it reads as empty again.
    EXPECT_EQ(controller->snapshot()->slotList()[0].milestone(), QStringLiteral("empty"));
    EXPECT_EQ(controller->snapshot()->receivedMilestone(), QStringLiteral("joined"));
    EXPECT_TRUE(controller->attempt().has_value());
}

TEST_F(ReferralControllerTest, AnUnconfirmedChangeBlocksOthersAndOnlyItsRetryIsSent)
{
    useShortLimit();
    load();
    // Copies, because the snapshot they come from is replaced by later reads.
    const ReferralSlot first = controller->snapshot()->slotList()[0];
    const ReferralSlot second = controller->snapshot()->slotList()[1];
    // The queued answer is held back, so the invite runs into the short limit without learning
    // whether the server accepted it.
    rpcs.queue(heldAnswer());
    waitForTask(controller->invite(first));
    EXPECT_EQ(errorOf(*controller), kChangeFailed);
    const QString invite = rpcs.payloads().last();
    EXPECT_EQ(QString::fromStdString(pendingText(*controller)), invite) << "kept as sent, key included";
    EXPECT_TRUE(controller->awaitingConfirmation());

    // Two calls so far: the load and the invite. The refresh below is call 3, the retry call 4 and
    // its follow-up read call 5, which gives before + 3. Payloads count from 0, so the retry is at
    // index before + 1.
    const int before = rpcs.calls();
    const int notified = spy->count();
    // A different slot and a different kind of change, to show that the block covers more than a
    // repeat of the pending invite.
    waitForTask(controller->revoke(second));
    waitForTask(controller->consent(true));
    EXPECT_EQ(rpcs.calls(), before) << "nothing else is sent";
    EXPECT_EQ(spy->count(), notified) << "and nothing is shown";
    EXPECT_EQ(errorOf(*controller), kChangeFailed);

    waitForTask(controller->refresh());
    EXPECT_EQ(rpcs.actions().last(), QStringLiteral("state")) << "reads still run";
    EXPECT_EQ(QString::fromStdString(pendingText(*controller)), invite);

    // Sending the same key again lets the server recognise the request, so an invite that did get
    // through the first time is not made twice.
    waitForTask(controller->retry());
    ASSERT_EQ(rpcs.calls(), before + 3);
    EXPECT_EQ(rpcs.payloads()[before + 1], invite) << "the identical request";
    EXPECT_EQ(pendingText(*controller), "<none>");
    EXPECT_EQ(controller->error(), std::nullopt);
    EXPECT_EQ(controller->snapshot()->slotList()[0].milestone(), QStringLiteral("invited"));

    waitForTask(controller->retry());
    EXPECT_EQ(rpcs.actions().last(), QStringLiteral("state")) << "with nothing pending a retry loads";
    // Let go only now, long after the controller stopped waiting, so that the late answer cannot
    // influence the checks above.
    releaseHeldAnswers();
}

TEST_F(ReferralControllerTest, ATimeOutGivesTheReadOrTheChangeText)
{
    useShortLimit();
    load();
    rpcs.queue(heldAnswer());
    // A timed-out read leaves nothing pending, because repeating it needs no key and changes
    // nothing on the server.
    waitForTask(controller->refresh());
    EXPECT_EQ(errorOf(*controller), kReadFailed);
    EXPECT_TRUE(controller->snapshot().has_value()) << "the old state stays";
    EXPECT_EQ(pendingText(*controller), "<none>");
    EXPECT_FALSE(controller->busy());

    // Confirmed, but the follow-up read never comes back.
    holdCall(1);
    // The load and the timed-out refresh were calls 1 and 2, so the consent is call 3 and passes,
    // and its follow-up read is call 4 and is held.
    waitForTask(controller->consent(true));
    EXPECT_EQ(rpcs.actions().mid(rpcs.calls() - 2), (QStringList{"consent", "state"}));
    // The text follows the kind of run, not the request that failed: it was a read that timed out,
    // but inside a change.
    EXPECT_EQ(errorOf(*controller), kChangeFailed);
    EXPECT_EQ(pendingText(*controller), "<none>") << "the server confirmed it";
    EXPECT_FALSE(controller->busy());
    rpcs.onCall = {};
    releaseHeldAnswers();
}

// The change was confirmed; only the state read after it is refused. Its
// cause names the text, and its "available" is not read.
TEST_F(ReferralControllerTest, ARefusedReadAfterAConfirmedChangeShowsItsCause)
{
    const struct {
        const char *name;
        Json refusal;
        QString text;
    } cases[] = {
        {"a known cause", FakeReferralRpcs::refusal(QStringLiteral("stale_generation")),
         referralFailure(QStringLiteral("stale_generation"))},
        {"the programme switched off", FakeReferralRpcs::refusal(QStringLiteral("activation_disabled"), false),
         QStringLiteral("Referrals are not available in this deployment.")},
        {"a numeric cause", [] {
             Json out = FakeReferralRpcs::envelope(false);
             out["cause"] = 7;
             return out;
         }(),
         QStringLiteral("The server could not complete this referral action. Refresh its status and try again.")},
        {"no cause", FakeReferralRpcs::envelope(false),
         QStringLiteral("The server could not complete this referral action. Refresh its status and try again.")},
    };
    load();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReferralSnapshot> before = controller->snapshot();
        // Replaces state answers alone, so the server still confirms the consent and the refusal
        // hits just the read after it.
        rpcs.edit = [&](Json &answer, const Json &request) {
            if (request["action"] == "state")
                answer = c.refusal;
        };
        // No row's read is applied, so the snapshot keeps the value first loaded and each row
        // sends the same opposite value.
        waitForTask(controller->consent(!controller->snapshot()->activityOptIn()));
        // The lambda refers to this row's loop variables and must not outlive the iteration.
        rpcs.edit = {};
        EXPECT_EQ(rpcs.actions().mid(rpcs.calls() - 2), (QStringList{"consent", "state"}));
        EXPECT_EQ(errorOf(*controller), c.text);
        EXPECT_EQ(pendingText(*controller), "<none>") << "the change was confirmed";
        EXPECT_TRUE(controller->available());
        EXPECT_EQ(controller->snapshot(), before);
        EXPECT_FALSE(controller->busy());
    }
}

TEST_F(ReferralControllerTest, AnAccountSwitchDropsTheAnswerEmptiesEverythingAndLoadsAgain)
{
    holdAttempt();
    // Gives the answers something to lose, so that finding them empty at the switch means they
    // were cleared.
    controller->answer(0, 1);
    const QString firstUser = service->currentSession()->userId;
    // The fields start as true, so the checks further down fail if the hook never got as far as
    // recording the controller's state.
    struct Seen {
        bool busy = true;
        bool pending = true;
        bool attempt = true;
        bool answers = true;
        bool snapshot = true;
    } atSwitch;
    // Runs while the server handles the request, before its answer reaches the controller. The
    // switch therefore falls between sending and receiving.
    rpcs.onCall = [&](const Json &request) {
        if (request["action"] != "consent")
            return;
        // Account 2 begins to sign in while the answer is on its way; the
        // sign-in's start notifies at once.
        startGuarded("test sign-in", [this]() -> QCoro::Task<> { co_await account->signIn(); });
        // Read straight after the sign-in has begun, without returning to the event loop. This
        // shows that the reset happens inside the account's notification and not at some later
        // point.
        atSwitch = {controller->busy(), controller->awaitingConfirmation(), controller->attempt().has_value(),
                    !controller->answers().isEmpty(), controller->snapshot().has_value()};
    };
    auto consenting = controller->consent(true);
    // The change is recorded as pending before the first wait, so it is visible as soon as the
    // call returns.
    EXPECT_TRUE(controller->awaitingConfirmation());
    waitForTask(std::move(consenting));
    rpcs.onCall = {};

    EXPECT_FALSE(atSwitch.busy);
    EXPECT_FALSE(atSwitch.pending);
    EXPECT_FALSE(atSwitch.attempt);
    EXPECT_FALSE(atSwitch.answers);
    EXPECT_FALSE(atSwitch.snapshot);
    // Nothing in the test asks for this load. The account's own notifications start it, so there
    // is no task to wait for and the loop has to spin until the second account has settled and its
    // state is in.
    ASSERT_TRUE(spinUntil([&] {
        return account->serial() == 2 && !account->busy() && controller->snapshot().has_value() && !controller->busy();
    }));
    EXPECT_NE(service->currentSession()->userId, firstUser);
    EXPECT_EQ(controller->identity().userId, service->currentSession()->userId);
    EXPECT_EQ(pendingText(*controller), "<none>");
    EXPECT_EQ(controller->error(), std::nullopt) << "the dropped answer leaves no text";
    // The retired run sent no follow-up; the new account loads its own state.
    EXPECT_EQ(rpcs.actions().mid(rpcs.actions().indexOf("consent")), (QStringList{"consent", "state"}));
}

TEST_F(ReferralControllerTest, ASilentStampChangeRetiresTheRunWithoutApplyingIt)
{
    load();
    // Changes the stamp without a notification while the answer is on its way. The run can notice
    // this only by comparing stamps when it resumes.
    rpcs.onCall = [this](const Json &) { account->bumpGeneration(false); };
    waitForTask(controller->invite(controller->snapshot()->slotList()[2]));
    EXPECT_TRUE(controller->busy()) << "a retired run clears nothing; only the account notification resets";
    // The load and the invite. A run that was still current would have added a third call to read
    // the state.
    EXPECT_EQ(rpcs.calls(), 2);
    // Cleared before the touch, because otherwise the reload would bump the stamp as well and be
    // retired in the same way.
    rpcs.onCall = {};
    // Delivers the missing notification. The reset is finished when this returns, as the next
    // checks show, while the reload is still to come.
    account->touch();
    EXPECT_FALSE(controller->busy());
    EXPECT_FALSE(controller->snapshot().has_value());
    EXPECT_EQ(pendingText(*controller), "<none>");
    ASSERT_TRUE(spinUntil([&] { return controller->snapshot().has_value() && !controller->busy(); }));
    EXPECT_EQ(controller->snapshot()->slotList()[2].milestone(), QStringLiteral("invited")) << "as the server says";
}

TEST_F(ReferralControllerTest, RunsTheParticipationQuizFromStartToRecorded)
{
    mine().received = FakeReferralRpcs::Received{};
    load();
    EXPECT_EQ(controller->snapshot()->receivedMilestone(), QStringLiteral("joined"));
    EXPECT_FALSE(controller->snapshot()->quizCompleted());

    waitForTask(controller->startQuiz());
    // The questions are indexed below, so the test stops here if there is no attempt.
    ASSERT_TRUE(controller->attempt());
    ASSERT_EQ(controller->attempt()->questions().size(), 5);
    EXPECT_EQ(controller->attempt()->questions()[2].options(), (QStringList{"Sunflower", "Flax", "Pumpkin"}));
    EXPECT_TRUE(controller->answers().isEmpty());
    EXPECT_TRUE(controller->attempt().has_value()) << "the follow-up state keeps it while the quiz is open";

    // The right option for each of the five questions, as indexes from 0. The loop answers the
    // first four, which leaves the quiz one short.
    const int correct[] = {0, 0, 1, 0, 2};
    for (int i = 0; i < 4; ++i)
        controller->answer(i, correct[i]);
    EXPECT_FALSE(controller->canSubmit());
    const int before = rpcs.calls();
    waitForTask(controller->submitQuiz());
    EXPECT_EQ(rpcs.calls(), before) << "four answers send nothing";

    // The later choice replaces the earlier one: option 3 is overwritten by option 2, and the
    // payload below ends in 2.
    controller->answer(4, 3);
    controller->answer(4, correct[4]); // the choice can change
    EXPECT_TRUE(controller->canSubmit());
    // Saved now, because a confirmed submission drops the attempt along with its id.
    const QString attemptId = controller->attempt()->attemptId();
    waitForTask(controller->submitQuiz());

    ASSERT_EQ(rpcs.calls(), before + 2);
    EXPECT_EQ(rpcs.payloads()[before],
              QStringLiteral(R"({"action":"quiz_submit","attempt_id":"%1","choices":[0,0,1,0,2]})").arg(attemptId))
        << "no key; the choices in question order";
    // The count comes with the answer to the submission and outlives the attempt it belongs to.
    EXPECT_EQ(controller->correctCount(), 5);
    EXPECT_FALSE(controller->attempt().has_value());
    EXPECT_TRUE(controller->answers().isEmpty());
    EXPECT_TRUE(controller->snapshot()->quizCompleted()) << "the state read after it";
    EXPECT_EQ(controller->error(), std::nullopt);

    waitForTask(controller->startQuiz());
    EXPECT_EQ(errorOf(*controller), QStringLiteral("Your quiz is already recorded. Return on a later UTC day before "
                                                   "the invitation expires."));
}

TEST_F(ReferralControllerTest, AResumedAttemptKeepsItsAnswersAndAChangedOneIsRefused)
{
    holdAttempt();
    controller->answer(0, 1);
    controller->answer(1, 0);
    const QString held = controller->attempt()->attemptId();

    // The server hands out the attempt that is still open. It matches the held one in full, so the
    // two answers stay.
    waitForTask(controller->startQuiz());
    EXPECT_EQ(controller->attempt()->attemptId(), held);
    EXPECT_EQ(controller->answers().size(), 2) << "the same attempt resumed";

    // Moves the deadline on the server alone. The same id then arrives with different contents,
    // which the controller treats as an unconfirmed start: it keeps the old attempt and leaves the
    // request pending.
    mine().attempt->expiresAt = mine().attempt->expiresAt.addSecs(60);
    waitForTask(controller->startQuiz());
    EXPECT_EQ(errorOf(*controller), kChangeFailed) << "same id, another deadline";
    EXPECT_EQ(controller->attempt()->expiresAt(), mine().attempt->expiresAt.addSecs(-60)) << "the old one kept";
    EXPECT_EQ(controller->answers().size(), 2);
    ASSERT_TRUE(controller->awaitingConfirmation());

    waitForTask(controller->refresh());
    EXPECT_TRUE(controller->awaitingConfirmation()) << "a read leaves the pending start";
    // Puts the deadline back, so that the changed option is now the single difference from the
    // held attempt.
    mine().attempt->expiresAt = mine().attempt->expiresAt.addSecs(-60);
    mine().attempt->questions[3].options[1] = QStringLiteral("Lentils");
    waitForTask(controller->retry());
    EXPECT_EQ(errorOf(*controller), kChangeFailed) << "same id, other questions";

    // A different id makes it another attempt, so there is nothing left to compare it with. The
    // retry takes it whole, changed option included, and the answers to the old one go.
    mine().attempt->id = QString(64, QLatin1Char('b'));
    waitForTask(controller->retry());
    EXPECT_EQ(controller->error(), std::nullopt);
    EXPECT_EQ(controller->attempt()->attemptId(), mine().attempt->id);
    EXPECT_TRUE(controller->answers().isEmpty()) << "a new attempt starts empty";
}

TEST_F(ReferralControllerTest, AnswersOnlyWithinTheQuestionsOptionsAndBeforeTheDeadline)
{
    holdAttempt();
    // The accepted rows use the last option of a question and the refused ones lie just outside:
    // question 0 has four options, so 3 is taken and 4 is not, and question 1 has two. Questions
    // run from 0 to 4, so 5 and -1 name none.
    const struct {
        int question;
        int option;
        bool taken;
    } cases[] = {
        {0, 3, true}, {0, 4, false}, {1, 1, true}, {1, 2, false}, {5, 0, false}, {-1, 0, false}, {2, -1, false},
    };
    for (const auto &c : cases) {
        // A taken answer is recognised by the map changing, so each accepted row has to store a
        // value that was not there before.
        const QMap<int, int> before = controller->answers();
        controller->answer(c.question, c.option);
        EXPECT_EQ(controller->answers() != before, c.taken) << c.question << "/" << c.option;
    }
    // The table has already answered questions 0 and 1, so these three complete the five.
    for (int i = 2; i < 5; ++i)
        controller->answer(i, 0);
    EXPECT_TRUE(controller->canSubmit());

    clock->setNow(controller->attempt()->expiresAt());
    EXPECT_TRUE(controller->attemptExpired()) << "the deadline instant counts as expired";
    EXPECT_FALSE(controller->canSubmit());
    const QMap<int, int> before = controller->answers();
    // Question 0 holds option 3 from the table, so an accepted 1 would show up as a difference.
    controller->answer(0, 1);
    EXPECT_EQ(controller->answers(), before);
    const int calls = rpcs.calls();
    waitForTask(controller->submitQuiz());
    EXPECT_EQ(rpcs.calls(), calls);
    // Reaching the deadline blocks answering and submitting but discards nothing by itself.
    EXPECT_TRUE(controller->attempt().has_value()) << "held after its deadline";
}

// Expiry and qualification are the server's word: the attempt goes when the
// server says the quiz is no longer open.
TEST_F(ReferralControllerTest, KeepsTheAttemptOnlyWhileTheServerSaysTheQuizIsOpen)
{
    // Being joined is not enough: the second row is joined too but loses the attempt because its
    // quiz is done.
    const struct {
        const char *name;
        std::optional<FakeReferralRpcs::Received> received;
        bool kept;
    } cases[] = {
        {"joined, quiz open", FakeReferralRpcs::Received{"joined", false, false}, true},
        {"joined, quiz done", FakeReferralRpcs::Received{"joined", true, true}, false},
        {"qualified", FakeReferralRpcs::Received{"qualified", true, false}, false},
        {"expired", FakeReferralRpcs::Received{"expired", false, false}, false},
        {"revoked", FakeReferralRpcs::Received{"revoked", false, false}, false},
        {"none", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores an open quiz and a held attempt, whatever the row before left on the server or
        // in the controller.
        holdAttempt();
        controller->answer(0, 0);
        // Changed on the server behind the controller's back, so the refresh is what brings it to
        // light.
        mine().received = c.received;
        waitForTask(controller->refresh());
        EXPECT_EQ(controller->attempt().has_value(), c.kept);
        EXPECT_EQ(controller->answers().isEmpty(), !c.kept);
        EXPECT_EQ(controller->snapshot()->receivedMilestone(),
                  c.received ? std::optional<QString>(c.received->milestone) : std::nullopt);
    }
}

TEST_F(ReferralControllerTest, RefusalsShowTheirCauseAndDropWhatTheyEnd)
{
    // The first four causes mean the held attempt cannot go on, so it is dropped while the
    // snapshot stays. The next three, an unknown cause among them, leave it alone. The last row
    // switches the programme off, and that takes the snapshot too.
    const struct {
        const char *cause;
        bool available;
        bool attemptKept;
        bool snapshotKept;
    } cases[] = {
        {"attempt_expired", true, false, true},
        {"attempt_unavailable", true, false, true},
        {"active_claim_required", true, false, true},
        {"answer_conflict", true, false, true},
        {"attempt_limit", true, true, true},
        {"attempt_in_progress", true, true, true},
        {"something_new", true, true, true},
        {"activation_disabled", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cause);
        holdAttempt();
        controller->answer(0, 0);
        // Queued after holdAttempt, whose own three calls would otherwise use it up before the
        // start that it is meant for.
        scriptNext(FakeReferralRpcs::refusal(QString::fromLatin1(c.cause), c.available));
        waitForTask(controller->startQuiz());
        // Ties the text to the cause through the shared function, so rewording a message does not
        // break this table.
        EXPECT_EQ(errorOf(*controller), referralFailure(QString::fromLatin1(c.cause)));
        EXPECT_EQ(pendingText(*controller), "<none>") << "the server answered it";
        EXPECT_EQ(controller->available(), c.available);
        EXPECT_EQ(controller->attempt().has_value(), c.attemptKept);
        EXPECT_EQ(controller->answers().isEmpty(), !c.attemptKept);
        EXPECT_EQ(controller->snapshot().has_value(), c.snapshotKept);
        EXPECT_EQ(rpcs.actions().last(), QStringLiteral("quiz_start")) << "no follow-up after a refusal";
    }
    // The last row left the programme unavailable, so this read shows that the state can recover.
    waitForTask(controller->refresh());
    EXPECT_TRUE(controller->available()) << "the next available answer clears it";
}

TEST_F(ReferralControllerTest, AConfirmedQuizSubmissionWithAnUnavailableProgrammeDropsTheCount)
{
    holdAttempt();
    // The right options are 0, 0, 1, 0 and 2, so choosing 0 throughout scores on the first, second
    // and fourth question: a count of 3.
    for (int i = 0; i < 5; ++i)
        controller->answer(i, 0);
    waitForTask(controller->submitQuiz());
    ASSERT_EQ(controller->correctCount(), 3);
    scriptNext(FakeReferralRpcs::refusal(QStringLiteral("activation_disabled"), false));
    waitForTask(controller->refresh());
    EXPECT_FALSE(controller->available());
    EXPECT_EQ(controller->correctCount(), std::nullopt);
    EXPECT_FALSE(controller->snapshot().has_value());
}

// Every answer is either applied as the server sent it or refused whole.
TEST_F(ReferralControllerTest, RefusesEveryMalformedAnswerWhole)
{
    using Edit = std::function<void(Json &)>;
    // An unknown key at the top level is tolerated, but one inside a question is not. Numbers must
    // be JSON integers: 2.0 and 1.0 are whole in value and still refused. Values are also checked
    // against the request, so a confirmation for slot 3 does not count for slot 1.
    const struct {
        const char *name;
        const char *action; // the run that gets the edited answer
        Edit edit;
        QString text;      // empty: accepted
        // A malformed answer does not confirm a change, so the request stays for a retry. Reads
        // have nothing to keep.
        bool pendingKept;
    } cases[] = {
        {"state with an extra top-level key", "state", [](Json &a) { a["note"] = "x"; }, {}, false},
        {"state with a real generation", "state", [](Json &a) { a["state"]["slots"][0]["generation"] = 2.0; },
         kReadFailed, false},
        {"state without state", "state", [](Json &a) { a.erase("state"); }, kReadFailed, false},
        {"state with a fourth slot", "state",
         [](Json &a) {
             const Json first = a["state"]["slots"][0];
             a["state"]["slots"].push_back(first);
         },
         kReadFailed, false},
        {"contract 2", "state", [](Json &a) { a["contract_version"] = 2; }, kReadFailed, false},
        {"contract 1.0", "state", [](Json &a) { a["contract_version"] = 1.0; }, kReadFailed, false},
        {"confirmed while unavailable", "state", [](Json &a) { a["available"] = false; }, kReadFailed, false},
        {"refusal without cause", "state", [](Json &a) { a["ok"] = false; }, kReadFailed, false},
        {"refusal with a numeric cause", "state",
         [](Json &a) {
             a["ok"] = false;
             a["cause"] = 3;
         },
         kReadFailed, false},
        {"invite with generation 0", "invite", [](Json &a) { a["generation"] = 0; }, kChangeFailed, true},
        {"invite for another slot", "invite", [](Json &a) { a["slot"] = 3; }, kChangeFailed, true},
        {"invite with slot as text", "invite", [](Json &a) { a["slot"] = "1"; }, kChangeFailed, true},
        {"invite with an extra key", "invite", [](Json &a) { a["server_note"] = true; }, {}, false},
        {"consent with the other value", "consent", [](Json &a) { a["activity_opt_in"] = false; }, kChangeFailed,
         true},
        {"accept not joined", "accept", [](Json &a) { a["milestone"] = "qualified"; }, kChangeFailed, true},
        {"quiz start revealing the answer", "quiz_start", [](Json &a) { a["questions"][0]["correct_index"] = 0; },
         kChangeFailed, true},
        {"quiz start with six questions", "quiz_start",
         [](Json &a) {
             const Json first = a["questions"][0];
             a["questions"].push_back(first);
         },
         kChangeFailed, true},
        {"quiz submit counting 6", "quiz_submit", [](Json &a) { a["correct_count"] = 6; }, kChangeFailed, true},
        {"quiz submit counting -1", "quiz_submit", [](Json &a) { a["correct_count"] = -1; }, kChangeFailed, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh server state and a fresh controller for every row.
        mine().received = FakeReferralRpcs::Received{};
        // The server's data outlives the controllers, so what an earlier row changed has to be
        // undone by hand.
        mine().recipientEligible = true;
        mine().activityOptIn = false;
        mine().attempt.reset();
        mine().slotStates = {};
        rpcs.edit = {};
        // The tally goes before the controller it watches, and the new controller gets a new
        // transport instead of the one its predecessor used.
        spy.reset();
        controller.reset();
        transport = makeTransport();
        controller = makeController();
        load();
        // A submission sends nothing until the five questions have answers, so this row has to
        // prepare them first.
        if (std::string(c.action) == "quiz_submit") {
            waitForTask(controller->startQuiz());
            for (int i = 0; i < 5; ++i)
                controller->answer(i, 0);
        }
        const std::optional<ReferralSnapshot> before = controller->snapshot();
        const std::optional<ReferralAttempt> attemptBefore = controller->attempt();
        const std::string action = c.action;
        // Another account's open invitation for the row that accepts one.
        const QString code = action == "accept" ? invitationOfAnotherAccount() : QString();
        // Edits the first matching answer only. A later answer to the same action arrives as the
        // server made it.
        bool edited = false;
        rpcs.edit = [&](Json &answer, const Json &request) {
            if (!edited && request["action"] == c.action) {
                edited = true;
                c.edit(answer);
            }
        };
        if (action == "state")
            waitForTask(controller->refresh());
        else if (action == "invite")
            waitForTask(controller->invite(controller->snapshot()->slotList()[0]));
        else if (action == "consent")
            waitForTask(controller->consent(true));
        else if (action == "accept")
            waitForTask(controller->accept(code));
        else if (action == "quiz_start")
            waitForTask(controller->startQuiz());
        else
            waitForTask(controller->submitQuiz());
        // Without this, a row whose action was never sent could pass with nothing tested.
        ASSERT_TRUE(edited);
        EXPECT_FALSE(controller->busy());
        if (c.text.isEmpty()) {
            EXPECT_EQ(controller->error(), std::nullopt) << errorOf(*controller).toStdString();
            continue;
        }
        EXPECT_EQ(errorOf(*controller), c.text);
        EXPECT_EQ(controller->awaitingConfirmation(), c.pendingKept);
        // For a change this also shows that no state read followed, since such a read would have
        // replaced the snapshot.
        EXPECT_EQ(controller->snapshot(), before) << "nothing of it applied";
        if (action == "quiz_submit") {
            EXPECT_EQ(controller->correctCount(), std::nullopt);
            // The attempt has to survive, because the pending submission refers to it.
            EXPECT_EQ(controller->attempt()->attemptId(), attemptBefore->attemptId());
        }
        if (action == "quiz_start") {
            EXPECT_FALSE(controller->attempt().has_value());
        }
    }
    rpcs.edit = {};
}

TEST_F(ReferralControllerTest, AMalformedCodeIsRefusedWithoutSendingEvenSignedOut)
{
    const QString upper = kCode.toUpper();
    // One way of being wrong each: upper case, one digit short, one digit too many and empty.
    for (const QString &code : {upper, kCode.left(63), kCode + QLatin1Char('0'), QString()}) {
        waitForTask(controller->accept(code));
        EXPECT_EQ(errorOf(*controller), QStringLiteral("Enter the 64-character invitation code.")) << code.toStdString();
    }
    waitForTask(account->signOut());
    EXPECT_FALSE(controller->signedIn());
    EXPECT_EQ(controller->error(), std::nullopt) << "the account change cleared it";
    // Signed out, a malformed code still gets the text about the code, so its form is checked
    // before the sign-in.
    waitForTask(controller->accept(upper));
    EXPECT_EQ(errorOf(*controller), QStringLiteral("Enter the 64-character invitation code."));
    // A well-formed code passes that check and then stops because nobody is signed in. The count
    // of 0 below covers the whole test, including the four malformed codes.
    waitForTask(controller->accept(kCode));
    waitForTask(controller->refresh());
    EXPECT_EQ(rpcs.calls(), 0) << "signed out, nothing is sent";
}

TEST_F(ReferralControllerTest, AFailedSignInKeepsTheCodeTextAndASuccessfulOneLoads)
{
    waitForTask(account->signOut());
    ASSERT_FALSE(controller->signedIn());
    // Used up by one sign-in, so the second attempt below goes through.
    server.pushFault(Route::CustomAuth, Fault::fail(401, 16, QStringLiteral("Ticket refused")));
    // The failure does not escape from the task. It ends up as the controller's error text.
    waitForTask(controller->signIn());
    EXPECT_EQ(errorOf(*controller), QStringLiteral("Sign-in did not complete. Your invitation code was kept."));
    EXPECT_EQ(rpcs.calls(), 0);

    waitForTask(controller->signIn());
    EXPECT_TRUE(controller->signedIn());
    EXPECT_EQ(controller->error(), std::nullopt);
    // The load follows from the sign-in without being asked for and may still be running when
    // signIn returns.
    ASSERT_TRUE(spinUntil([&] { return controller->snapshot().has_value() && !controller->busy(); }));
    EXPECT_EQ(rpcs.actions().first(), QStringLiteral("state"));
}

TEST_F(ReferralControllerTest, InitializeIgnoresTheAccountRefreshFailureAndLoads)
{
    // The exception is thrown by the account's own refresh, which initialize runs once. It must be
    // swallowed there, or the state would not be read.
    account->refreshFailure = std::make_exception_ptr(NakamaProtocolException(QStringLiteral("account down")));
    waitForTask(controller->initialize());
    EXPECT_EQ(account->refreshCount, 1);
    EXPECT_EQ(rpcs.actions(), QStringList{"state"});
    EXPECT_TRUE(controller->snapshot().has_value());
}

TEST_F(ReferralControllerTest, DisposeStopsEverythingAndDisposesTheOwnedTransport)
{
    // Accounts for the one call expected at the end.
    load();
    const int notified = spy->count();
    controller->dispose();
    EXPECT_TRUE(controller->isDisposed());
    EXPECT_TRUE(transport->isDisposed());
    // Announces a new stamp. On a live controller this would empty the state and load it again, so
    // it tests that disposal cut the connection.
    account->bumpGeneration(true);
    waitForTask(controller->refresh());
    waitForTask(controller->consent(true));
    EXPECT_EQ(spy->count(), notified);
    EXPECT_EQ(rpcs.calls(), 1);
}

TEST(ReferralShareText, NamesTheBrowserLinkAndTheCode)
{
    const QString code = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    const QStringList lines = referralShareText(code).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The two checks pin the start and the end of the line and leave the host in between open, so
    // that it can differ without breaking the test.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Join me in Tamsel. Browser invitation: https://")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("#/you/referrals?code=") + code)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Or enter this invitation code in You > Referrals after signing in: ") + code);

    for (const QString &bad : {code.toUpper(), code.left(63), QStringLiteral("x")}) {
        try {
            referralShareText(bad);
            // Reached only if the bad code was accepted. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << bad.toStdString();
        } catch (const ReferralArgumentError &e) {
            EXPECT_EQ(e.userMessage(), QStringLiteral("Invalid invitation code."));
        }
    }
}

namespace {

// A transport whose sign-ins end when the test says; everything else idle.
class HeldSignInTransport : public ReferralTransport {
public:
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<Json> referralRequest(OrderedJson) override
    {
        ++requests;
        co_return Json::object();
    }
    // Stays false even after a sign-in has ended, so a successful one starts no load and the
    // request count can be checked against 0.
    bool isSignedIn() const override { return false; }
    bool canSignIn() const override { return true; }
    AccountStamp identity() const override { return {}; }
    QCoro::Task<bool> beginForumSignIn() override
    {
        // Each sign-in begun here gets a new number. A test can also raise the number itself to
        // imitate an attempt started elsewhere.
        ++attempt;
        // The copy in the list and this local share one outcome: settling the copy from the test
        // resumes the wait here.
        Completion<bool> done;
        signIns.append(done);
        co_return co_await done.wait();
    }
    // Lets the controller tell whether the attempt it started is still the newest one when it
    // ends.
    qint64 forumSignInIdentity() const override { return attempt; }
    void dispose() override {}

    qint64 attempt = 0;
    int requests = 0;
    QList<Completion<bool>> signIns;
};

} // namespace

// Only the newest sign-in call of the newest account sign-in attempt
// reports how it ended.
TEST(ReferralControllerSignIn, OnlyTheNewestSignInReportsItsFailure)
{
    const QString failed = QStringLiteral("Sign-in did not complete. Your invitation code was kept.");
    const struct {
        const char *name;
        std::function<void(ReferralController &, HeldSignInTransport &)> meanwhile;
        bool reported;
    } cases[] = {
        {"nothing else happens", [](auto &, auto &) {}, true},
        {"a newer call of the controller", [](ReferralController &c, auto &) { startGuarded("newer sign-in", [&c] { return c.signIn(); }); }, false},
        {"a newer sign-in attempt of the account", [](auto &, HeldSignInTransport &t) { ++t.attempt; }, false},
        {"the controller is disposed", [](ReferralController &c, auto &) { c.dispose(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto transport = std::make_shared<HeldSignInTransport>();
        ReferralController controller(false, transport,
                                      {.clock = std::make_shared<FakeClock>(), .random = std::make_shared<SeededRandom>(1)});
        QSignalSpy errors(&controller, &ReferralController::errorChanged);
        const auto notified = notificationsOf(controller);
        // Runs as far as the wait in the transport, so the sign-in is already in the list when the
        // row's step comes.
        auto signing = controller.signIn();
        c.meanwhile(controller, *transport);
        // The first entry is the original call, even in the row where the step has added a newer
        // one behind it.
        transport->signIns.first().setError(std::make_exception_ptr(std::runtime_error("browser closed")));
        waitForTask(std::move(signing));
        EXPECT_EQ(controller.error(), c.reported ? std::optional<QString>(failed) : std::nullopt);
        EXPECT_EQ(errors.count(), c.reported ? 1 : 0);
        // The tally includes the error signal, so a count of 1 means that this signal was the only
        // one.
        EXPECT_EQ(notified->count(), c.reported ? 1 : 0) << "nothing else is told";
        EXPECT_EQ(transport->requests, 0) << "signed out, nothing loads";
        // Ends the newer sign-in of the second row, so that its coroutine is not left waiting on a
        // controller that goes away with this iteration.
        for (int i = 1; i < transport->signIns.size(); ++i)
            transport->signIns[i].setValue(false);
    }
}
