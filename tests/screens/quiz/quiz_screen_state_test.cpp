/*
 * Plays quizzes through a QuizScreenState wired to real providers and services, and checks the
 * signals, scores, statistics and analytics events that come out. QuizPage builds those services
 * over one in-memory store; a test starts a quiz on the provider first and then calls open(),
 * which makes the page, gives it its services and attaches the signal spies. report() stands in
 * for the question view. An answer starts a pause, the explanation sheet opens when it ends, and
 * continueFromSheet() moves to the next question or finishes the round. Results that need the
 * event loop are awaited with spinUntil.
 */
#include "screens/quiz/quiz_screen_state.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "message_channel.h"
#include "services/shell/notification_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/analytics_fixtures.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>

#include <array>

#include <gtest/gtest.h>

namespace {

// A quiz page over real providers and services with an in-memory store and
// a bank of the given question records.
struct QuizPage {
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory({});
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ClockLink clockLink{clock};
    RandomLink randomLink{std::make_shared<SeededRandom>(9)};
    std::shared_ptr<QuestionService> questions
        = std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3));
    std::shared_ptr<ScoreService> scores = std::make_shared<ScoreService>(store, clock);
    std::shared_ptr<StatsService> stats = std::make_shared<StatsService>(store, clock);
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    std::shared_ptr<AnalyticsService> analyticsService
        = waitForTask(AnalyticsService::create({.preferences = store, .sink = sink, .clock = clock, .random = RandomSource::secure()}));
    AnalyticsLink analytics{analyticsService};
    std::unique_ptr<QuizProvider> provider;
    FeedbackService feedback{store, std::make_shared<SeededRandom>(1), nullptr, assets,
                             std::make_shared<ChannelRegistry>()};
    StatsProvider statsProvider{std::make_shared<NotificationService>(store), stats, clock};
    OnboardingService onboarding{store};
    AppLifecycle lifecycle{AppLifecycleState::resumed};
    // Stands after everything it is given pointers to, so that it is destroyed before them.
    std::unique_ptr<QuizScreenState> page;
    std::unique_ptr<QSignalSpy> sheetOpened, sheetClosed, popped, poppedToRoot, summary;

    explicit QuizPage(const QList<OrderedJson> &bank, QList<qint64> firstQuizIds = {})
    {
        OrderedJson array = OrderedJson::array();
        for (const OrderedJson &q : bank)
            array.push_back(q);
        // The QuestionService above already holds this asset store, so the bank has to be written
        // before a test starts a quiz.
        assets->put(QStringLiteral("assets/questions.json"), jsonBytes(array));
        provider = std::make_unique<QuizProvider>(questions, scores, stats, firstQuizIds, clock,
                                                  std::make_shared<SeededRandom>(5));
        onboarding.load();
        waitForTask(statsProvider.initialize());
    }

    // The page as the navigator pushes it, after the quiz was started.
    void open()
    {
        // Can be called again on one fixture: a new page replaces the old, and new spies start
        // counting from zero.
        page = std::make_unique<QuizScreenState>();
        // Short delays keep the tests quick while leaving a real pause to observe after an answer.
        // The properties are set by name, and setProperty() with an unknown name would only add a
        // dynamic property without failing.
        page->setProperty("feedbackDelayMs", 20);
        page->setProperty("resumeDelayMs", 0);
        page->setDeps({.quizProvider = provider.get(),
                       .feedback = &feedback,
                       .statsProvider = &statsProvider,
                       .onboarding = &onboarding,
                       .lifecycle = &lifecycle,
                       .clock = &clockLink,
                       .random = &randomLink,
                       .analytics = &analytics});
        sheetOpened = std::make_unique<QSignalSpy>(page.get(), &QuizScreenState::explanationRequested);
        sheetClosed = std::make_unique<QSignalSpy>(page.get(), &QuizScreenState::closeSheetRequested);
        popped = std::make_unique<QSignalSpy>(page.get(), &QuizScreenState::popRequested);
        poppedToRoot = std::make_unique<QSignalSpy>(page.get(), &QuizScreenState::popToRootRequested);
        summary = std::make_unique<QSignalSpy>(page.get(), &QuizScreenState::summaryRequested);
    }

    // state() is dereferenced unchecked here, and it is null once the quiz has been reset.
    QuestionPtr current() const { return provider->state()->currentQuestion(); }
    // The current question's view reports this outcome.
    void report(const GivenAnswer &answer)
    {
        // The page receives a finished judgement plus a reference to the question it belongs to,
        // which lets it tell a late report from a current one.
        page->reportOutcome(QuestionRef(current()), AnswerJudge::judge(*current(), answer));
    }
    void answerRight() { report(GivenAnswer::choice(int(current()->correctIndex))); }
    // Takes the option after the right one and wraps within the first three: a correctIndex of 0
    // gives 1, and 2 gives 0.
    void answerWrong() { report(GivenAnswer::choice(int(current()->correctIndex + 1) % 3)); }
    QList<RecordedEvent> events(const char *name) const { return sink->named(QString::fromLatin1(name)); }
};

QList<OrderedJson> mcqBank(qint64 from, qint64 to)
{
    QList<OrderedJson> bank;
    for (qint64 id = from; id <= to; ++id)
        bank << questionJson(id, {{"category", "history"}});
    return bank;
}

// The items stand in falling order of value, 4 to 1, so the answer rank({0, 1, 2, 3}) has every
// place right.
OrderedJson rankJson(qint64 id)
{
    return questionJson(id, {{"type", "rank"},
                             {"options", nullptr},
                             {"rank_items",
                              {{{"label", "a"}, {"value", 4}},
                               {{"label", "b"}, {"value", 3}},
                               {{"label", "c"}, {"value", 2}},
                               {{"label", "d"}, {"value", 1}}}}});
}

// Pair i joins left i to right i, so an answer is right where both its indices are equal.
OrderedJson matchJson(qint64 id, int pairs)
{
    OrderedJson list = OrderedJson::array();
    for (int i = 0; i < pairs; ++i)
        list.push_back({{"left", "l" + std::to_string(i)}, {"right", "r" + std::to_string(i)}});
    return questionJson(id, {{"type", "match"}, {"options", nullptr}, {"match_pairs", list}});
}

} // namespace

TEST(QuizScreenState, AnAnswerGivesItsCueThenTheSheetThenTheNextQuestion)
{
    QuizPage quiz(mcqBank(1, 2));
    waitForTask(quiz.provider->startQuiz(QStringLiteral("history"), 2));
    quiz.open();
    ASSERT_EQ(quiz.page->page(), QuizScreenState::Playing);
    EXPECT_EQ(quiz.page->positionText(), QStringLiteral("1 / 2"));
    // The question on show counts as progress: the first of two gives 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(quiz.page->progress(), 0.5);
    ASSERT_TRUE(quiz.page->attempt().isValid()) << "prepared when the question showed";
    EXPECT_EQ(quiz.page->attempt().quizType(), QStringLiteral("standard"));
    ASSERT_TRUE(spinUntil([&] { return quiz.events("quiz_question_shown").size() == 1; }));

    const QuestionPtr first = quiz.current();
    quiz.answerRight();
    EXPECT_TRUE(quiz.page->answered());
    EXPECT_TRUE(quiz.page->isCorrect());
    EXPECT_EQ(quiz.feedback.correctStreak(), 1);
    // True from the answer until the sheet opens; during this time the page does not offer to
    // continue.
    EXPECT_TRUE(quiz.page->feedbackPending());
    EXPECT_FALSE(quiz.page->showsTapToContinue());
    EXPECT_EQ(quiz.sheetOpened->size(), 0) << "the sheet waits for the pause";
    // A second answer to the same question changes nothing.
    quiz.page->reportOutcome(QuestionRef(first), AnswerJudge::judge(*first, GivenAnswer::choice(2)));
    EXPECT_EQ(quiz.provider->state()->score(), 1);
    EXPECT_EQ(quiz.feedback.correctStreak(), 1);

    ASSERT_TRUE(spinUntil([&] { return quiz.sheetOpened->size() == 1; }));
    EXPECT_TRUE(quiz.page->explanationOpen());
    EXPECT_FALSE(quiz.page->feedbackPending());
    EXPECT_EQ(quiz.page->nextLabel(), QString());
    quiz.page->continueFromSheet();
    EXPECT_EQ(quiz.sheetClosed->size(), 1);
    EXPECT_FALSE(quiz.page->explanationOpen());
    EXPECT_EQ(quiz.page->positionText(), QStringLiteral("2 / 2"));
    EXPECT_FALSE(quiz.page->answered());
    // An answer from the previous question's view is dropped.
    quiz.page->reportOutcome(QuestionRef(first), AnswerJudge::judge(*first, GivenAnswer::choice(int(first->correctIndex))));
    EXPECT_FALSE(quiz.page->answered());

    quiz.answerWrong();
    EXPECT_FALSE(quiz.page->isCorrect());
    EXPECT_EQ(quiz.feedback.correctStreak(), 0);
    // Four outcomes were reported, but the repeated one and the one from the old view are in
    // neither the journey nor the events.
    EXPECT_EQ(quiz.page->journey()->answeredCount(), 2);
    EXPECT_EQ(quiz.events("quiz_question_answered").size(), 2);
}

// Each change announces only the group of properties it moved.
TEST(QuizScreenState, ChangesAnnounceOnlyTheirOwnGroup)
{
    QuizPage quiz(mcqBank(1, 2));
    waitForTask(quiz.provider->startQuiz(QStringLiteral("history"), 2));
    quiz.open();
    const char *names[] = {"page", "error", "question", "answer", "attempt", "sheet"};
    QSignalSpy page(quiz.page.get(), &QuizScreenState::pageChanged);
    QSignalSpy error(quiz.page.get(), &QuizScreenState::errorChanged);
    QSignalSpy question(quiz.page.get(), &QuizScreenState::questionChanged);
    QSignalSpy answer(quiz.page.get(), &QuizScreenState::answerChanged);
    QSignalSpy attempt(quiz.page.get(), &QuizScreenState::attemptChanged);
    QSignalSpy sheet(quiz.page.get(), &QuizScreenState::sheetChanged);
    // The order here, in names and in the counts given to expectCounts has to be the same, as the
    // index ties them together.
    QSignalSpy *spies[] = {&page, &error, &question, &answer, &attempt, &sheet};
    const auto expectCounts = [&](std::array<int, 6> counts) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(spies[i]->count(), counts[i]) << names[i];
            spies[i]->clear();
        }
    };

    // The answer; on the sheet group, "Tap to continue" until the cue's pause starts.
    quiz.answerRight();
    expectCounts({0, 0, 0, 1, 0, 2});
    EXPECT_FALSE(quiz.page->showsTapToContinue());
    ASSERT_TRUE(spinUntil([&] { return quiz.page->explanationOpen(); }));
    expectCounts({0, 0, 0, 0, 0, 2}); // the pause ends, the sheet opens
    // Tells the page that the sheet went away without continuing. One signal covers both the
    // closed sheet and the offer to continue that now shows.
    quiz.page->sheetClosed();
    expectCounts({0, 0, 0, 0, 0, 1});
    // The next question, unanswered (no more tap to continue), with its own attempt.
    quiz.page->continueFromSheet();
    expectCounts({0, 0, 1, 1, 1, 1});
    quiz.page->leave();
    // Leaving also resets the provider's quiz, yet the page moves just once, straight to the
    // spinner.
    EXPECT_EQ(page.count(), 1);
    EXPECT_EQ(quiz.page->page(), QuizScreenState::Loading);
}

// Back from the sheet without continuing, the page waits; a resume of the
// app opens the sheet again, and a resume before the pause ends opens it once.
TEST(QuizScreenState, AResumeOpensTheSheetOnce)
{
    QuizPage quiz(mcqBank(1, 3));
    waitForTask(quiz.provider->startQuiz(QStringLiteral("history"), 3));
    quiz.open();
    // Longer than the 20 ms set by open(), so that the pause and resume below fall inside the wait
    // after the answer.
    quiz.page->setProperty("feedbackDelayMs", 60);
    quiz.answerRight();
    quiz.lifecycle.setState(AppLifecycleState::paused);
    quiz.lifecycle.setState(AppLifecycleState::resumed);
    ASSERT_TRUE(spinUntil([&] { return quiz.sheetOpened->size() == 1; }));
    // The sheet may have been opened by the resume, so the test also lets the pause run out and
    // handles pending events before it checks that no second opening followed.
    ASSERT_TRUE(spinUntil([&] { return !quiz.page->feedbackPending(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(quiz.sheetOpened->size(), 1);

    quiz.page->sheetClosed();
    EXPECT_TRUE(quiz.page->showsTapToContinue());
    quiz.lifecycle.setState(AppLifecycleState::paused);
    quiz.lifecycle.setState(AppLifecycleState::resumed);
    ASSERT_TRUE(spinUntil([&] { return quiz.sheetOpened->size() == 2; }));
    EXPECT_TRUE(quiz.page->explanationOpen());
    EXPECT_FALSE(quiz.page->showsTapToContinue());
    // Opening it again while it is open does nothing.
    quiz.page->showExplanation();
    EXPECT_EQ(quiz.sheetOpened->size(), 2);
}

// A rank or match answer is right only when every item is; the count is
// reported either way.
TEST(QuizScreenState, RankAndMatchAreRightOnlyWhenEveryItemIs)
{
    // Worked counts: rank({0, 1, 3, 2}) swaps the last two items, leaving places 0 and 1 right, so
    // 2. The match answer with {2, 3} and {3, 2} crosses its last two pairs, again leaving 2.
    // Neither is a right answer, although half of it is.
    struct Case {
        const char *name;
        OrderedJson question;
        GivenAnswer answer;
        bool right;
        const char *countParam;
        int count;
    } cases[] = {
        {"rank 2 of 4", rankJson(1), GivenAnswer::rank({0, 1, 3, 2}), false, "correct_positions", 2},
        {"rank 4 of 4", rankJson(1), GivenAnswer::rank({0, 1, 2, 3}), true, "correct_positions", 4},
        {"match 2 of 4", matchJson(1, 4), GivenAnswer::match({{0, 0}, {1, 1}, {2, 3}, {3, 2}}), false, "correct_pairs", 2},
        {"match 3 of 3", matchJson(1, 3), GivenAnswer::match({{0, 0}, {1, 1}, {2, 2}}), true, "correct_pairs", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture for each case keeps the streak starting at 0, so it is 1 after a right answer,
        // and leaves one answered event to find.
        QuizPage quiz(QList<OrderedJson>{c.question});
        // The rank and match helpers set no category of their own, so the quiz is started with
        // "all".
        waitForTask(quiz.provider->startQuiz(QStringLiteral("all"), 1));
        quiz.open();
        ASSERT_EQ(quiz.page->page(), QuizScreenState::Playing);
        quiz.report(c.answer);
        EXPECT_TRUE(quiz.page->answered());
        EXPECT_EQ(quiz.page->isCorrect(), c.right);
        EXPECT_EQ(quiz.feedback.correctStreak(), c.right ? 1 : 0);
        ASSERT_TRUE(spinUntil([&] { return quiz.events("quiz_question_answered").size() == 1; }));
        const RecordedEvent answered = quiz.events("quiz_question_answered").first();
        EXPECT_EQ(answered.value(QString::fromLatin1(c.countParam)), QVariant(qint64(c.count)));
        EXPECT_EQ(answered.value(QStringLiteral("correct")), QVariant(c.right));
    }
}

TEST(QuizScreenState, LeavingWithTheSheetOpenClosesItThenThePage)
{
    QuizPage quiz(mcqBank(1, 3));
    waitForTask(quiz.provider->startQuiz(QStringLiteral("history"), 3));
    quiz.open();
    quiz.answerRight();
    ASSERT_TRUE(spinUntil([&] { return quiz.page->explanationOpen(); }));
    // Both signals write to one list, since two separate spies could not tell which came first.
    QList<QString> order;
    QObject::connect(quiz.page.get(), &QuizScreenState::closeSheetRequested, [&] { order << QStringLiteral("sheet"); });
    QObject::connect(quiz.page.get(), &QuizScreenState::popRequested, [&] { order << QStringLiteral("page"); });
    quiz.page->leave();
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("sheet"), QStringLiteral("page")}));
    EXPECT_FALSE(quiz.page->explanationOpen());
    EXPECT_EQ(quiz.provider->state(), nullptr);
    EXPECT_TRUE(quiz.page->journey()->closed());
    EXPECT_EQ(quiz.page->page(), QuizScreenState::Loading) << "no empty-quiz page on the way out";
    // The report of the pop comes after leave() has already cleaned up, and it must not save
    // anything either.
    quiz.page->popped();
    EXPECT_TRUE(waitForTask(quiz.scores->getScores()).isEmpty()) << "an abandoned quiz is not saved";
}

// The back action pops the page with the quiz still held: the journey is
// abandoned and the provider reset once the frame is drawn.
TEST(QuizScreenState, AnyPopAbandonsAndResetsAfterTheFrame)
{
    QuizPage quiz(mcqBank(1, 3));
    waitForTask(quiz.provider->startQuiz(QStringLiteral("history"), 3));
    quiz.open();
    quiz.page->popped();
    EXPECT_TRUE(quiz.page->journey()->closed());
    // Has to be checked before the event loop turns, because the reset comes with it.
    EXPECT_NE(quiz.provider->state(), nullptr);
    EXPECT_TRUE(spinUntil([&] { return quiz.provider->state() == nullptr; }));
}

TEST(QuizScreenState, TheFirstQuizEndsByCompletingOnboardingAndGoingToTheFirstPage)
{
    // The bank has one question more than the first quiz, so a total of 5 shows that the ids made
    // the choice.
    QuizPage quiz(mcqBank(1, 6), {1, 2, 3, 4, 5});
    waitForTask(quiz.provider->startFirstQuiz());
    quiz.open();
    ASSERT_EQ(quiz.page->page(), QuizScreenState::Playing);
    EXPECT_EQ(quiz.page->attempt().quizType(), QStringLiteral("showstopper"));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        quiz.answerRight();
        ASSERT_TRUE(spinUntil([&] { return quiz.page->explanationOpen(); }));
        EXPECT_EQ(quiz.page->nextLabel(), i == 4 ? QStringLiteral("Go to Home") : QString());
        quiz.page->continueFromSheet();
    }
    // The last continueFromSheet() need not finish the round before it returns, so the test waits
    // for the signal that ends it. By then onboarding, the provider's reset and the saved score
    // are all in place, and they are checked without more spinning.
    ASSERT_TRUE(spinUntil([&] { return quiz.poppedToRoot->size() == 1; }));
    EXPECT_EQ(quiz.popped->size(), 0);
    EXPECT_TRUE(quiz.onboarding.completed());
    EXPECT_EQ(quiz.provider->state(), nullptr);
    const QList<ScoreRecord> saved = waitForTask(quiz.scores->getScores());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().score, 5);
    EXPECT_EQ(saved.first().total, 5);
    // The page refreshed the statistics itself; the fixture loaded them before any quiz was
    // played.
    EXPECT_EQ(quiz.statsProvider.lifetimeStats().totalQuizzes, 1);
    EXPECT_TRUE(quiz.statsProvider.pendingMilestonesPeek().contains(QStringLiteral("first_perfect")))
        << "the refresh knew the score was perfect";
    ASSERT_TRUE(spinUntil([&] { return quiz.events("first_quiz_followup").size() == 1; }));
    // This is checked without waiting, so quiz_complete has to be recorded no later than the
    // follow-up event.
    ASSERT_EQ(quiz.events("quiz_complete").size(), 1);
    EXPECT_EQ(quiz.events("quiz_complete").first().value(QStringLiteral("is_first_quiz")), QVariant(true));
    // The answered events carry "standard" even on the first quiz.
    EXPECT_EQ(quiz.events("quiz_question_answered").first().value(QStringLiteral("quiz_type")),
              QVariant(QStringLiteral("standard")));
}

// "First quiz" in the completion event is the player's first finished quiz,
// read before the save, whatever kind of quiz it was.
TEST(QuizScreenState, AStandardQuizEndsOnTheSummaryWithTheScoreSaved)
{
    QuizPage quiz(mcqBank(1, 4));
    // Both rounds share one fixture, so the second finds the first round's score saved and must
    // report is_first_quiz as false.
    for (bool firstEver : {true, false}) {
        SCOPED_TRACE(firstEver);
        // Without this the second round would find the first round's quiz_complete and read the
        // wrong event.
        quiz.sink->events.clear();
        waitForTask(quiz.provider->startQuiz(QStringLiteral("history"), 2));
        quiz.open();
        quiz.answerRight();
        ASSERT_TRUE(spinUntil([&] { return quiz.page->explanationOpen(); }));
        quiz.page->continueFromSheet();
        // The duration runs from when the page was given its services.
        quiz.clock->advance(std::chrono::seconds(42));
        quiz.answerWrong();
        ASSERT_TRUE(spinUntil([&] { return quiz.page->explanationOpen(); }));
        quiz.page->continueFromSheet();
        quiz.page->continueFromSheet(); // a second advance while one runs is ignored
        ASSERT_TRUE(spinUntil([&] { return quiz.summary->size() == 1; }));
        EXPECT_EQ(quiz.popped->size(), 0);
        EXPECT_EQ(quiz.poppedToRoot->size(), 0);
        EXPECT_FALSE(quiz.onboarding.completed());
        ASSERT_TRUE(spinUntil([&] { return quiz.events("quiz_complete").size() == 1; }));
        const RecordedEvent done = quiz.events("quiz_complete").first();
        EXPECT_EQ(done.value(QStringLiteral("is_first_quiz")), QVariant(firstEver));
        EXPECT_EQ(done.value(QStringLiteral("score")), QVariant(qint64(1)));
        // The test moves the fake clock once in each round, so its 42 seconds come back as 42 *
        // 1000 = 42000.
        EXPECT_EQ(done.value(QStringLiteral("total_time_ms")), QVariant(qint64(42000)));
        // The summary replaces the page and shows the round it hands on; the
        // provider keeps the finished quiz until the summary goes home.
        EXPECT_EQ(quiz.page->finishedRound().score, 1);
        // One mark for each answer in the order given: right, then wrong.
        EXPECT_EQ(quiz.page->finishedRound().marks, (QList<bool>{true, false}));
        quiz.page->popped();
        // Popping an unfinished quiz resets the provider on a later turn of the event loop;
        // running the events here shows that a finished one is left alone.
        QCoreApplication::processEvents();
        ASSERT_NE(quiz.provider->state(), nullptr);
        EXPECT_TRUE(quiz.provider->state()->isFinished());
        // Does what the summary would do on going home, so the next round starts from a provider
        // without a quiz.
        quiz.provider->reset();
    }
    // One score for each round: the doubled continueFromSheet() saved nothing extra.
    EXPECT_EQ(waitForTask(quiz.scores->getScores()).size(), 2);
}

// A quiz with nothing to play never spins forever.
TEST(QuizScreenState, NothingToPlayShowsTheErrorPage)
{
    {
        QuizPage quiz(mcqBank(1, 3));
        waitForTask(quiz.provider->startQuiz(QStringLiteral("no_such_category"), 10));
        quiz.open();
        // The quiz exists but has no questions, so a state that is not null does not mean there is
        // something to play.
        ASSERT_NE(quiz.provider->state(), nullptr);
        EXPECT_EQ(quiz.page->page(), QuizScreenState::Error);
        EXPECT_EQ(quiz.page->errorText(), QStringLiteral("No questions available right now."));
    }
    {
        QuizPage quiz(mcqBank(1, 3));
        waitForTask(quiz.provider->startWeakSpotsQuiz());
        quiz.open();
        EXPECT_EQ(quiz.page->page(), QuizScreenState::Error);
        // A start that fails has its own message, which the page shows in place of the general
        // one.
        EXPECT_EQ(quiz.page->errorText(), QStringLiteral("You haven't missed any questions yet. Play a quiz first."));
    }
}
