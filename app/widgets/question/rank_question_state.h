#pragma once

#include "widgets/question/question_state_base.h"

#include <QVariant>

// Put the rank items in order by dragging; "Reveal answer" reports how many
// stand where the correct order has them.
class RankQuestionState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString rankBy READ rankBy NOTIFY questionChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    // The player's order: maps of position (from 1) and label.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    // The correct order after the reveal: position, label, valueText, right.
    Q_PROPERTY(QVariantList revealRows READ revealRows NOTIFY changed)
    Q_PROPERTY(int correctPositions READ countCorrectPositions NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY questionChanged)
    Q_PROPERTY(QString calloutText READ calloutText NOTIFY changed)
    // 0 all right, 1 none right, 2 some right.
    Q_PROPERTY(int calloutKind READ calloutKind NOTIFY changed)
public:
    using QuestionStateBase::QuestionStateBase;

    QString rankBy() const;
    QString hint() const;
    QVariantList items() const;
    QVariantList revealRows() const;
    int countCorrectPositions() const;
    int total() const { return int(m_correctOrder.size()); }
    QString calloutText() const;
    int calloutKind() const;

    QStringList labels() const;
    QStringList correctLabels() const;
    bool ascending() const;

    // `_onReorder`: `to` counts positions before the removal.
    Q_INVOKABLE void reorder(int from, int to);
    // A row dropped so that it ends at `finalIndex`.
    Q_INVOKABLE void dropAt(int from, int finalIndex);
    Q_INVOKABLE void reveal();

signals:
    void answerReported(int count);

protected:
    void startQuestion() override;

private:
    QList<RankItem> m_correctOrder;
    QList<RankItem> m_items;
};
