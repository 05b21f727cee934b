#pragma once

#include "widgets/question/question_state_base.h"

#include <QStringList>

// The two-option card: swipe right for the first option, left (or any
// other way) for the second, or tap an option line. Reports once per
// question; the card itself never leaves.
class SwipeCardState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool localAnswered READ localAnswered NOTIFY changed)
    Q_PROPERTY(bool optionsEnabled READ optionsEnabled NOTIFY changed)
    Q_PROPERTY(QStringList options READ options NOTIFY questionChanged)
    Q_PROPERTY(int correctIndex READ correctIndex NOTIFY questionChanged)
public:
    enum Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)

    using QuestionStateBase::QuestionStateBase;

    bool localAnswered() const { return m_answered; }
    bool optionsEnabled() const { return !answered() && !m_answered; }
    QStringList options() const { return q() ? q()->options : QStringList(); }
    int correctIndex() const { return q() ? int(q()->correctIndex) : -1; }

    // `_answer`: once, with the swipe cue.
    Q_INVOKABLE void answer(int index);
    // `_onSwipe`: right answers 0, anything else 1; false keeps the card in place.
    Q_INVOKABLE bool swiped(int direction);

signals:
    void answerReported(int index);

protected:
    void startQuestion() override { m_answered = false; }
    void answeredSet(bool wasAnswered) override;

private:
    bool m_answered = false;
};
