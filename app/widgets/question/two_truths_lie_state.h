#pragma once

#include "widgets/question/question_state_base.h"

#include <QVariant>

// The statements in a shuffled order; the player taps the one they think
// is false, and the view judges it against the question's lie index.
class TwoTruthsLieState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    // Per display position: text, selected, verdict (undefined, true or
    // false), lie, label (empty for none).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariant selectedPosition READ selectedPositionValue NOTIFY changed)
public:
    using QuestionStateBase::QuestionStateBase;

    QString questionText() const override;
    QString hint() const;
    QVariantList cards() const;
    QList<int> order() const { return m_order; }
    QVariant selectedPositionValue() const { return m_selectedPosition >= 0 ? QVariant(m_selectedPosition) : QVariant(); }

    // `_onTap` at a display position.
    Q_INVOKABLE void tap(int position);

signals:
    void answerReported(const QVariantMap &values);

protected:
    void startQuestion() override;

private:
    QStringList statements() const;
    int lieIndex() const;

    QList<int> m_order;
    qint64 m_orderQuestionId = 0;
    int m_selectedPosition = -1;
};
