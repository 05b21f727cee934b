/*
 * Checks how a QuizReadout turns the quiz held by a provider into what the quiz page shows: the
 * kind of page, error text, position, button label and verdict. The Readout fixture builds a real
 * provider over in-memory stores and points the readout at it, so the tests act on the provider
 * and read the result from the readout without telling it of the change. update() compares with
 * the call before it and returns the groups that moved as combined flags.
 */
#include "screens/quiz/quiz_readout.h"

#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

namespace {

// A quiz provider over a bank of five history questions, read as the quiz page reads it.
struct Readout {
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory({});
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<QuizProvider> provider;
    // Holds a plain pointer to provider, so it stands after it and is destroyed first.
    QuizReadout readout;

    explicit Readout(QList<qint64> firstQuizIds = {})
    {
        OrderedJson bank = OrderedJson::array();
        for (qint64 id = 1; id <= 5; ++id)
            bank.push_back(questionJson(id, {{"category", "history"}}));
        assets->put(QStringLiteral("assets/questions.json"), jsonBytes(bank));
        provider = std::make_unique<QuizProvider>(
            std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3)),
            std::make_shared<ScoreService>(store, clock), std::make_shared<StatsService>(store, clock), firstQuizIds,
            clock, std::make_shared<SeededRandom>(5));
        readout.setProvider(provider.get());
    }
    void playThrough()
    {
        // Needs a started quiz, since state() is read without a null check. The nextQuestion()
        // after the last answer is what finishes the quiz and ends the loop.
        while (!provider->state()->isFinished()) {
            provider->answer(answerTo(*provider->state()->currentQuestion(), true));
            provider->nextQuestion();
        }
    }
};

} // namespace

// Which page shows: the spinner, the error page (never a spinner for a quiz
// with nothing in it), or the question.
TEST(QuizReadout, ThePageFollowsTheProvidersQuiz)
{
    // Expected in all rows but the failed start, also where the page is not Error, because
    // errorText() falls back to it.
    const QString empty = QStringLiteral("No questions available right now.");
    const struct {
        const char *name;
        std::function<void(Readout &)> arrange;
        QuizReadout::Page page;
        QString errorText;
        // Rows that leave this out expect no question to show.
        bool question = false;
    } cases[] = {
        {"no quiz started", [](Readout &) {}, QuizReadout::Error, empty},
        {"a quiz to play",
         [](Readout &r) { waitForTask(r.provider->startQuiz(QStringLiteral("history"), 2)); },
         QuizReadout::Playing, empty, true},
        {"a category without questions",
         [](Readout &r) { waitForTask(r.provider->startQuiz(QStringLiteral("no_such_category"), 2)); }, QuizReadout::Error,
         empty},
        {"a failed start",
         [](Readout &r) { waitForTask(r.provider->startWeakSpotsQuiz()); }, QuizReadout::Error,
         QStringLiteral("You haven't missed any questions yet. Play a quiz first.")},
        {"a finished quiz",
         [](Readout &r) {
             waitForTask(r.provider->startQuiz(QStringLiteral("history"), 2));
             r.playThrough();
         },
         QuizReadout::Loading, empty},
        {"a round the page ended",
         [](Readout &r) {
             waitForTask(r.provider->startQuiz(QStringLiteral("history"), 2));
             r.readout.end();
         },
         // The question stays under the spinner until the page goes.
         QuizReadout::Loading, empty, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, so no quiz or end() carries over.
        Readout r;
        c.arrange(r);
        EXPECT_EQ(r.readout.page(), c.page);
        EXPECT_EQ(r.readout.errorText(), c.errorText);
        EXPECT_EQ(r.readout.question().get() != nullptr, c.question);
    }
    Readout none;
    // Having no provider differs from a provider with no quiz: this one shows the spinner, the
    // first row above the error page.
    none.readout.setProvider(nullptr);
    EXPECT_EQ(none.readout.page(), QuizReadout::Loading);
}

TEST(QuizReadout, PositionAndTheFirstQuizsLastLabel)
{
    Readout r({1, 2, 3, 4, 5});
    waitForTask(r.provider->startFirstQuiz());
    ASSERT_NE(r.provider->state(), nullptr);
    const int total = r.provider->state()->totalQuestions();
    // With one question the first would also be the last, and the empty label would go untested.
    ASSERT_GT(total, 1);
    for (int i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.readout.position(), i + 1);
        EXPECT_EQ(r.readout.positionText(), QStringLiteral("%1 / %2").arg(i + 1).arg(total));
        EXPECT_EQ(r.readout.nextLabel(), i == total - 1 ? QStringLiteral("Go to Home") : QString());
        EXPECT_FALSE(r.readout.answered());
        r.provider->answer(answerTo(*r.provider->state()->currentQuestion(), i % 2 == 0));
        EXPECT_TRUE(r.readout.answered());
        EXPECT_EQ(r.readout.isCorrect(), i % 2 == 0);
        r.provider->nextQuestion();
    }
    // The position stays at total after the last nextQuestion() instead of becoming total + 1.
    EXPECT_EQ(r.readout.position(), total) << "never past the last";
    EXPECT_FALSE(r.readout.isCorrect()) << "a finished quiz shows no verdict";
}

// Each update names only the groups of what is shown that moved since the last.
TEST(QuizReadout, AnUpdateNamesTheGroupsThatMoved)
{
    Readout r;
    waitForTask(r.provider->startQuiz(QStringLiteral("history"), 2));
    const AttemptRef none;
    // Sets the baseline for the calls below, so its own result is not checked.
    r.readout.update({}, none);
    EXPECT_EQ(r.readout.update({}, none), 0) << "nothing moved";

    r.provider->answer(answerTo(*r.provider->state()->currentQuestion(), true));
    EXPECT_EQ(r.readout.update({}, none), int(QuizReadout::AnswerGroup));
    EXPECT_EQ(r.readout.update({.explanationOpen = true}, none), int(QuizReadout::SheetGroup));
    r.provider->nextQuestion();
    // The sheet group moves as well because explanationOpen was true in the last call and is false
    // in this one.
    EXPECT_EQ(r.readout.update({}, none),
              QuizReadout::QuestionGroup | QuizReadout::AnswerGroup | QuizReadout::SheetGroup);
    r.readout.end();
    EXPECT_EQ(r.readout.update({}, none), int(QuizReadout::PageGroup));
}
