/*
 * Builds the common result record for each kind of answer. Each factory starts from a default
 * record, wrong and with its optional fields absent, then sets the verdict and the one detail that
 * belongs to its kind.
 */
#include "widgets/question/question_outcome.h"

#include "models/quiz/question.h"

#include <algorithm>

QuestionOutcome QuestionOutcome::choice(const Question &question, int index)
{
    QuestionOutcome outcome;
    outcome.m_correct = index == question.correctIndex;
    outcome.m_selectedIndex = index;
    return outcome;
}

QuestionOutcome QuestionOutcome::match(int correctPairs, int pairCount)
{
    QuestionOutcome outcome;
    // An empty question has nothing to get right.
    outcome.m_correct = pairCount > 0 && correctPairs == pairCount;
    outcome.m_correctPairs = correctPairs;
    return outcome;
}

QuestionOutcome QuestionOutcome::rank(int correctPositions, int itemCount)
{
    QuestionOutcome outcome;
    // 4 of 4 places is right and 3 of 4 is wrong; 0 of 0 is wrong too, although the counts agree.
    outcome.m_correct = itemCount > 0 && correctPositions == itemCount;
    outcome.m_correctPositions = correctPositions;
    return outcome;
}

QuestionOutcome QuestionOutcome::slider(bool correct, double proximityPct)
{
    QuestionOutcome outcome;
    outcome.m_correct = correct;
    // Keeps the stored closeness within 0 to 100, so 104.2 is kept as 100 and -3 as 0.
    outcome.m_proximityPct = std::clamp(proximityPct, 0.0, 100.0);
    return outcome;
}

QuestionOutcome QuestionOutcome::twoTruths(int statementIndex, bool correct)
{
    QuestionOutcome outcome;
    outcome.m_correct = correct;
    outcome.m_selectedIndex = statementIndex;
    return outcome;
}
