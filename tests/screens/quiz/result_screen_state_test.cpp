/*
 * Checks the state behind the sheet shown after an answer: the headline phrase it draws, the
 * single move to the next question, the text it copies and the course of a share. Each test hands
 * collaborators in through setDeps, sets the question and, where they matter, the verdict and run
 * as properties, then calls the state and watches its signals. The probe forwards to the
 * underscore members, which lets the tests draw phrases repeatedly and run the share coroutine to
 * its end with waitForTask.
 */
#include "screens/quiz/result_screen_state.h"

#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include "message_channel.h"
#include "utils/app_error.h"
#include "services/storage/asset_store.h"

#include <QClipboard>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Reaches the state's own steps.
class ResultScreenStateProbe {
public:
    static QString pickPhrase(bool correct, const Question &question, int run, RandomSource *random)
    {
        return ResultScreenState::_pickPhrase(correct, question, run, random);
    }
    static QCoro::Task<> share(ResultScreenState &state) { return state._share(); }
};

namespace {

// Every phrase one list can give, by drawing many times.
QSet<QString> phrasesFor(bool correct, const Question &question, int run)
{
    // The fixed seed makes each call draw the same sequence, so a result does not vary between
    // test runs.
    SeededRandom random(11);
    QSet<QString> seen;
    // The longest list checked here has 30 phrases; with even draws, the chance of missing a given
    // one in 600 tries is about (29/30)^600, roughly one in a billion. That is what lets the tests
    // compare sets and exact sizes.
    for (int i = 0; i < 600; ++i)
        seen.insert(ResultScreenStateProbe::pickPhrase(correct, question, run, &random));
    return seen;
}

} // namespace

TEST(ResultScreenState, TheHeadlineComesFromTheListOfTheVerdictAndTheRun)
{
    const QuestionPtr plain = makeQuestion(1);
    const QuestionPtr animal = makeQuestion(2, {{"is_animal_correct", true}});
    const QSet<QString> first = phrasesFor(true, *plain, 1);
    const QSet<QString> second = phrasesFor(true, *plain, 2);
    const QSet<QString> fourth = phrasesFor(true, *plain, 4);
    EXPECT_TRUE(first.contains(QStringLiteral("Correct!")));
    EXPECT_TRUE(first.contains(QStringLiteral("That's a fact!")));
    // The pairs pin the edges of the run ranges: 0 and 1 share a list, 2 and 3 share the next, and
    // 4 still has the same list as 12.
    EXPECT_EQ(phrasesFor(true, *plain, 0), first);
    EXPECT_TRUE(second.contains(QStringLiteral("Nailed it!")));
    EXPECT_EQ(phrasesFor(true, *plain, 3), second);
    EXPECT_TRUE(fourth.contains(QStringLiteral("Plant powered brain!")));
    EXPECT_EQ(phrasesFor(true, *plain, 12), fourth);
    EXPECT_FALSE(first.intersects(second));
    // These are counts of distinct phrases, so adding or removing a phrase in a list means
    // changing its number here, and a phrase listed twice counts once.
    EXPECT_EQ(first.size(), 10);
    EXPECT_EQ(second.size(), 10);
    EXPECT_EQ(fourth.size(), 12);
    EXPECT_EQ(phrasesFor(true, *animal, 0).size(), 10);
    EXPECT_EQ(phrasesFor(false, *plain, 0).size(), 30);
    // The animal list whatever the run; a wrong answer has its own.
    for (int run : {0, 1, 5})
        EXPECT_TRUE(phrasesFor(true, *animal, run).contains(QStringLiteral("Yes, but at what cost?")));
    EXPECT_FALSE(phrasesFor(true, *animal, 5).contains(QStringLiteral("Crushed it!")));
    // The verdict outranks the animal flag: the same question that drew from the animal list when
    // right draws from the wrong-answer list here, even with a run of 5.
    const QSet<QString> wrong = phrasesFor(false, *animal, 5);
    EXPECT_TRUE(wrong.contains(QStringLiteral("Not quite!")));
    EXPECT_TRUE(wrong.contains(QStringLiteral("Surprise!")));
    EXPECT_FALSE(wrong.contains(QStringLiteral("Correct!")));
}

TEST(ResultScreenState, ThePhraseIsChosenOnceAndContinuingHappensOnce)
{
    // The state receives the address of this link, so the link is declared first and thereby
    // destroyed last.
    RandomLink random{std::make_shared<SeededRandom>(4)};
    ResultScreenState state;
    state.setDeps({.random = &random});
    state.setProperty("question", QVariant::fromValue(QuestionRef(makeQuestion(1))));
    state.setProperty("correct", true);
    state.setProperty("run", 1);
    state.start();
    const QString phrase = state.phrase();
    EXPECT_TRUE(phrasesFor(true, *makeQuestion(1), 1).contains(phrase));
    // Turning the verdict round before a second start would bring a phrase from the wrong-answer
    // list if start drew again; the old phrase has to stay.
    state.setProperty("correct", false);
    state.start();
    EXPECT_EQ(state.phrase(), phrase);

    QSignalSpy next(&state, &ResultScreenState::nextRequested);
    // A slow leftward drag and any rightward drag do nothing.
    state.dragEnded(-280);
    state.dragEnded(900);
    EXPECT_EQ(next.size(), 0);
    // The first next() emits the signal. The fast leftward drag and the second next() come after
    // it and must add nothing, so the count ends at 1.
    state.next();
    state.dragEnded(-600);
    state.next();
    EXPECT_EQ(next.size(), 1);
}

TEST(ResultScreenState, CopyTextNamesTheAnswerWhenThereIsOne)
{
    // The index counts from 0, so 1 picks "Rice" out of the two options.
    const QuestionPtr mcq = makeQuestion(7, {{"options", {"Oats", "Rice"}}, {"correct_index", 1}, {"explanation", "Rice is."}});
    EXPECT_EQ(ResultScreenState::copiedText(*mcq),
              QStringLiteral("Question 7?\n\nAnswer: Rice\n\nRice is.\n\nFrom Tamsel"));
    // With no options there is no option text to name: the "Answer: " label stays with nothing
    // after it, although slider_answer is 5.
    const QuestionPtr slider = makeQuestion(8, {{"type", "slider"}, {"options", nullptr}, {"slider_min", 0},
                                                {"slider_max", 10}, {"slider_answer", 5}, {"explanation", "Five."}});
    EXPECT_EQ(ResultScreenState::copiedText(*slider), QStringLiteral("Question 8?\n\nAnswer: \n\nFive.\n\nFrom Tamsel"));

    ResultScreenState state;
    state.setDeps({});
    state.setProperty("question", QVariant::fromValue(QuestionRef(mcq)));
    QSignalSpy snack(&state, &ResultScreenState::snackRequested);
    state.copyText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ResultScreenState::copiedText(*mcq));
    // A fatal check, because first() on an empty list below would be undefined behaviour.
    ASSERT_EQ(snack.size(), 1);
    EXPECT_EQ(snack.first().at(0).toString(), QStringLiteral("Copied to clipboard"));
    EXPECT_EQ(snack.first().at(1).toInt(), 1000);
}

// Without a way to share the share fails quietly and the sheet stays usable;
// a share that works is followed by its analytics hook.
TEST(ResultScreenState, AShareAlwaysEndsWithTheButtonBack)
{
    ResultScreenState state;
    state.setDeps({});
    state.setProperty("question", QVariant::fromValue(QuestionRef(makeQuestion(3))));
    // Records the flag at each change, so the list shows the order as well as the final value:
    // true as the share begins, false once it has failed.
    QList<bool> sharing;
    QObject::connect(&state, &ResultScreenState::sharingChanged, [&] { sharing << state.sharing(); });
    // The exception thrown inside the coroutine comes out of waitForTask; the flag must be back to
    // false even on this path.
    EXPECT_THROW(waitForTask(ResultScreenStateProbe::share(state)), AppError);
    EXPECT_EQ(sharing, (QList<bool>{true, false}));

    QList<qint64> shared;
    // With this callback set, the same state shares without throwing although its dependencies are
    // still empty. The coroutine reads its captures through the stored closure, so the callback
    // must stay in place until the share has ended.
    state.shareFactCard = [&](QuestionPtr q) -> QCoro::Task<> {
        shared << q->id;
        co_return;
    };
    waitForTask(ResultScreenStateProbe::share(state));
    EXPECT_EQ(shared, QList<qint64>{3});
    EXPECT_FALSE(state.sharing());
}

// The sheet's share goes through the share card service: a picture and its text.
TEST(ResultScreenState, TheShareHandsAFactCardToTheShareChannel)
{
    QTemporaryDir base;
    auto channels = std::make_shared<ChannelRegistry>();
    QList<QVariantMap> calls;
    // Plays the platform side of the channel. The method name is folded into the argument map so
    // that one list entry holds the whole call, and the empty reply lets the awaiting share go on.
    channels->setHandler(QStringLiteral("tamsel/share"), [&](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
        QVariantMap call = arguments.toMap();
        call.insert(QStringLiteral("method"), method);
        calls << call;
        co_return QVariant();
    });
    ShareCardService cards(channels, std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder()),
        {.temporaryFolder = base.path()});
    ResultScreenState state;
    state.setDeps({.shareCards = &cards});
    state.setProperty("question", QVariant::fromValue(QuestionRef(makeQuestion(3))));
    waitForTask(ResultScreenStateProbe::share(state));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(QStringLiteral("method")).toString(), QStringLiteral("shareFiles"));
    const QStringList paths = calls[0].value(QStringLiteral("paths")).toStringList();
    ASSERT_EQ(paths.size(), 1);
    // The folder is a fresh temporary one on each run, so just the file name at the end is
    // compared.
    EXPECT_TRUE(paths[0].endsWith(QStringLiteral("/tamsel_fact.png")));
    EXPECT_TRUE(calls[0].value(QStringLiteral("text")).toString().endsWith(QStringLiteral("\n\nFrom Tamsel!")));
    EXPECT_FALSE(state.sharing());
}
