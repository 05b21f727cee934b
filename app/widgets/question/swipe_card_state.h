#pragma once

#include "utils/value_list_model.h"
#include "widgets/question/question_rows.h"
#include "widgets/question/question_state_base.h"

// The two-option card: swipe right for the first option, left (or any
// other way) for the second, or tap an option line. Reports once per
// question; the card itself never leaves.
class SwipeCardState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool localAnswered READ localAnswered NOTIFY localAnsweredChanged)
    Q_PROPERTY(bool optionsEnabled READ optionsEnabled NOTIFY localAnsweredChanged)
    // The card's two lines: swiped right, swiped left.
    Q_PROPERTY(QString firstOption READ firstOption NOTIFY questionChanged)
    Q_PROPERTY(QString secondOption READ secondOption NOTIFY questionChanged)
    // The result card: every option, the correct one and the chosen one marked (OptionRow).
    Q_PROPERTY(ValueListModelBase *results READ resultsModel CONSTANT)
public:
    enum Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)

    explicit SwipeCardState(QObject *parent = nullptr);

    bool localAnswered() const { return m_answered; }
    bool optionsEnabled() const { return !answered() && !m_answered; }
    QString firstOption() const { return option(0); }
    QString secondOption() const { return option(1); }
    ValueListModelBase *resultsModel() { return &m_results; }
    const QList<OptionRow> &results() const { return m_results.items(); }

    // `_answer`: once, with the swipe cue.
    Q_INVOKABLE void answer(int index);
    // `_onSwipe`: right answers 0, anything else 1; false keeps the card in place.
    Q_INVOKABLE bool swiped(int direction);

signals:
    // `localAnswered` and `optionsEnabled`.
    void localAnsweredChanged();

protected:
    void startQuestion() override;
    void answeredSet(bool wasAnswered) override;
    void refresh() override;

private:
    QString option(int index) const;

    bool m_answered = false;
    // The option this card reported, -1 before.
    int m_chosen = -1;
    ValueListModel<OptionRow> m_results;
};
