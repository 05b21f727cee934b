/*
 * Tests the provider that runs a quiz: starting a round from the question bank, taking answers,
 * moving on and saving the result. The provider is wired to real question, score and stats
 * services over stores in memory or in a temporary folder, with a fake clock and seeded randomness
 * so that runs repeat. Starts and saves are coroutines, which the tests wait for before looking at
 * the state, the signals, the stored records or the collected reports. Several tests break a step
 * on purpose, by failing reads or writes, a file size limit or destroying the provider midway, to
 * check what is left afterwards.
 */
#include "providers/quiz_provider.h"

#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "services/storage/asset_store.h"
#include "utils/completion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ordered_json = OrderedJson;

namespace {

using std::chrono::hours;

// The members are initialised in the order they are declared, and the services take the stores and
// the clock above them, so moving one up would hand it a null pointer. A test may replace services
// later, but only a provider made after that uses the new ones.
class QuizProviderTest : public ::testing::Test {
protected:
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory({});
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), 3600);
    std::shared_ptr<QuestionService> questions
        = std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3));
    std::shared_ptr<ScoreService> scores = std::make_shared<ScoreService>(store, clock);
    std::shared_ptr<StatsService> stats = std::make_shared<StatsService>(store, clock);
    QStringList reports;

    // Replaces the whole bank with the ids from `from` to `to`, both included: setBank(1, 12)
    // gives twelve questions. The cache of the question service is not touched, so a test whose
    // service has already tried to load calls invalidateCache as well.
    void setBank(qint64 from, qint64 to, const char *category = "history")
    {
        ordered_json array = ordered_json::array();
        for (qint64 id = from; id <= to; ++id)
            array.push_back(questionJson(id, { { "category", category } }));
        assets->put(QStringLiteral("assets/questions.json"), jsonBytes(array));
    }
    std::unique_ptr<QuizProvider> provider(QList<qint64> firstQuizIds = {})
    {
        auto p = std::make_unique<QuizProvider>(
            questions, scores, stats, firstQuizIds, clock, std::make_shared<SeededRandom>(5));
        // The reporter keeps a pointer to the fixture, so a provider must not outlive it. The
        // stored text puts the reason first and the error after the bar, the reverse of the
        // parameter order.
        p->diagnosticsReporter
            = [this](const QString &error, const QString &reason) { reports << reason + " | " + error; };
        return p;
    }
    // Answers the current question right or wrong and moves on.
    static void answer(QuizProvider &p, bool right)
    {
        p.answer(answerTo(*p.state()->currentQuestion(), right));
        p.nextQuestion();
    }
};

TEST_F(QuizProviderTest, StartsAPacedQuizWithReviewQuestions)
{
    setBank(1, 12);
    // The miss is recorded first and the clock then moves on 30 hours, after which question 3
    // comes up for review.
    waitForTask(stats->recordMissedQuestions({ { 3, QStringLiteral("history"), false } }));
    clock->advance(hours(30));
    auto p = provider();
    // The value is read at each signal, so the list shows the order and also any repeated or
    // missing change, which a plain count would not.
    QList<bool> loading;
    QObject::connect(p.get(), &QuizProvider::loadingChanged, [&] { loading << p->isLoading(); });
    QSignalSpy replaced(p.get(), &QuizProvider::stateChanged);
    QSignalSpy errors(p.get(), &QuizProvider::errorChanged);

    waitForTask(p->startQuiz(QStringLiteral("history"), 5));
    EXPECT_EQ(loading, (QList<bool> { true, false }));
    EXPECT_EQ(replaced.count(), 1); // nothing to clear before the first quiz
    EXPECT_EQ(errors.count(), 0);
    ASSERT_TRUE(p->state());
    EXPECT_FALSE(p->hasError());
    EXPECT_EQ(p->state()->category(), QStringLiteral("history"));
    EXPECT_EQ(p->state()->totalQuestions(), 5);
    EXPECT_EQ(p->state()->reviewQuestionIds(), QSet<qint64> { 3 });
    EXPECT_EQ(p->state()->questions().first()->id, 3); // review questions come first
    EXPECT_FALSE(p->state()->isFirstQuiz());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(QuizProviderTest, AFailedStartSetsItsTextAndReports)
{
    auto p = provider(); // no question asset at all
    QSignalSpy errors(p.get(), &QuizProvider::errorChanged);
    QSignalSpy replaced(p.get(), &QuizProvider::stateChanged);
    waitForTask(p->startQuiz(QStringLiteral("history"), 5));
    EXPECT_EQ(errors.count(), 1);
    // There was no quiz before and there is none now, so the state has not changed and no signal
    // is due.
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(p->state(), nullptr);
    EXPECT_FALSE(p->isLoading());
    EXPECT_EQ(p->errorText(), QStringLiteral("Couldn't load questions. Check your connection and try again."));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("startQuiz failed (category=history) | ")));

    // The next start clears the error.
    setBank(1, 5);
    // Makes the service read the bank that was just put in place instead of relying on the failed
    // load.
    questions->invalidateCache();
    waitForTask(p->startQuiz(QStringLiteral("history"), 5));
    EXPECT_FALSE(p->hasError());
    // The count runs on from above: one change when the error was set and one when the new start
    // cleared it.
    EXPECT_EQ(errors.count(), 2);
    p->reset();
    EXPECT_EQ(p->state(), nullptr);
}

TEST_F(QuizProviderTest, AQuizWithoutQuestionsIsFinishedAtOnce)
{
    setBank(1, 5);
    auto p = provider();
    // The bank holds only history questions, so this category matches none. That is a finished
    // quiz and not a failed start.
    waitForTask(p->startQuiz(QStringLiteral("people"), 5));
    ASSERT_TRUE(p->state());
    EXPECT_EQ(p->state()->totalQuestions(), 0);
    EXPECT_TRUE(p->state()->isFinished());
    // With no questions there is nothing to divide by, and the progress has to be a plain 0.
    EXPECT_EQ(p->state()->progress(), 0.0);
    EXPECT_FALSE(p->state()->isCorrect());
    // A quiz that has questions falls back to its last one past the end. Here there is no last
    // one, so the call throws.
    try {
        p->state()->currentQuestion();
        FAIL() << "expected a state error";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Quiz has no questions");
    }
}

TEST_F(QuizProviderTest, AnswersOutsideAnAnswerableQuestionAreIgnored)
{
    setBank(1, 3);
    auto p = provider();
    waitForTask(p->startQuiz(QStringLiteral("history"), 3));
    ASSERT_EQ(p->state()->totalQuestions(), 3);
    // The reference stays good because no other start replaces the provider's state in this test.
    QuizState &state = *p->state();
    QSignalSpy changed(&state, &QuizState::answerChanged);
    QSignalSpy moved(&state, &QuizState::positionChanged);

    const QuestionPtr first = state.currentQuestion();
    p->answer(answerTo(*first, true));
    EXPECT_TRUE(state.answered());
    EXPECT_TRUE(state.isCorrect());
    EXPECT_EQ(state.selectedAnswer(), int(first->correctIndex));
    p->answer(answerTo(*first, false)); // a second answer
    // A default-made outcome stands for no answer and must not count as one, neither here on an
    // answered question nor past the end.
    p->answer(QuestionOutcome());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(state.score(), 1);

    p->nextQuestion();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(changed.count(), 2); // the answer is cleared for the next question
    EXPECT_FALSE(state.answered());
    EXPECT_EQ(state.selectedAnswer(), std::nullopt);
    EXPECT_FALSE(state.isCorrect()); // the last result belongs to the previous question
    // One question is done and the second is showing: index 1 of 3 gives (1 + 1) / 3.
    EXPECT_NEAR(state.progress(), 2.0 / 3.0, 1e-9);
    answer(*p, false);
    answer(*p, true);
    EXPECT_TRUE(state.isFinished());
    // The index is now 3, which by the same sum would give 4 / 3.
    EXPECT_EQ(state.progress(), 1.0); // never beyond the end

    // The helper calls above have sent signals of their own, so the spies start again from zero.
    changed.clear();
    moved.clear();
    p->answer(answerTo(*state.questions().last(), true));
    p->answer(QuestionOutcome());
    p->nextQuestion();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    // One past the last valid index of 2; the further nextQuestion must not push it on.
    EXPECT_EQ(state.currentIndex(), 3);
    EXPECT_EQ(state.results().size(), 3);

    // Past the end, the current question is the last one, with one diagnostic.
    EXPECT_EQ(state.currentQuestion(), state.questions().last());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0],
        QStringLiteral("QuizState bounds clamp activated | currentQuestion called with out-of-bounds index: 3 / 3"));
}

// The provider keeps the judged answer as given: its verdict counts, and only
// a choice kind has an option to show as selected.
TEST_F(QuizProviderTest, RecordsTheJudgedOutcome)
{
    // Neither question is in the bank the quiz draws from. The provider could not reach these
    // verdicts by judging its own current question, so they can only come from the outcome it was
    // given.
    const QuestionPtr match = makeQuestion(90, { { "type", "match" },
        { "match_pairs", { { { "left", "a" }, { "right", "x" } }, { { "left", "b" }, { "right", "y" } } } } });
    const QuestionPtr lie = makeQuestion(91, { { "type", "two_truths_lie" }, { "statements", { "a", "b", "c" } },
        { "lie_index", 0 } });
    struct Case {
        const char *name;
        QuestionOutcome outcome;
        bool correct;
        std::optional<int> selected;
    };
    // A match is right when each left index is joined to the same right index, so { 1, 0 } spoils
    // the second one. For the last case the lie is at index 0, so choosing 2 is wrong, yet 2 is
    // still shown as selected.
    const Case cases[] = {
        { "match all right", AnswerJudge::judge(*match, GivenAnswer::match({ { 0, 0 }, { 1, 1 } })), true, {} },
        { "match one wrong", AnswerJudge::judge(*match, GivenAnswer::match({ { 0, 0 }, { 1, 0 } })), false, {} },
        { "two truths fooled", AnswerJudge::judge(*lie, GivenAnswer::choice(2)), false, 2 },
    };
    setBank(1, 3);
    auto p = provider();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each start replaces the state, so the score below counts this case's single answer
        // alone.
        waitForTask(p->startQuiz(QStringLiteral("history"), 1));
        p->answer(c.outcome);
        EXPECT_EQ(p->state()->results().last().correct, c.correct);
        EXPECT_EQ(p->state()->answerOutcome(), c.outcome);
        EXPECT_EQ(p->state()->selectedAnswer(), c.selected);
        EXPECT_EQ(p->state()->score(), c.correct ? 1 : 0);
    }
}

TEST_F(QuizProviderTest, SavingRecordsEveryStepAndTheFreezeFromEightyPercent)
{
    struct Case {
        int right; // of 10
        bool freeze;
    };
    // 8 of 10 is exactly 80 percent and earns the freeze, 7 of 10 falls just short, and 10 checks
    // the top end.
    for (const Case c : { Case { 8, true }, Case { 7, false }, Case { 10, true } }) {
        SCOPED_TRACE(c.right);
        // Totals, history and streak would add up from case to case, so each gets an empty store.
        // The services hold on to the store they were made with and have to be rebuilt too.
        store = PreferencesStore::inMemory();
        questions = std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3));
        scores = std::make_shared<ScoreService>(store, clock);
        stats = std::make_shared<StatsService>(store, clock);
        setBank(1, 10);
        auto p = provider();
        waitForTask(p->startQuiz(QStringLiteral("history"), 10));
        ASSERT_EQ(p->state()->totalQuestions(), 10);
        for (int i = 0; i < 10; ++i)
            answer(*p, i < c.right);
        // The spies are made after the last answer, so they see only what saving does: it must not
        // touch the state on screen.
        QSignalSpy replaced(p.get(), &QuizProvider::stateChanged);
        QSignalSpy answers(p->state().get(), &QuizState::answerChanged);
        waitForTask(p->saveScore());
        EXPECT_EQ(replaced.count(), 0);
        EXPECT_EQ(answers.count(), 0);

        const QList<ScoreRecord> history = waitForTask(scores->getScores());
        ASSERT_EQ(history.size(), 1);
        // The time can be compared exactly because the fake clock is not advanced in this test.
        EXPECT_EQ(history[0], (ScoreRecord { QStringLiteral("history"), c.right, 10, clock->nowLocal() }));
        EXPECT_EQ(waitForTask(stats->getLifetimeStats()), (LifetimeStats { 10, c.right, 1, clock->nowLocal() }));
        EXPECT_EQ(
            waitForTask(stats->getCategoryStats()).record(QStringLiteral("history")), (CategoryRecord { 10, c.right }));
        // Every wrong answer becomes a missed question: 8 right out of 10 leaves 2.
        EXPECT_EQ(waitForTask(stats->getMissedQuestions()).size(), 10 - c.right);
        const StreakData streak = waitForTask(stats->getStreakData());
        EXPECT_EQ(streak.currentStreak, 1);
        EXPECT_EQ(streak.streakFreezes, c.freeze ? 1 : 0);
        EXPECT_TRUE(reports.isEmpty());
    }
}

TEST_F(QuizProviderTest, ReviewQuestionsAnsweredRightLeaveThePool)
{
    setBank(1, 6);
    waitForTask(stats->recordMissedQuestions(
        { { 2, QStringLiteral("history"), false }, { 4, QStringLiteral("history"), false } }));
    clock->advance(hours(30));
    auto p = provider();
    // Two questions for two due reviews, so the round is made of just those.
    waitForTask(p->startQuiz(QStringLiteral("history"), 2));
    ASSERT_EQ(p->state()->reviewQuestionIds(), (QSet<qint64> { 2, 4 }));
    // Which review question comes first is not assumed. The id is read before answering, since the
    // answer moves the quiz on.
    const qint64 firstId = p->state()->currentQuestion()->id;
    answer(*p, true);
    answer(*p, false);
    waitForTask(p->saveScore());
    QList<qint64> left;
    for (const MissedQuestion &m : waitForTask(stats->getMissedQuestions()))
        left << m.questionId;
    // The first was answered right and leaves the pool, the other was answered wrong and stays:
    // with 2 first, 4 is left.
    EXPECT_EQ(left, QList<qint64> { firstId == 2 ? 4 : 2 });
}

TEST_F(QuizProviderTest, AFailedStepStoresNoneOfTheRoundAndIsOnlyReported)
{
    setBank(1, 3);
    // The stats get a store of their own so that only their writes can fail. The score store stays
    // writable, which makes a missing history entry proof that the steps are stored together or
    // not at all.
    auto statsStore = PreferencesStore::inMemory();
    stats = std::make_shared<StatsService>(statsStore, clock);
    auto p = provider();
    waitForTask(p->startQuiz(QStringLiteral("history"), 3));
    // One of three questions is answered; saving is called on the unfinished quiz all the same.
    answer(*p, true);
    statsStore->setFailWrites(true);
    waitForTask(p->saveScore());
    // Writing is allowed again so that the empty quiz further down can be saved.
    statsStore->setFailWrites(false);
    EXPECT_TRUE(waitForTask(scores->getScores()).isEmpty()); // the history entry went with the rest
    EXPECT_EQ(waitForTask(stats->getLifetimeStats()), LifetimeStats {});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("saveScore partial failure (category=history) | ")));

    // An empty quiz never earns a freeze.
    waitForTask(p->startQuiz(QStringLiteral("people"), 3));
    waitForTask(p->saveScore());
    EXPECT_EQ(waitForTask(stats->getStreakData()).streakFreezes, 0);
    p->reset();
    waitForTask(p->saveScore()); // nothing to save
    // The single entry is the empty quiz: the failed round stored nothing, and saving after the
    // reset added nothing.
    EXPECT_EQ(waitForTask(scores->getScores()).size(), 1);
}

namespace {

// A file that is not there gives empty bytes, so the size before the first stored round can be 0.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every record a round writes, as stored.
QString progressOf(const PreferencesStore &store)
{
    // Some records are kept as a string and others as a string list, so both are asked for under
    // each key. One that is absent adds an empty line, which keeps the texts comparable line by
    // line.
    QStringList parts;
    for (const char *name : { ScoreService::kKey, StatsService::kLifetimeKey, StatsService::kCategoryKey,
             StatsService::kMissedKey, StatsService::kStreakKey }) {
        const QString key = QString::fromLatin1(name);
        parts << store.getString(key).value_or(QString()) + store.getStringList(key).value_or(QStringList()).join('|');
    }
    return parts.join('\n');
}

} // namespace

// The disk fills up while the round's file is being written: wherever that
// happens, the file and the values stay as before the round, the debug line
// is printed, and the next round is stored as usual.
TEST_F(QuizProviderTest, ARoundCutShortByAFullDiskStoresNoneOfIt)
{
    setBank(1, 6);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    const auto openServices = [&] {
        // Opens the store from the file again, so the services start with what is on disk and
        // nothing from the previous replay.
        store = PreferencesStore::openFile(path);
        questions = std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3));
        scores = std::make_shared<ScoreService>(store, clock);
        stats = std::make_shared<StatsService>(store, clock);
    };
    const auto playRound = [&] {
        auto p = provider();
        p->diagnosticsReporter = nullptr; // reports go to the debug log
        waitForTask(p->startQuiz(QStringLiteral("history"), 4));
        // The second answer is wrong on purpose, so that the round has a missed question to store
        // as well. The round is played but not saved; that is left to the caller.
        for (int i = 0; i < 4; ++i)
            answer(*p, i != 1);
        return p;
    };
    // Each replay starts from no file: the round is the first one stored, so
    // every record it writes adds to the file.
    const auto replay = [&] {
        // The file has to go before the services are opened, or the store would load the old
        // round.
        QFile::remove(path);
        openServices();
        return playRound();
    };
    // One undisturbed save gives the size of a complete file. The temporary provider lives to the
    // end of the whole expression, so it is still there while the task is waited for.
    waitForTask(replay()->saveScore());
    const qsizetype full = fileBytes(path).size();

    // The file may grow by this share of what the round adds to it.
    for (const double share : { 0.0, 0.5, 0.9 }) {
        SCOPED_TRACE(share);
        auto p = replay();
        const QByteArray before = fileBytes(path);
        const QString progress = progressOf(*store);
        // Capturing starts after the round has been played, so only the save can add lines.
        LogCapture log(LogCapture::withDebug);
        {
            // The limit's block ends right after the save, so that the checks below and later
            // writes run outside it.
            FileSizeLimit limit(rlim_t(before.size() + (full - before.size()) * share));
            waitForTask(p->saveScore());
        }
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(progressOf(*store), progress);
        // The file is opened afresh as well, since the values in memory and those on disk could
        // differ after a write that was cut short.
        EXPECT_EQ(progressOf(*PreferencesStore::openFile(path)), progress);
        EXPECT_TRUE(waitForTask(scores->getScores()).isEmpty());
        EXPECT_EQ(log.linesWith(QStringLiteral("saveScore partial failure (category=history): ")).size(), 1);
    }

    // The next round is stored whole.
    auto p = playRound();
    LogCapture log(LogCapture::withDebug);
    waitForTask(p->saveScore());
    EXPECT_TRUE(log.linesWith(QStringLiteral("saveScore")).isEmpty());
    auto reopened = PreferencesStore::openFile(path);
    EXPECT_EQ(progressOf(*reopened), progressOf(*store));
    // One entry and one quiz: the round that failed before was not kept back and added by this
    // save.
    EXPECT_EQ(waitForTask(ScoreService(reopened, clock).getScores()).size(), 1);
    EXPECT_EQ(waitForTask(StatsService(reopened, clock).getLifetimeStats()).totalQuizzes, 1);
}

TEST_F(QuizProviderTest, WeakSpots)
{
    setBank(1, 6);
    auto p = provider();
    // Nothing has been missed yet, and the player gets a message of its own instead of an empty
    // quiz.
    waitForTask(p->startWeakSpotsQuiz());
    EXPECT_EQ(p->errorText(), QStringLiteral("You haven't missed any questions yet. Play a quiz first."));
    EXPECT_EQ(p->state(), nullptr);

    // Ids 40 and 41 lie outside the bank of 1 to 6, like questions that were removed after being
    // missed.
    waitForTask(stats->recordMissedQuestions(
        { { 40, QStringLiteral("history"), false }, { 41, QStringLiteral("history"), false } }));
    waitForTask(p->startWeakSpotsQuiz());
    EXPECT_EQ(p->errorText(), QStringLiteral("Those questions aren't available any more."));
    EXPECT_EQ(p->state(), nullptr);
    // Both refusals are ordinary outcomes for the player, so neither goes to diagnostics.
    EXPECT_TRUE(reports.isEmpty());

    waitForTask(stats->recordMissedQuestions(
        { { 2, QStringLiteral("history"), false }, { 5, QStringLiteral("history"), false } }));
    waitForTask(p->startWeakSpotsQuiz());
    EXPECT_FALSE(p->hasError());
    ASSERT_TRUE(p->state());
    EXPECT_EQ(p->state()->category(), QStringLiteral("weak_spots"));
    // Ids 40 and 41 were recorded too but are left out without an error. The clock has not moved
    // since the misses, so this quiz does not wait as the reviews in a normal round do.
    EXPECT_EQ(p->state()->reviewQuestionIds(), (QSet<qint64> { 2, 5 }));
    EXPECT_EQ(p->state()->totalQuestions(), 2);
    // The fixture's first option is "A" followed by the id, so finding it still in front shows
    // that the options keep their order.
    EXPECT_EQ(p->state()->currentQuestion()->options.first(),
        QStringLiteral("A") + QString::number(p->state()->currentQuestion()->id));

    // Only the read of the missed questions is meant to fail, so failing is switched off again
    // straight after the start. Unlike the two refusals above, this one is reported.
    store->setFailReads(true);
    waitForTask(p->startWeakSpotsQuiz());
    store->setFailReads(false);
    EXPECT_EQ(p->errorText(), QStringLiteral("Couldn't load your missed questions. Try again."));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("startWeakSpotsQuiz failed | ")));
}

TEST_F(QuizProviderTest, FirstQuizFromExactIds)
{
    setBank(1, 10);
    struct Case {
        QList<qint64> ids;
        const char *failure; // nullptr: a quiz of those ids
    };
    // The third case has five ids but only four different ones, as 7 occurs twice. In the last, 50
    // is outside the bank of 1 to 10.
    const Case cases[] = {
        { { 7, 3, 9, 1, 5 }, nullptr },
        { { 7, 3, 9, 1 }, "Exact first-quiz capture IDs must contain 5 unique items" },
        { { 7, 3, 9, 1, 7 }, "Exact first-quiz capture IDs must contain 5 unique items" },
        { { 7, 3, 9, 1, 50 }, "Exact first-quiz capture IDs are missing" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ids.size());
        reports.clear();
        auto p = provider(c.ids);
        waitForTask(p->startFirstQuiz());
        if (c.failure) {
            EXPECT_EQ(p->state(), nullptr);
            // The player sees the general loading text, while the exact cause goes only into the
            // report.
            EXPECT_EQ(p->errorText(), QStringLiteral("Couldn't load questions. Check your connection and try again."));
            EXPECT_EQ(
                reports, QStringList { QStringLiteral("startFirstQuiz failed | ") + QString::fromUtf8(c.failure) });
            continue;
        }
        ASSERT_TRUE(p->state());
        QList<qint64> ids;
        for (const QuestionPtr &q : p->state()->questions()) {
            ids << q->id;
            EXPECT_EQ(q->options.first(), QStringLiteral("A") + QString::number(q->id)); // options unshuffled
        }
        // Lists compare in order, so the questions have to appear as given, 7 first, and not
        // sorted or shuffled.
        EXPECT_EQ(ids, c.ids);
        EXPECT_TRUE(p->state()->isFirstQuiz());
        EXPECT_EQ(p->state()->category(), QStringLiteral("all"));
    }
    EXPECT_TRUE(questions->seenThisSession().isEmpty()); // nothing recorded as seen
}

TEST_F(QuizProviderTest, FirstQuizWithoutExactIdsPicksFromTheBank)
{
    setBank(1, 10);
    // No ids are passed, which turns the exact selection off and leaves the choice to the question
    // service.
    auto p = provider();
    waitForTask(p->startFirstQuiz());
    ASSERT_TRUE(p->state());
    EXPECT_EQ(p->state()->totalQuestions(), 5);
    EXPECT_TRUE(p->state()->isFirstQuiz());
    EXPECT_EQ(p->state()->category(), QStringLiteral("all"));
}

TEST_F(QuizProviderTest, AProviderDestroyedDuringAStartIsLeftAlone)
{
    setBank(1, 10);
    // Without a missed question the weak spots start would stop at its own message and never reach
    // the bank load where it is to be held.
    waitForTask(stats->recordMissedQuestions({ { 2, QStringLiteral("history"), false } }));
    struct Case {
        const char *name;
        std::function<QCoro::Task<>(QuizProvider &)> start;
    };
    const Case cases[] = {
        { "startQuiz", [](QuizProvider &p) { return p.startQuiz(QStringLiteral("history"), 5); } },
        { "startFirstQuiz", [](QuizProvider &p) { return p.startFirstQuiz(); } },
        { "startWeakSpotsQuiz", [](QuizProvider &p) { return p.startWeakSpotsQuiz(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bank load waits for the cached bundle until it is released.
        Completion<std::optional<QByteArray>> bundle;
        // A bank kept from the previous case would let the start finish without calling the
        // reader, and there would be no moment in which to destroy the provider.
        questions->invalidateCache();
        // The reader holds a copy of the completion, and setting the value on the local one
        // releases it, so both refer to the same pending result.
        questions->cachedBundleReader = [bundle] { return bundle.wait(); };
        reports.clear();
        auto p = provider();
        // The start runs until it has to wait for the bundle; the check that it is loading makes
        // sure it really is under way.
        QCoro::Task<> start = c.start(*p);
        ASSERT_TRUE(p->isLoading());
        // This is the reset of the unique_ptr, which destroys the provider, not the provider's own
        // reset that only clears the quiz.
        p.reset();
        bundle.setValue(std::nullopt);
        // The start resumes with its provider gone and still has to run to its end without using
        // it. The fixture's services are alive, so only the provider is missing.
        waitForTask(std::move(start));
        EXPECT_TRUE(reports.isEmpty());
    }
}

} // namespace

// A key made at run time, as a tile's key reaches the provider from QML, and
// let go by its caller while the start runs. The key is what the round reads
// and stores on disk: its questions and review question come from the files
// of its category only, and its score and category record are written under
// it. Once the provider and its services are gone, the caller's copy is the
// key's only holder again: a start that released the key once too often
// leaves that copy freed (a sanitizer build names the read) or miscounted.
TEST_F(QuizProviderTest, AKeyMadeAtRunTimeIsReadAndStoredThenReleasedOnce)
{
    QTemporaryDir dir;
    ordered_json bank = ordered_json::array();
    // Ids 1 to 12 are history and 13 to 24 people, so a question from the wrong category can be
    // told by its id.
    for (qint64 id = 1; id <= 24; ++id)
        bank.push_back(questionJson(id, { { "category", id <= 12 ? "history" : "people" } }));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("assets")));
    QFile bankFile(dir.filePath(QStringLiteral("assets/questions.json")));
    ASSERT_TRUE(bankFile.open(QIODevice::WriteOnly) && bankFile.write(jsonBytes(bank)) > 0);
    bankFile.close();
    const QString prefsPath = dir.filePath(QStringLiteral("prefs.json"));
    assets = std::make_shared<AssetStore>(dir.path());
    store = PreferencesStore::openFile(prefsPath);
    questions = std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3));
    scores = std::make_shared<ScoreService>(store, clock);
    stats = std::make_shared<StatsService>(store, clock);
    // One miss in each category: 3 may come up for review in the history rounds, 15 must not.
    waitForTask(stats->recordMissedQuestions(
        { { 3, QStringLiteral("history"), false }, { 15, QStringLiteral("people"), false } }));
    clock->advance(hours(30));

    QString held;
    {
        auto p = provider();
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            // A QStringLiteral alone uses static data that is not reference counted. Appending to
            // it forces a heap buffer, whose count the end of the test can check.
            QString key = QStringLiteral("hist");
            key += QStringLiteral("ory");
            // In the first round `held` takes a share of the new buffer, and in later rounds the
            // key shares that same buffer, so all three starts work on one count.
            if (held.isNull())
                held = key;
            else
                key = held;
            QCoro::Task<> starting = p->startQuiz(key, 4);
            // The caller lets its key go while the start may still be waiting, so the start needs
            // a reference of its own.
            key.clear();
            waitForTask(std::move(starting));
            ASSERT_TRUE(p->state());
            EXPECT_EQ(p->state()->category(), QStringLiteral("history"));
            ASSERT_EQ(p->state()->totalQuestions(), 4);
            for (const QuestionPtr &q : p->state()->questions())
                EXPECT_EQ(q->category, QStringLiteral("history")) << q->id;
            // The review question of its category, answered right in the first round.
            EXPECT_EQ(p->state()->reviewQuestionIds(), round == 1 ? QSet<qint64> { 3 } : QSet<qint64> {});
            for (int i = 0; i < 4; ++i)
                answer(*p, true);
            waitForTask(p->saveScore());

            // A second store opened from the file sees only what was really written, not what the
            // first one still has in memory.
            auto onDisk = PreferencesStore::openFile(prefsPath);
            const QList<ScoreRecord> stored = waitForTask(ScoreService(onDisk, clock).getScores());
            ASSERT_EQ(stored.size(), round);
            for (const ScoreRecord &r : stored)
                EXPECT_EQ(r.category, QStringLiteral("history"));
            const CategoryStats categories = waitForTask(StatsService(onDisk, clock).getCategoryStats());
            // Four right answers a round add up, so the third round expects 12 out of 12.
            EXPECT_EQ(categories.record(QStringLiteral("history")), (CategoryRecord { 4 * round, 4 * round }));
            EXPECT_EQ(categories.record(QStringLiteral("people")), CategoryRecord {});
        }
        // Drops the quiz state, and the category it holds, before the provider itself goes at the
        // end of the block.
        p->reset();
    }
    // The provider's shares in the services ended with it, so these resets let go of the last ones
    // the fixture holds, and with them any copy of the key kept inside.
    questions.reset();
    scores.reset();
    stats.reset();
    store.reset();
    // No event loop is running here, so objects waiting for deleteLater would stay alive and could
    // still hold the key; this deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Detached means a reference count of exactly one. A copy left somewhere would make it higher,
    // and one release too many would make it lower or free the buffer.
    EXPECT_TRUE(held.isDetached());
    EXPECT_EQ(held, QStringLiteral("history"));
    EXPECT_TRUE(reports.isEmpty());
}
