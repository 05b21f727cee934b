/*
 * Checks how answers to quiz questions are judged against the key held in the question. Each test
 * builds a question from JSON, gives it an answer and compares the resulting outcome, including
 * which of its optional parts are present. The helpers at the top build numbered questions and
 * answers with a chosen number of right parts, while the large table spells out its answers by
 * hand to reach the edges of each kind. The rank helper takes its key from AnswerJudge::rankOrder,
 * so its cases rely on the separate test that pins that order to literal lists.
 */
#include "models/quiz/answer_judge.h"

#include "support/question_fixtures.h"

#include <gtest/gtest.h>

namespace {
// Every label is distinct, so joining index i to index i is the only way to make pair i. Starting
// from an array makes n = 0 an empty list, which the 0/0 case needs.
OrderedJson pairs(int n)
{
    OrderedJson out = OrderedJson::array();
    for (int i = 0; i < n; ++i)
        out.push_back({{"left", "l" + std::to_string(i)}, {"right", "r" + std::to_string(i)}});
    return out;
}

// Values rise with the index, so the default highest-first order is the list reversed: for n = 4
// it is 3, 2, 1, 0. An answer that merely repeats the listed order is therefore not right by
// accident.
OrderedJson items(int n)
{
    OrderedJson out = OrderedJson::array();
    for (int i = 0; i < n; ++i)
        out.push_back({{"label", "item" + std::to_string(i)}, {"value", i}});
    return out;
}

// Takes the labels from the caller, so that a case can repeat a left or right side, which the
// numbered pairs cannot do.
OrderedJson matchPairs(const std::vector<std::pair<std::string, std::string>> &list)
{
    OrderedJson out = OrderedJson::array();
    for (const auto &[left, right] : list)
        out.push_back({{"left", left}, {"right", right}});
    return out;
}

// The values are JSON instead of a fixed number type, so a list can mix integers such as 5 with
// fractions such as 9.5.
OrderedJson rankItems(const std::vector<std::pair<std::string, OrderedJson>> &list)
{
    OrderedJson out = OrderedJson::array();
    for (const auto &[label, value] : list)
        out.push_back({{"label", label}, {"value", value}});
    return out;
}

// The question's own pairs for the first `right` pairs; the rest crossed
// among themselves, or left unmade when only one remains.
GivenAnswer matchWith(int right, int total)
{
    QList<MatchJoin> joins;
    for (int i = 0; i < right; ++i)
        joins << MatchJoin{i, i};
    // With 2 right of 4, rest is 2 and the loop joins 2 to 3 and 3 to 2. With 3 of 4, rest is 1
    // and the shift would be 1 % 1 = 0, joining the last pair correctly; the rest > 1 test
    // prevents that by leaving it unmade.
    const int rest = total - right;
    for (int i = right; rest > 1 && i < total; ++i)
        joins << MatchJoin{i, right + (i - right + 1) % rest};
    return GivenAnswer::match(joins);
}

// The correct order for the first `right` places; the rest rotated, or cut
// off when only one remains.
GivenAnswer rankWith(const Question &question, int right)
{
    // Needs the question because the right order depends on its values and direction, whereas the
    // match helper can work from the counts alone.
    const QList<int> key = AnswerJudge::rankOrder(question);
    QList<int> order = key.mid(0, right);
    // For four numbered items the key is 3, 2, 1, 0. With 2 right the answer is 3, 2, 0, 1: the
    // tail moves round by one place, so none of it stays where it belongs. A tail of one cannot be
    // moved, so the answer ends early.
    const int rest = int(key.size()) - right;
    for (int i = right; rest > 1 && i < key.size(); ++i)
        order << key[right + (i - right + 1) % rest];
    return GivenAnswer::rank(order);
}

// Keeps the joins in the order written, which matters because the expected pair flags follow that
// order.
QList<MatchJoin> joins(std::initializer_list<std::pair<int, int>> list)
{
    QList<MatchJoin> out;
    for (const auto &[left, right] : list)
        out << MatchJoin{left, right};
    return out;
}
} // namespace

// Match and rank are right exactly when every pair or position is and there
// is at least one, whatever the number.
TEST(AnswerJudge, MatchAndRankNeedEveryPairOrPosition)
{
    // The 0/0 row guards the rule about at least one: nothing is wrong there, yet the answer must
    // not count as correct.
    struct Case {
        int right;
        int total;
        bool correct;
    } cases[] = {{4, 4, true},  {3, 3, true},  {5, 5, true},  {2, 2, true},  {6, 6, true}, {1, 1, true},
                 {3, 4, false}, {4, 5, false}, {2, 4, false}, {0, 4, false}, {0, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << "/" << c.total);
        const auto match = makeQuestion(1, {{"type", "match"}, {"match_pairs", pairs(c.total)}});
        const QuestionOutcome matched = AnswerJudge::judge(*match, matchWith(c.right, c.total));
        EXPECT_EQ(matched.correct(), c.correct);
        EXPECT_EQ(matched.correctPairs(), c.right);
        // Each kind fills only its own count. The other must be absent, not 0, because 0 means
        // that the kind applies and nothing was right.
        EXPECT_EQ(matched.correctPositions(), std::nullopt);

        const auto rank = makeQuestion(2, {{"type", "rank"}, {"rank_items", items(c.total)}});
        const QuestionOutcome ranked = AnswerJudge::judge(*rank, rankWith(*rank, c.right));
        EXPECT_EQ(ranked.correct(), c.correct);
        // In the 3/4 case the order has three entries, so the missing fourth place has to count as
        // not right without upsetting the first three.
        EXPECT_EQ(ranked.correctPositions(), c.right);
        EXPECT_EQ(ranked.correctPairs(), std::nullopt);
    }
}

// Every kind's answers against the key: right, wrong, partial, empty, of
// another kind, and the edges of each. Each case lists every field it sets;
// the others stay absent.
TEST(AnswerJudge, JudgesEveryKindAgainstItsKey)
{
    using Flags = QList<bool>;
    // The lie sits at the last index, so an index that falls back to 0 would not pass as right.
    const OrderedJson lie = {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}, {"lie_index", 2}};
    const OrderedJson four = {{"type", "match"},
                              {"match_pairs", matchPairs({{"A", "X"}, {"B", "Y"}, {"C", "Z"}, {"D", "W"}})}};
    // A appears twice with different partners. Joining 0 to 1 and 1 to 0 gives A-Y and A-X, both
    // in the key, so the judge has to compare the labels and not the indices.
    const OrderedJson repeatedLeft = {{"type", "match"}, {"match_pairs", matchPairs({{"A", "X"}, {"A", "Y"}, {"B", "Z"}})}};
    // The mirror case: X belongs to both A and B, so crossing the first two joins still gives A-X
    // and B-X.
    const OrderedJson repeatedRight = {{"type", "match"}, {"match_pairs", matchPairs({{"A", "X"}, {"B", "X"}, {"C", "Z"}})}};
    // The same pair is listed twice and may be made twice. In the question with four different
    // pairs, making A-X twice scores 1, because each listed pair can be used up only once.
    const OrderedJson repeatedPair = {{"type", "match"}, {"match_pairs", matchPairs({{"A", "X"}, {"A", "X"}})}};
    // Highest first: b, then a and c (equal, in listed order), then d.
    const OrderedJson ties = {{"type", "rank"}, {"rank_items", rankItems({{"a", 5}, {"b", 9.5}, {"c", 5}, {"d", 1}})}};
    // Ascending is not the descending order reversed: equal values keep the listed order both
    // ways, giving 3, 0, 2, 1 and not 3, 2, 0, 1.
    OrderedJson tiesUp = ties;
    tiesUp["rank_ascending"] = true;
    // Rows are filled by position, so a new field belongs at the end with a default, or the later
    // values of existing rows shift. In a row, {} means the outcome must lack that part, while 0
    // or Flags{} means it is present with nothing in it.
    struct Case {
        const char *name;
        OrderedJson question;
        GivenAnswer answer;
        bool correct;
        // An answer that is empty or of another kind is expected as -1, which cannot match a
        // correct_index of 0 by chance. An index past the options is kept as given, such as 7.
        std::optional<int> selected = {};
        std::optional<int> pairs = {};
        // Places are compared by label: two items called x may swap even though their values are 3
        // and 2. Items a and c share the value 5 but not the label, so swapping them costs both
        // places.
        std::optional<int> positions = {};
        // Expected as 100 minus the distance in percent of the slider's range: 45 against 40 on a
        // range of 100 gives 95, and 10 against 0 on a range of 10 gives 0. When the minimum is
        // not below the maximum it stays 100, even for 9 against 7, where the tolerance of 1 still
        // makes the answer wrong.
        std::optional<double> proximity = {};
        // One flag for each join made, in the order made, so an empty answer gives an empty list.
        // Joins with indices outside the pairs still get a false flag.
        std::optional<Flags> pairsRight = {};
        // One flag for each place in the key, not for each item given: the order 1, 0 on four
        // items gives true, true, false, false, and an empty order gives four times false.
        std::optional<Flags> positionsRight = {};
    } cases[] = {
        {"mcq right", {{"correct_index", 2}}, GivenAnswer::choice(2), true, 2},
        {"mcq wrong", {{"correct_index", 2}}, GivenAnswer::choice(0), false, 0},
        {"mcq past the options", {{"correct_index", 2}}, GivenAnswer::choice(7), false, 7},
        {"mcq empty", {{"correct_index", 0}}, GivenAnswer(), false, -1},
        {"mcq given a slider value", {{"correct_index", 0}}, GivenAnswer::slider(0), false, -1},
        {"binary right", {{"type", "binary"}, {"options", {"Yes", "No"}}, {"correct_index", 1}}, GivenAnswer::choice(1), true, 1},
        {"binary wrong", {{"type", "binary"}, {"options", {"Yes", "No"}}, {"correct_index", 1}}, GivenAnswer::choice(0), false, 0},
        {"unknown kind judged as a choice", {{"type", "puzzle"}, {"correct_index", 0}}, GivenAnswer::choice(0), true, 0},

        {"lie caught", lie, GivenAnswer::choice(2), true, 2},
        {"fooled", lie, GivenAnswer::choice(0), false, 0},
        {"two truths empty", lie, GivenAnswer(), false, -1},
        {"no lie index is never right", {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}}, GivenAnswer::choice(0), false, 0},

        {"slider on the tolerance edge", {{"type", "slider"}, {"slider_answer", 40}}, GivenAnswer::slider(45), true, {}, {}, {}, 95.0},
        {"slider on the lower edge", {{"type", "slider"}, {"slider_answer", 40}}, GivenAnswer::slider(35), true, {}, {}, {}, 95.0},
        {"slider just outside", {{"type", "slider"}, {"slider_answer", 40}}, GivenAnswer::slider(45.01), false, {}, {}, {}, 94.99},
        {"slider far off", {{"type", "slider"}, {"slider_min", 0}, {"slider_max", 10}, {"slider_answer", 0}}, GivenAnswer::slider(10), false, {}, {}, {}, 0.0},
        {"slider with its own tolerance", {{"type", "slider"}, {"slider_answer", 40}, {"slider_tolerance", 10}}, GivenAnswer::slider(49), true, {}, {}, {}, 91.0},
        {"slider empty stands at the minimum", {{"type", "slider"}, {"slider_answer", 40}}, GivenAnswer(), false, {}, {}, {}, 60.0},
        {"slider that cannot slide", {{"type", "slider"}, {"slider_min", 5}, {"slider_max", 5}, {"slider_answer", 5}}, GivenAnswer::slider(5), true, {}, {}, {}, 100.0},
        {"slider with the minimum above the maximum",
         {{"type", "slider"}, {"slider_min", 10}, {"slider_max", 5}, {"slider_answer", 7}, {"slider_tolerance", 1}},
         GivenAnswer::slider(7.5), true, {}, {}, {}, 100.0},
        {"slider that cannot slide, off the answer",
         {{"type", "slider"}, {"slider_min", 10}, {"slider_max", 5}, {"slider_answer", 7}, {"slider_tolerance", 1}},
         GivenAnswer::slider(9), false, {}, {}, {}, 100.0},

        {"match right in any order made", four, GivenAnswer::match(joins({{2, 2}, {0, 0}, {3, 3}, {1, 1}})), true, {}, 4, {}, {},
         Flags{true, true, true, true}},
        {"match partial", four, GivenAnswer::match(joins({{0, 0}, {1, 2}, {2, 1}, {3, 3}})), false, {}, 2, {}, {},
         Flags{true, false, false, true}},
        {"match none right", four, GivenAnswer::match(joins({{0, 1}, {1, 2}, {2, 3}, {3, 0}})), false, {}, 0, {}, {},
         Flags{false, false, false, false}},
        {"match empty", four, GivenAnswer::match({}), false, {}, 0, {}, {}, Flags{}},
        {"match given a choice", four, GivenAnswer::choice(0), false, {}, 0, {}, {}, Flags{}},
        {"match pair made twice counts once", four, GivenAnswer::match(joins({{0, 0}, {0, 0}})), false, {}, 1, {}, {},
         Flags{true, false}},
        {"match indices outside the pairs", four, GivenAnswer::match(joins({{0, 0}, {9, 1}, {-1, 2}, {3, 4}})), false, {}, 1, {}, {},
         Flags{true, false, false, false}},
        {"match without pairs", {{"type", "match"}}, GivenAnswer::match({}), false, {}, 0, {}, {}, Flags{}},
        {"repeated left paired by position", repeatedLeft, GivenAnswer::match(joins({{0, 0}, {1, 1}, {2, 2}})), true, {}, 3, {}, {},
         Flags{true, true, true}},
        {"repeated left crossed still makes its pairs", repeatedLeft, GivenAnswer::match(joins({{0, 1}, {1, 0}, {2, 2}})), true, {}, 3, {}, {},
         Flags{true, true, true}},
        {"repeated left wrong", repeatedLeft, GivenAnswer::match(joins({{0, 0}, {1, 2}, {2, 1}})), false, {}, 1, {}, {},
         Flags{true, false, false}},
        {"repeated right crossed", repeatedRight, GivenAnswer::match(joins({{0, 1}, {1, 0}, {2, 2}})), true, {}, 3, {}, {},
         Flags{true, true, true}},
        {"repeated pair", repeatedPair, GivenAnswer::match(joins({{0, 1}, {1, 0}})), true, {}, 2, {}, {}, Flags{true, true}},

        {"rank right", ties, GivenAnswer::rank({1, 0, 2, 3}), true, {}, {}, 4, {}, {}, Flags{true, true, true, true}},
        {"rank ties keep the listed order", ties, GivenAnswer::rank({1, 2, 0, 3}), false, {}, {}, 2, {}, {},
         Flags{true, false, false, true}},
        {"rank ascending", tiesUp, GivenAnswer::rank({3, 0, 2, 1}), true, {}, {}, 4, {}, {}, Flags{true, true, true, true}},
        {"rank reversed", ties, GivenAnswer::rank({3, 2, 0, 1}), false, {}, {}, 0, {}, {}, Flags{false, false, false, false}},
        {"rank empty", ties, GivenAnswer::rank({}), false, {}, {}, 0, {}, {}, Flags{false, false, false, false}},
        {"rank short order", ties, GivenAnswer::rank({1, 0}), false, {}, {}, 2, {}, {}, Flags{true, true, false, false}},
        {"rank indices outside the items", ties, GivenAnswer::rank({1, 9, -1, 3}), false, {}, {}, 2, {}, {},
         Flags{true, false, false, true}},
        {"rank given a slider value", ties, GivenAnswer::slider(3), false, {}, {}, 0, {}, {}, Flags{false, false, false, false}},
        {"rank without items", {{"type", "rank"}}, GivenAnswer::rank({}), false, {}, {}, 0, {}, {}, Flags{}},
        {"rank of one", {{"type", "rank"}, {"rank_items", items(1)}}, GivenAnswer::rank({0}), true, {}, {}, 1, {}, {}, Flags{true}},
        {"rank items sharing a label stand for each other",
         {{"type", "rank"}, {"rank_items", rankItems({{"x", 3}, {"x", 2}, {"y", 1}})}}, GivenAnswer::rank({1, 0, 2}), true, {}, {}, 3,
         {}, {}, Flags{true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QuestionOutcome outcome = AnswerJudge::judge(*makeQuestion(1, c.question), c.answer);
        // The outcome hands back the answer unchanged, even when it is of another kind or holds
        // indices that do not exist.
        EXPECT_EQ(outcome.given(), c.answer);
        EXPECT_EQ(outcome.correct(), c.correct);
        EXPECT_EQ(outcome.selectedIndex(), c.selected);
        EXPECT_EQ(outcome.correctPairs(), c.pairs);
        EXPECT_EQ(outcome.correctPositions(), c.positions);
        EXPECT_EQ(outcome.pairsRight(), c.pairsRight);
        EXPECT_EQ(outcome.positionsRight(), c.positionsRight);
        // Stops the test if only one side has a value, so that neither optional is dereferenced
        // while empty below.
        ASSERT_EQ(outcome.proximityPct().has_value(), c.proximity.has_value());
        if (c.proximity) {
            // Proximity comes from floating-point arithmetic, so a value such as 94.99 for an
            // answer of 45.01 may not compare exactly equal.
            EXPECT_NEAR(*outcome.proximityPct(), *c.proximity, 1e-9);
        }
    }
}

// The correct order of a rank question: by value either way, equal values in
// the listed order, whatever form the numbers take.
TEST(AnswerJudge, RankOrderSortsStablyEitherWay)
{
    // Items a and c are equal in value but one is written as 5 and the other as 5.0. They must tie
    // and stay in the listed order, with 9.5 sorted among them by value.
    const OrderedJson listed = rankItems({{"a", 5}, {"b", 9.5}, {"c", 5.0}, {"d", 1}});
    struct Case {
        const char *name;
        OrderedJson question;
        QList<int> order;
    } cases[] = {
        {"highest first by default", {{"type", "rank"}, {"rank_items", listed}}, {1, 0, 2, 3}},
        {"ascending", {{"type", "rank"}, {"rank_items", listed}, {"rank_ascending", true}}, {3, 0, 2, 1}},
        {"without items", {{"type", "rank"}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnswerJudge::rankOrder(*makeQuestion(1, c.question)), c.order) << c.name;
}

// The choice a view reveals as right is the one the judge takes as right.
TEST(AnswerJudge, RightChoiceIsTheOptionOrTheLie)
{
    // An empty right covers two situations: kinds that have no single right choice, and a
    // two-truths question whose lie index is missing. The second must not fall back to index 0.
    struct Case {
        const char *name;
        OrderedJson question;
        std::optional<qint64> right;
    } cases[] = {
        {"mcq", {{"correct_index", 2}}, 2},
        {"binary", {{"type", "binary"}, {"options", {"Yes", "No"}}, {"correct_index", 1}}, 1},
        {"two truths", {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}, {"lie_index", 1}}, 1},
        {"two truths without a lie", {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}}, std::nullopt},
        {"match", {{"type", "match"}, {"match_pairs", pairs(2)}}, std::nullopt},
        {"rank", {{"type", "rank"}, {"rank_items", items(2)}}, std::nullopt},
        {"slider", {{"type", "slider"}, {"slider_answer", 4}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QuestionPtr question = makeQuestion(1, c.question);
        // A view and the judge must agree, so the index is first compared with the literal one and
        // then given back to the judge as an answer. Where there is no right choice, there is
        // nothing to give back.
        EXPECT_EQ(AnswerJudge::rightChoice(*question), c.right);
        if (c.right) {
            EXPECT_TRUE(AnswerJudge::judge(*question, GivenAnswer::choice(int(*c.right))).correct());
        }
    }
}
