/*
 * Scores a player's answer against its question and fills a QuestionOutcome. judge() switches on
 * the question's kind: choices compare an index with rightChoice, matches and rankings collect one
 * verdict per join or position and count the right ones, and sliders measure the distance to the
 * target through SliderScale. The helpers keep no state between calls, so a result depends only on
 * the question and the answer.
 */
#include "models/quiz/answer_judge.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
double numberOr(const std::optional<QuestionNumber> &number, double fallback)
{
    return number ? questionNumberToDouble(*number) : fallback;
}

bool allRight(int right, qsizetype total)
{
    // Without the first test a question with no pairs or items would count as right, as 0 equals
    // 0.
    return total > 0 && right == total;
}

int countRight(const QList<bool> &verdicts)
{
    return int(std::count(verdicts.begin(), verdicts.end(), true));
}

// Per join: whether its two texts make one of the question's pairs not yet
// taken by an earlier join. The joined left's own pair is tried first, so
// texts that never repeat judge as plain text pairs do, and a repeated pair
// counts once per time the question lists it.
QList<bool> matchVerdicts(const QList<MatchPair> &pairs, const QList<MatchJoin> &joins)
{
    const qsizetype n = pairs.size();
    QList<bool> used(n, false);
    QList<bool> verdicts;
    for (const MatchJoin &join : joins) {
        // A join outside the lists still gets a verdict, so verdicts[i] always belongs to
        // joins[i].
        if (join.left < 0 || join.left >= n || join.right < 0 || join.right >= n) {
            verdicts << false;
            continue;
        }
        const QString &left = pairs[join.left].left;
        const QString &right = pairs[join.right].right;
        const auto fits = [&](qsizetype k) { return !used[k] && pairs[k].left == left && pairs[k].right == right; };
        // With pairs (A, 1) and (A, 2), joining left 0 to right 1 makes "A, 2": pair 0 does not
        // fit, so the search takes pair 1. Joining left 1 to right 0 then finds pair 1 used and
        // takes pair 0, and both joins are right.
        qsizetype taken = fits(join.left) ? join.left : -1;
        for (qsizetype k = 0; taken < 0 && k < n; ++k) {
            if (fits(k))
                taken = k;
        }
        if (taken >= 0)
            used[taken] = true;
        verdicts << (taken >= 0);
    }
    return verdicts;
}

// Per position of the correct order: whether the player put an item with
// that position's label there (items sharing a label stand for each other).
QList<bool> rankVerdicts(const QList<RankItem> &items, const QList<int> &key, const QList<int> &order)
{
    QList<bool> verdicts;
    for (qsizetype i = 0; i < key.size(); ++i) {
        // Positions the player left unfilled become -1 and count as wrong; entries beyond the key
        // are ignored.
        const int given = i < order.size() ? order[i] : -1;
        verdicts << (given >= 0 && given < items.size() && items[given].label == items[key[i]].label);
    }
    return verdicts;
}
} // namespace

SliderScale SliderScale::of(const Question &question)
{
    SliderScale scale;
    scale.minimum = numberOr(question.sliderMin, 0);
    scale.maximum = numberOr(question.sliderMax, 100);
    scale.target = numberOr(question.sliderAnswer, 0);
    // Needs minimum and maximum set first: a range of 10 to 50 gives a tolerance of 2.
    scale.tolerance = numberOr(question.sliderTolerance, (scale.maximum - scale.minimum) * 0.05);
    return scale;
}

bool SliderScale::within(double value) const
{
    // The edge counts: with target 40 and tolerance 2, 42 is right and 43 is not.
    return std::abs(value - target) <= tolerance;
}

double SliderScale::proximityPct(double value) const
{
    // No range to be off by: every guess is as close as it gets.
    if (!slidable())
        return 100;
    const double range = std::abs(maximum - minimum);
    // On 0 to 100 with target 40, a guess of 55 gives 85. The clamp matters when the target lies
    // further from the guess than the whole range, which would go below 0.
    return std::clamp(100 * (1 - std::abs(value - target) / range), 0.0, 100.0);
}

QuestionOutcome AnswerJudge::judge(const Question &question, const GivenAnswer &answer)
{
    QuestionOutcome outcome;
    outcome.m_given = answer;
    switch (question.type) {
    case QuestionType::mcq:
    case QuestionType::binary:
    case QuestionType::twoTruthsLie: {
        const int index = answer.index().value_or(-1);
        const std::optional<qint64> right = rightChoice(question);
        // A question without a key is never right, whatever was picked.
        outcome.m_correct = right && index == *right;
        outcome.m_selectedIndex = index;
        break;
    }
    case QuestionType::match: {
        const QList<MatchPair> pairs = question.matchPairs.value_or(QList<MatchPair>());
        const QList<bool> verdicts = matchVerdicts(pairs, answer.joins().value_or(QList<MatchJoin>()));
        const int right = countRight(verdicts);
        // Each right verdict uses up one pair, so the count cannot exceed pairs.size(), and
        // reaching it means every pair was found.
        outcome.m_correct = allRight(right, pairs.size());
        outcome.m_correctPairs = right;
        outcome.m_pairsRight = verdicts;
        break;
    }
    case QuestionType::rank: {
        const QList<RankItem> items = question.rankItems.value_or(QList<RankItem>());
        // The key comes from the same items, so its indices are valid in rankVerdicts; only the
        // player's order needs range checks there.
        const QList<bool> verdicts = rankVerdicts(items, rankOrder(question), answer.order().value_or(QList<int>()));
        const int right = countRight(verdicts);
        outcome.m_correct = allRight(right, items.size());
        outcome.m_correctPositions = right;
        outcome.m_positionsRight = verdicts;
        break;
    }
    case QuestionType::slider: {
        const SliderScale scale = SliderScale::of(question);
        const double value = answer.value().value_or(scale.minimum);
        outcome.m_correct = scale.within(value);
        outcome.m_proximityPct = scale.proximityPct(value);
        break;
    }
    }
    return outcome;
}

std::optional<qint64> AnswerJudge::rightChoice(const Question &question)
{
    switch (question.type) {
    case QuestionType::mcq:
    case QuestionType::binary:
        return question.correctIndex;
    case QuestionType::twoTruthsLie:
        return question.lieIndex;
    case QuestionType::match:
    case QuestionType::rank:
    case QuestionType::slider:
        break;
    }
    return std::nullopt;
}

QList<int> AnswerJudge::rankOrder(const Question &question)
{
    const QList<RankItem> items = question.rankItems.value_or(QList<RankItem>());
    QList<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    const bool up = question.rankAscending.value_or(false);
    // Sorts indices, not items, so the result points into the listed order: values 3, 9, 9 give 1,
    // 2, 0 descending and 0, 1, 2 ascending. The comparisons must stay strict, as std::stable_sort
    // requires, and that is also what leaves equal values in place.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double x = questionNumberToDouble(items[a].value);
        const double y = questionNumberToDouble(items[b].value);
        return up ? x < y : x > y;
    });
    return order;
}
