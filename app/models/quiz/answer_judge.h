#pragma once

#include "models/quiz/question.h"
#include "models/quiz/question_outcome.h"

// The slider's numbers with their defaults: 0..100, the answer 0, a tolerance
// of 5% of the range.
struct SliderScale {
    double minimum = 0;
    double maximum = 100;
    double target = 0;
    double tolerance = 5;

    static SliderScale of(const Question &question);
    bool slidable() const { return minimum < maximum; }
    bool within(double value) const;
    // 100 at the answer, falling with the distance over the range; 100 for a
    // range that cannot slide.
    double proximityPct(double value) const;
};

// Decides whether an answer is right, for every kind and every mode that asks
// a question: the one place the rules live.
class AnswerJudge {
public:
    // Choice kinds: the correct option; two truths: the lie; match and rank:
    // every pair or position right, and at least one (a question without any
    // has nothing to get right); slider: within the tolerance.
    static QuestionOutcome judge(const Question &question, const GivenAnswer &answer);
};
