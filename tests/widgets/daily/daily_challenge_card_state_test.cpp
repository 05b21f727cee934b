/*
 * Drives DailyChallengeCardState against a fake server and follows a card from loading to
 * available and completed, or to unavailable. Each test sets up the fake replies, calls load()
 * and, where a question is offered for answering, passes in a judged choice. The checks read both
 * the card's state and the calls counted by the fake server, since several rules are about
 * requests that must not be made.
 */
#include "widgets/daily/daily_challenge_card_state.h"

#include "models/quiz/answer_judge.h"
#include "support/daily_challenge_world.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

const QString kDaily = QString::fromLatin1(DailyChallengeWorld::kDaily);
const QString kAnswer = QString::fromLatin1(DailyChallengeWorld::kAnswer);
const QString kStats = QString::fromLatin1(DailyChallengeWorld::kStats);

class DailyCardTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(world.folder.isValid());
        state.setDeps({.link = world.link.get()});
    }

    static Json dailyAnswer(qint64 id, bool carry) { return DailyChallengeWorld::dailyAnswer(id, carry); }
    // Starts a reload and runs the event loop until the view leaves "loading"; false means that
    // the wait ran out.
    bool load()
    {
        state.reload();
        return spinUntil([&] { return state.view() != QStringLiteral("loading"); });
    }

    // The references below and the raw link pointer given to state all lead into world. It is
    // declared first so that it is built before them and destroyed after state.
    DailyChallengeWorld world;
    FakeContentRpcs &content = world.content;
    std::shared_ptr<AssetStore> &assets = world.assets;
    std::shared_ptr<StatsService> &stats = world.stats;
    DailyChallengeCardState state;
};

TEST_F(DailyCardTest, ServerChallengeIsAnsweredOnceAndShowsTheCommunityCount)
{
    content.setAnswer(kDaily, dailyAnswer(42, true));
    content.setAnswer(kAnswer, {{"ok", true}});
    content.setAnswer(kStats, {{"total_answers", 12}});
    ASSERT_TRUE(load());
    EXPECT_EQ(state.view(), QStringLiteral("available"));
    EXPECT_FALSE(state.practice());
    EXPECT_EQ(state.question().id(), 42);

    const Question &question = *state.question().get();
    state.answer(AnswerJudge::judge(question, GivenAnswer::choice(0)));
    // The answer and the community count come from separate requests, so both have to be waited
    // for before the total is read.
    ASSERT_TRUE(spinUntil([&] { return state.answered() && !state.loadingStats(); }));
    EXPECT_EQ(state.totalAnswers(), 12);
    EXPECT_EQ(state.communityLine(), QStringLiteral("12 people answered today. Nice one!"));
    // A second answer is refused.
    state.answer(AnswerJudge::judge(question, GivenAnswer::choice(1)));
    // Lets anything the second answer may have queued run before the calls are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.answerCorrect());
    EXPECT_EQ(content.calls(kAnswer), 1);
    EXPECT_EQ(content.payloads(kAnswer).first(),
              Json({{"challenge_date", "2026-01-15"}, {"question_id", 42}, {"choice_index", 0}}));

    state.done();
    ASSERT_TRUE(spinUntil([&] { return state.view() == QStringLiteral("completed"); }));
    EXPECT_EQ(state.completedLine(), QStringLiteral("Come back tomorrow."));
    EXPECT_EQ(waitForTask(stats->getDailyChallengeData()).lastCompletedDate, QStringLiteral("2026-01-15"));

    // Completed today: a new card makes no request.
    const int before = content.calls(kDaily);
    DailyChallengeCardState again;
    again.setDeps({.link = world.link.get()});
    again.reload();
    ASSERT_TRUE(spinUntil([&] { return again.view() != QStringLiteral("loading"); }));
    EXPECT_EQ(again.view(), QStringLiteral("completed"));
    EXPECT_EQ(content.calls(kDaily), before);
}

TEST_F(DailyCardTest, WithoutTheServerThePracticeQuestionSendsNoAnswer)
{
    content.setReply(kDaily, RpcReply::error(14, QStringLiteral("unavailable")));
    ASSERT_TRUE(load());
    EXPECT_EQ(state.view(), QStringLiteral("available"));
    EXPECT_TRUE(state.practice());
    const Question &question = *state.question().get();
    state.answer(AnswerJudge::judge(question, GivenAnswer::choice(1)));
    ASSERT_TRUE(spinUntil([&] { return state.answered() && !state.loadingStats(); }));
    EXPECT_EQ(content.calls(kAnswer), 0);
    EXPECT_EQ(content.calls(kStats), 0);
    // -1 means that no count was fetched; the card still has a line to show in its place.
    EXPECT_EQ(state.totalAnswers(), -1);
    EXPECT_FALSE(state.communityLine().isEmpty());
}

TEST_F(DailyCardTest, ARefusedAnswerFetchesNoCount)
{
    content.setAnswer(kDaily, dailyAnswer(42, true));
    // The server replies but turns the answer down. The card still becomes answered; just the
    // request for the count is left out.
    content.setAnswer(kAnswer, {{"ok", false}});
    ASSERT_TRUE(load());
    state.answer(AnswerJudge::judge(*state.question().get(), GivenAnswer::choice(2)));
    ASSERT_TRUE(spinUntil([&] { return state.answered() && !state.loadingStats(); }));
    EXPECT_EQ(content.calls(kStats), 0);
    EXPECT_EQ(state.totalAnswers(), -1);
}

TEST_F(DailyCardTest, AnEmptyBankOfflineOffersTryAgain)
{
    // With no questions in the asset there is nothing to practise on, so the failed request leads
    // to "unavailable" and not to a practice question.
    assets->put(QStringLiteral("assets/questions.json"), jsonBytes(OrderedJson::array()));
    content.setReply(kDaily, RpcReply::error(14, QStringLiteral("unavailable")));
    ASSERT_TRUE(load());
    EXPECT_EQ(state.view(), QStringLiteral("unavailable"));
    content.setAnswer(kDaily, dailyAnswer(42, true));
    // The view is still "unavailable" here and load() stops waiting as soon as it is not
    // "loading", so reload() has to switch the view back before it returns.
    ASSERT_TRUE(load());
    EXPECT_EQ(state.view(), QStringLiteral("available"));
}

} // namespace
