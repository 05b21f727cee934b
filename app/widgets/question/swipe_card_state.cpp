#include "widgets/question/swipe_card_state.h"

#include "services/shell/feedback_service.h"

void SwipeCardState::answer(int index)
{
    if (answered() || m_answered)
        return;
    m_answered = true;
    emit changed();
    if (auto *cues = feedback())
        cues->swipe();
    emit answerReported(index);
}

bool SwipeCardState::swiped(int direction)
{
    answer(direction == Right ? 0 : 1);
    return false;
}

void SwipeCardState::answeredSet(bool wasAnswered)
{
    // A host that takes its answer back opens the card again.
    if (wasAnswered && !answered())
        m_answered = false;
}
