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
// a question: the one place the rules live. Hosts count its outcome and views
// show it; neither compares an answer with the key itself. Views that reveal
// the key (the right option, the lie, the correct order) take it from here.
class AnswerJudge {
public:
    // Choice kinds: the correct option; two truths: the lie; match and rank:
    // every pair or position right, and at least one (a question without any
    // has nothing to get right); slider: within the tolerance. An answer of
    // another kind than the question's, or with indices outside it, scores
    // nothing.
    static QuestionOutcome judge(const Question &question, const GivenAnswer &answer);

    // The option (choice kinds) or statement (two truths) to pick; none for
    // the other kinds or a two-truths question without a lie.
    static std::optional<qint64> rightChoice(const Question &question);

    // The rank items in their correct order, as indices into the listed
    // items: by value, highest first unless the question ranks ascending;
    // equal values keep the listed order.
    static QList<int> rankOrder(const Question &question);
};
