#include "models/quiz/answer_judge.h"

#include "support/question_fixtures.h"

#include <gtest/gtest.h>

namespace {
OrderedJson pairs(int n)
{
    OrderedJson out = OrderedJson::array();
    for (int i = 0; i < n; ++i)
        out.push_back({{"left", "l" + std::to_string(i)}, {"right", "r" + std::to_string(i)}});
    return out;
}

OrderedJson items(int n)
{
    OrderedJson out = OrderedJson::array();
    for (int i = 0; i < n; ++i)
        out.push_back({{"label", "item" + std::to_string(i)}, {"value", i}});
    return out;
}
} // namespace

// Match and rank are right exactly when every pair or position is and there
// is at least one, whatever the number.
TEST(AnswerJudge, MatchAndRankNeedEveryPairOrPosition)
{
    struct Case {
        int right;
        int total;
        bool correct;
    } cases[] = {{4, 4, true}, {3, 3, true}, {5, 5, true}, {2, 2, true}, {6, 6, true}, {3, 4, false},
                 {5, 4, false}, {4, 5, false}, {0, 0, false}, {-1, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << "/" << c.total);
        const auto match = makeQuestion(1, {{"type", "match"}, {"match_pairs", pairs(c.total)}});
        const QuestionOutcome matched = AnswerJudge::judge(*match, GivenAnswer::count(c.right));
        EXPECT_EQ(matched.correct(), c.correct);
        EXPECT_EQ(matched.correctPairs(), c.right);
        EXPECT_EQ(matched.correctPositions(), std::nullopt);

        const auto rank = makeQuestion(2, {{"type", "rank"}, {"rank_items", items(c.total)}});
        const QuestionOutcome ranked = AnswerJudge::judge(*rank, GivenAnswer::count(c.right));
        EXPECT_EQ(ranked.correct(), c.correct);
        EXPECT_EQ(ranked.correctPositions(), c.right);
        EXPECT_EQ(ranked.correctPairs(), std::nullopt);
    }
}

// Every kind judged, with the fields each sets; the others stay absent.
TEST(AnswerJudge, JudgesEveryKind)
{
    struct Case {
        const char *name;
        OrderedJson extra;
        GivenAnswer answer;
        bool correct;
        std::optional<int> selected;
        std::optional<double> proximity;
    } cases[] = {
        {"mcq right", {{"correct_index", 2}}, GivenAnswer::choice(2), true, 2, {}},
        {"mcq wrong", {{"correct_index", 2}}, GivenAnswer::choice(0), false, 0, {}},
        {"binary", {{"type", "binary"}, {"options", {"Yes", "No"}}, {"correct_index", 1}}, GivenAnswer::choice(1), true, 1, {}},
        {"unknown kind judged as a choice", {{"type", "puzzle"}, {"correct_index", 0}}, GivenAnswer::choice(0), true, 0, {}},
        {"lie caught", {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}, {"lie_index", 2}}, GivenAnswer::choice(2), true, 2, {}},
        {"fooled", {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}, {"lie_index", 2}}, GivenAnswer::choice(0), false, 0, {}},
        {"no lie index is never right", {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}}, GivenAnswer::choice(0), false, 0, {}},
        {"slider on the tolerance edge", {{"type", "slider"}, {"slider_answer", 40}}, GivenAnswer::slider(45), true, {}, 95.0},
        {"slider just outside", {{"type", "slider"}, {"slider_answer", 40}}, GivenAnswer::slider(45.01), false, {}, 94.99},
        {"slider far off", {{"type", "slider"}, {"slider_min", 0}, {"slider_max", 10}, {"slider_answer", 0}}, GivenAnswer::slider(10), false, {}, 0.0},
        {"slider that cannot slide", {{"type", "slider"}, {"slider_min", 5}, {"slider_max", 5}, {"slider_answer", 5}}, GivenAnswer::slider(5), true, {}, 100.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QuestionOutcome outcome = AnswerJudge::judge(*makeQuestion(1, c.extra), c.answer);
        EXPECT_EQ(outcome.correct(), c.correct);
        EXPECT_EQ(outcome.selectedIndex(), c.selected);
        ASSERT_EQ(outcome.proximityPct().has_value(), c.proximity.has_value());
        if (c.proximity) {
            EXPECT_NEAR(*outcome.proximityPct(), *c.proximity, 1e-9);
        }
        EXPECT_EQ(outcome.correctPairs(), std::nullopt);
        EXPECT_EQ(outcome.correctPositions(), std::nullopt);
    }
}
