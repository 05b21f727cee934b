// Fact practice against the game server's learning RPCs: the questions in
// order with a judgement after each, answers that are not taken, a practice
// of the wrong revision, "Retry" with reshuffled options, its analytics
// journey, and nothing of the player's progress touched.
#include "screens/discover/fact_practice_screen_state.h"
#include "links/random_link.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "models/quiz/answer_judge.h"
#include "services/analytics/question_analytics.h"
#include "support/discover_releases.h"
#include "support/learning_world.h"
#include "support/test_util.h"
#include "support/task_wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Judges a choice against the option order the question has now. A right answer picks
// correctIndex; a wrong one picks option 0, or option 1 when 0 is the right one. With correctIndex
// 2 that gives 2 and 0. The question needs at least two options.
QuestionOutcome judged(const QuestionRef &question, bool right)
{
    const Question &q = *question.get();
    const int index = right ? int(q.correctIndex) : (q.correctIndex == 0 ? 1 : 0);
    return AnswerJudge::judge(q, GivenAnswer::choice(index));
}

// Publishes the story release before each test and runs without analytics unless the test calls
// withAnalytics(). A test that needs other questions publishes its own release on top.
class FactPracticeTest : public ::testing::Test {
public:
    // A fixed seed makes the shuffles the same on each run, so a failure that depends on option
    // order can be repeated.
    RandomLink random{std::make_shared<SeededRandom>(11)};
    void SetUp() override { world.content.publishLearning(discover_releases::withStories()); }

    // Asks for release 2.0.0 in every case, so a test that publishes its own release has to use
    // that version. A loader, when given, supplies the practice in place of the page's own loading
    // and must be set before start().
    std::unique_ptr<FactPracticeScreenState> opened(const QString &factId, qint64 revision,
                                                    FactPracticeScreenState::Loader loader = {})
    {
        auto state = std::make_unique<FactPracticeScreenState>();
        state->setDeps({.learning = world.link.get(), .random = &random});
        state->setFactId(factId);
        state->setRevision(revision);
        state->setReleaseVersion(QStringLiteral("2.0.0"));
        if (loader)
            state->setLoader(std::move(loader));
        state->start();
        EXPECT_TRUE(spinUntil([&] { return state->view() != QStringLiteral("loading"); }, 10000));
        return state;
    }
    // Has to run before opened(), since a page takes the link the world holds at that moment.
    // Without this call journey() is null.
    void withAnalytics()
    {
        world.restart(waitForTask(AnalyticsService::create({.preferences = world.preferences, .clock = world.clock, .random = RandomSource::secure()})));
    }

    LearningWorld world;
};

} // namespace

TEST_F(FactPracticeTest, QuestionsInOrderWithAJudgementAfterEach)
{
    withAnalytics();
    auto state = opened(QStringLiteral("iron"), 1);
    ASSERT_EQ(state->view(), QStringLiteral("playing"));
    EXPECT_FALSE(state->offline());
    EXPECT_EQ(state->factTitle(), QStringLiteral("About iron"));
    EXPECT_EQ(state->progressLine(), QStringLiteral("Question 1 of 2"));
    EXPECT_EQ(state->question().id(), 102);
    EXPECT_FALSE(state->last());
    ASSERT_NE(state->journey(), nullptr);
    EXPECT_EQ(state->journey()->quizType(), QStringLiteral("fact_practice"));
    EXPECT_FALSE(state->journey()->logShown());
    EXPECT_FALSE(state->journey()->logAnswered());
    // Kept because the journey moves on to another attempt with the next question, while the
    // checks after next() still concern this one.
    const auto firstAttempt = state->journey()->attempt();
    ASSERT_TRUE(spinUntil([&] { return firstAttempt->wasShown(); }));

    // "Next question" does nothing before an answer.
    state->next();
    EXPECT_EQ(state->question().id(), 102);
    state->answer(state->question(), judged(state->question(), false));
    EXPECT_TRUE(state->answered());
    EXPECT_EQ(state->verdict(), QStringLiteral("Not quite"));
    EXPECT_EQ(state->explanation(), QStringLiteral("Because."));
    ASSERT_TRUE(spinUntil([&] { return firstAttempt->explanationWasShown(); }));
    // A second answer is not taken.
    state->answer(state->question(), judged(state->question(), true));
    // The second outcome was a right one, so an unchanged "Not quite" proves that the first answer
    // stands.
    EXPECT_EQ(state->verdict(), QStringLiteral("Not quite"));

    // Holds question 102 past next(), to send an answer for it once 103 is on the page.
    const QuestionRef replaced = state->question();
    state->next();
    // Moving on is what closes the explanation of the question left behind.
    EXPECT_TRUE(firstAttempt->explanationWasClosed());
    EXPECT_EQ(state->progressLine(), QStringLiteral("Question 2 of 2"));
    EXPECT_EQ(state->question().id(), 103);
    EXPECT_FALSE(state->answered());
    EXPECT_TRUE(state->last());
    // An answer from the replaced view is not taken.
    state->answer(replaced, judged(replaced, true));
    EXPECT_FALSE(state->answered());

    state->answer(state->question(), judged(state->question(), true));
    EXPECT_EQ(state->verdict(), QStringLiteral("Correct"));
    // The journey is complete with the last answer, before the page is left.
    EXPECT_TRUE(state->journey()->closed());
    // Four answers were sent but two were turned away, the repeat for 102 and the late one for
    // 102, so only 2 count.
    EXPECT_EQ(state->journey()->answeredCount(), 2);
    state->next();
    // On the last question next() has nowhere to go and must keep the page where it is, even
    // though an answer was given.
    EXPECT_EQ(state->question().id(), 103);

    // "Back to fact" after an answer reports the fact link, then asks to close.
    const auto lastAttempt = state->journey()->attempt();
    ASSERT_TRUE(spinUntil([&] { return lastAttempt->explanationWasShown(); }));
    // The spy records only signals emitted after it is built, so it has to exist before back().
    QSignalSpy close(state.get(), &FactPracticeScreenState::closeRequested);
    state->back();
    EXPECT_EQ(close.count(), 1);
    EXPECT_TRUE(lastAttempt->openedSourceKinds().contains(QStringLiteral("fact_link")));
    state->closed(); // a completed journey ignores the abandonment
    EXPECT_FALSE(lastAttempt->wasAbandoned());
}

TEST_F(FactPracticeTest, OneQuestionAndBackBeforeAnyAnswer)
{
    withAnalytics();
    auto state = opened(QStringLiteral("b12"), 1);
    ASSERT_EQ(state->view(), QStringLiteral("playing"));
    // A single question is the first and the last at once.
    EXPECT_TRUE(state->last());
    const auto attempt = state->journey()->attempt();
    // A question is marked shown a turn after the page is ready; one never
    // shown is not abandoned.
    ASSERT_TRUE(spinUntil([&] { return attempt->wasShown(); }));
    QSignalSpy close(state.get(), &FactPracticeScreenState::closeRequested);
    state->back();
    EXPECT_EQ(close.count(), 1);
    // Before an answer back() still asks to close but reports no fact link, in contrast to the
    // test above.
    EXPECT_TRUE(attempt->openedSourceKinds().isEmpty());
    // back() only requests closing; closed() tells the page that it has happened, and that is when
    // an unfinished journey is abandoned.
    state->closed();
    EXPECT_TRUE(attempt->wasAbandoned());
}

TEST_F(FactPracticeTest, AnAnswerTheJourneyRefusesIsNotRecorded)
{
    withAnalytics();
    auto state = opened(QStringLiteral("iron"), 1);
    // Finishes the journey without the page, so that it refuses the next answer. The page must
    // then stay unanswered and not show a judgement that was never recorded.
    state->journey()->complete();
    state->answer(state->question(), judged(state->question(), true));
    EXPECT_FALSE(state->answered());
}

TEST_F(FactPracticeTest, WithoutAnalyticsAnswersAreRecordedDirectly)
{
    auto state = opened(QStringLiteral("b12"), 1);
    ASSERT_EQ(state->view(), QStringLiteral("playing"));
    // With no journey to ask, the page takes the answer itself and must still reach a verdict.
    EXPECT_EQ(state->journey(), nullptr);
    state->answer(state->question(), judged(state->question(), true));
    EXPECT_EQ(state->verdict(), QStringLiteral("Correct"));
}

TEST_F(FactPracticeTest, RetryReshufflesOptionsAndTheJudgementFollowsTheRightOne)
{
    // The version matches the one opened() asks for.
    LearningReleaseFixture release = discover_releases::withStories("2.0.0");
    release.addFact(LearningReleaseFixture::fact("oats", 1, {201}));
    // Six options have 720 possible orders, so drawing the same one eight times in a row is next
    // to impossible with a working shuffle.
    release.snapshotEntry(201)["question"]["options"] = {"Oats", "Rice", "Rye", "Spelt", "Teff", "Millet"};
    world.content.publishLearning(release);
    // SetUp() has already published a release, so the world restarts before the page reads the one
    // edited here.
    world.restart();
    auto state = opened(QStringLiteral("oats"), 1);
    ASSERT_EQ(state->view(), QStringLiteral("playing"));
    QSet<QStringList> orders;
    for (int round = 0; round < 8; ++round) {
        const Question &q = *state->question().get();
        // The index has to move with its option: if "Oats" is shuffled to third place,
        // correctIndex must be 2.
        EXPECT_EQ(q.options.at(int(q.correctIndex)), QStringLiteral("Oats"));
        orders.insert(q.options);
        // The first order comes from opened() and each load() draws another. The eight rounds
        // collect eight orders, and the answer after the loop is judged on a ninth.
        state->load();
        ASSERT_TRUE(spinUntil([&] { return state->view() == QStringLiteral("playing"); }, 10000));
    }
    EXPECT_GT(orders.size(), 1);
    state->answer(state->question(), judged(state->question(), true));
    EXPECT_EQ(state->verdict(), QStringLiteral("Correct"));
}

TEST_F(FactPracticeTest, PracticesThatCannotBePlayed)
{
    // A loader answering with another revision of the same fact.
    const QString iron = QStringLiteral("iron");
    // Loads iron at revision 2 directly from the service, to be handed out by the two loaders
    // below.
    const FactPractice other = waitForTask(world.learning->loadPractice(iron, 2, std::nullopt));
    // The page asks for revision 1 and is given 2. It must fail instead of practising questions
    // from another revision than the fact the player came from.
    auto wrong = opened(QStringLiteral("iron"), 1, [other](QString, qint64) -> QCoro::Task<FactPractice> {
        co_return other;
    });
    EXPECT_EQ(wrong->view(), QStringLiteral("failed"));

    // No questions; a fact the release lacks; no learning service.
    EXPECT_EQ(opened(QStringLiteral("kale"), 1)->view(), QStringLiteral("failed"));
    EXPECT_EQ(opened(QStringLiteral("nowhere"), 1)->view(), QStringLiteral("failed"));
    const auto bare = world.linkWithoutService();
    // Built by hand because opened() always uses the world's own link.
    auto none = std::make_unique<FactPracticeScreenState>();
    none->setDeps({.learning = bare.get(), .random = &random});
    none->setFactId(QStringLiteral("b12"));
    none->setRevision(1);
    none->start();
    ASSERT_TRUE(spinUntil([&] { return none->view() == QStringLiteral("failed"); }));

    // A practice without questions is the empty state.
    FactPractice empty = other;
    // Only the questions are removed. The copy is still iron revision 2 and is opened as such, so
    // the page can't reject it as the wrong revision and "empty" is down to the missing questions.
    // Kale, loaded through the service, ends in "failed" instead.
    empty.questions.clear();
    auto emptyState = opened(QStringLiteral("iron"), 2, [empty](QString, qint64) -> QCoro::Task<FactPractice> {
        co_return empty;
    });
    EXPECT_EQ(emptyState->view(), QStringLiteral("empty"));
}

TEST_F(FactPracticeTest, OfflineFromTheCacheSaysSo)
{
    // Fills the cache while the server still answers; after the restart the failing manifest
    // leaves the page nothing else to play from.
    waitForTask(world.learning->load());
    world.restart();
    world.manifestFails();
    auto state = opened(QStringLiteral("iron"), 1);
    ASSERT_EQ(state->view(), QStringLiteral("playing"));
    EXPECT_TRUE(state->offline());
}

TEST_F(FactPracticeTest, ANewTargetAbandonsTheJourneyAndStartsOver)
{
    withAnalytics();
    auto state = opened(QStringLiteral("iron"), 1);
    const auto attempt = state->journey()->attempt();
    // The attempt must have been shown before the target changes, since one never shown is not
    // abandoned.
    ASSERT_TRUE(spinUntil([&] { return attempt->wasShown(); }));
    state->setRevision(2);
    // Checked with no wait in between, so the setter must abandon the old journey at once and not
    // when the new practice arrives.
    EXPECT_TRUE(attempt->wasAbandoned());
    ASSERT_TRUE(spinUntil([&] { return state->view() == QStringLiteral("playing"); }, 10000));
    EXPECT_EQ(state->index(), 0);
}
