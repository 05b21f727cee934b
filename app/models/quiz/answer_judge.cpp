#include "models/quiz/answer_judge.h"

#include <algorithm>
#include <cmath>

namespace {
double numberOr(const std::optional<QuestionNumber> &number, double fallback)
{
    return number ? questionNumberToDouble(*number) : fallback;
}

bool allRight(int right, qsizetype total)
{
    return total > 0 && right == total;
}
} // namespace

SliderScale SliderScale::of(const Question &question)
{
    SliderScale scale;
    scale.minimum = numberOr(question.sliderMin, 0);
    scale.maximum = numberOr(question.sliderMax, 100);
    scale.target = numberOr(question.sliderAnswer, 0);
    scale.tolerance = numberOr(question.sliderTolerance, (scale.maximum - scale.minimum) * 0.05);
    return scale;
}

bool SliderScale::within(double value) const
{
    return std::abs(value - target) <= tolerance;
}

double SliderScale::proximityPct(double value) const
{
    // No range to be off by: every guess is as close as it gets.
    if (!slidable())
        return 100;
    const double range = std::abs(maximum - minimum);
    return std::clamp(100 * (1 - std::abs(value - target) / range), 0.0, 100.0);
}

QuestionOutcome AnswerJudge::judge(const Question &question, const GivenAnswer &answer)
{
    QuestionOutcome outcome;
    switch (question.type) {
    case QuestionType::mcq:
    case QuestionType::binary: {
        const int index = answer.index().value_or(-1);
        outcome.m_correct = index == question.correctIndex;
        outcome.m_selectedIndex = index;
        break;
    }
    case QuestionType::twoTruthsLie: {
        const int index = answer.index().value_or(-1);
        outcome.m_correct = question.lieIndex && index == *question.lieIndex;
        outcome.m_selectedIndex = index;
        break;
    }
    case QuestionType::match: {
        const int right = answer.rightCount().value_or(0);
        outcome.m_correct = allRight(right, question.matchPairs ? question.matchPairs->size() : 0);
        outcome.m_correctPairs = right;
        break;
    }
    case QuestionType::rank: {
        const int right = answer.rightCount().value_or(0);
        outcome.m_correct = allRight(right, question.rankItems ? question.rankItems->size() : 0);
        outcome.m_correctPositions = right;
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
