/*
 * Holds what the question kinds have in common and fixes the order in which a change reaches them.
 * A new question or answered flag is stored first, then the subclass hooks run, and the change
 * signal comes last, so listeners read values already brought up to date. Shuffles draw on one
 * shared random source, which either a link or a direct call can supply.
 */
#include "widgets/question/question_state_base.h"

#include "services/shell/feedback_service.h"
#include "links/random_link.h"
#include "utils/random_source.h"
#include "utils/unit_spacing.h"

#include <numeric>
#include <utility>

QuestionStateBase::QuestionStateBase(QObject *parent) : QObject(parent) {}

QuestionStateBase::~QuestionStateBase() = default;

void QuestionStateBase::setQuestion(const QuestionRef &question)
{
    if (question == m_question)
        return;
    // Handles compare by pointer, so a reloaded record with the same id gets this far; it replaces
    // the old one without startQuestion(), and the player's progress stays.
    const bool sameId = m_question.isValid() && question.isValid() && question.id() == m_question.id();
    m_question = question;
    if (!sameId || !q())
        startQuestion();
    refresh();
    emit questionChanged();
}

void QuestionStateBase::setAnswered(bool answered)
{
    if (answered == m_answered)
        return;
    const bool was = m_answered;
    m_answered = answered;
    // The hook already sees the new m_answered and gets the old value as its argument.
    answeredSet(was);
    refresh();
    emit answeredChanged();
}

FeedbackService *QuestionStateBase::feedback() const
{
    return m_feedback;
}

void QuestionStateBase::setFeedback(FeedbackService *feedback)
{
    if (feedback == m_feedback)
        return;
    m_feedback = feedback;
    emit feedbackChanged();
}

QString QuestionStateBase::questionText() const
{
    return q() ? keepNumbersWithUnits(q()->question) : QString();
}

RandomLink *QuestionStateBase::randomLink() const
{
    return m_randomLink;
}

void QuestionStateBase::setRandom(RandomLink *random)
{
    if (random == m_randomLink)
        return;
    m_randomLink = random;
    // Setting another link also replaces a source given through setRandomSource().
    m_random = random ? random->random() : nullptr;
    emit randomChanged();
}

void QuestionStateBase::setRandomSource(std::shared_ptr<RandomSource> random)
{
    m_random = std::move(random);
}

QList<int> QuestionStateBase::permutation(int n)
{
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (!m_random)
        return order;
    // Fisher-Yates from the end: for n = 4 it draws from 4, 3, then 2 places. Swapping within the
    // list keeps each index exactly once, and n = 0 or 1 draws nothing.
    for (int i = n - 1; i > 0; --i)
        std::swap(order[i], order[m_random->nextInt(i + 1)]);
    return order;
}
