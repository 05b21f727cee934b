/*
 * Keeps which statement stands at which display position and which position was tapped, and hands
 * both to QML as finished rows. The rows are copies, so refresh has to follow a change of the
 * order, the selection or the answered state.
 */
#pragma once

#include "utils/value_list_model.h"
#include "widgets/question/question_rows.h"
#include "widgets/question/question_state_base.h"

#include <QVariant>

// The statements in a shuffled order; the player taps the one they think
// is false.
class TwoTruthsLieState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString hint READ hint NOTIFY answeredChanged)
    // Per display position (StatementRow).
    Q_PROPERTY(ValueListModelBase *cards READ cardsModel CONSTANT)
    Q_PROPERTY(QVariant selectedPosition READ selectedPositionValue NOTIFY selectedPositionChanged)
public:
    explicit TwoTruthsLieState(QObject *parent = nullptr);

    QString questionText() const override;
    QString hint() const;
    ValueListModelBase *cardsModel() { return &m_cards; }
    const QList<StatementRow> &cards() const { return m_cards.items(); }
    QList<int> order() const { return m_order; }
    // QML sees undefined, not -1, while nothing is tapped.
    QVariant selectedPositionValue() const { return m_selectedPosition >= 0 ? QVariant(m_selectedPosition) : QVariant(); }

    // `_onTap` at a display position.
    Q_INVOKABLE void tap(int position);

signals:
    void selectedPositionChanged();

protected:
    void startQuestion() override;
    void refresh() override;

private:
    QStringList statements() const;

    // Statement indices by display position: 1, 2, 0 shows statement 1 first.
    QList<int> m_order;
    // The question m_order was drawn for, 0 without one.
    qint64 m_orderQuestionId = 0;
    // A position in m_order, not a statement index; -1 before a tap.
    int m_selectedPosition = -1;
    ValueListModel<StatementRow> m_cards;
};
