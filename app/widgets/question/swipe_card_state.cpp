/*
 * Turns a swipe or a tap into one reported option and keeps the rows of the result card. Both ways
 * end in answer, which sets m_answered and so ignores further input until a new question or a
 * withdrawn answer clears it. The rows are copies, so refresh has to run again when the chosen
 * option changes.
 */
#include "widgets/question/swipe_card_state.h"

#include "models/quiz/answer_judge.h"
#include "services/shell/feedback_service.h"

SwipeCardState::SwipeCardState(QObject *parent) : QuestionStateBase(parent), m_results(this) {}

QString SwipeCardState::option(int index) const
{
    return q() ? q()->options.value(index) : QString();
}

void SwipeCardState::answer(int index)
{
    if (answered() || m_answered)
        return;
    // Set before any signal goes out, so a handler that calls answer again cannot report twice,
    // even while answered() is still false.
    m_answered = true;
    m_chosen = index;
    refresh();
    emit localAnsweredChanged();
    if (auto *cues = feedback())
        cues->swipe();
    emit answerReported(GivenAnswer::choice(index));
}

bool SwipeCardState::swiped(int direction)
{
    answer(direction == Right ? 0 : 1);
    return false;
}

void SwipeCardState::startQuestion()
{
    m_answered = false;
    m_chosen = -1;
    emit localAnsweredChanged();
}

void SwipeCardState::answeredSet(bool wasAnswered)
{
    // A host that takes its answer back opens the card again.
    if (wasAnswered && !answered()) {
        m_answered = false;
        m_chosen = -1;
        refresh();
    }
    emit localAnsweredChanged();
}

void SwipeCardState::refresh()
{
    QList<OptionRow> rows;
    const std::optional<qint64> right = q() ? AnswerJudge::rightChoice(*q()) : std::nullopt;
    for (int i = 0; q() && i < q()->options.size(); ++i) {
        OptionRow row;
        row.label = q()->options[i];
        // Without a known right choice no row is marked correct.
        row.isCorrect = right && i == *right;
        row.isSelected = i == m_chosen;
        rows << row;
    }
    m_results.setItems(std::move(rows));
}
