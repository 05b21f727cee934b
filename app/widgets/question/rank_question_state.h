#pragma once

#include "utils/value_list_model.h"
#include "widgets/question/question_rows.h"
#include "widgets/question/question_state_base.h"

#include <QVariant>

// Put the rank items in order by dragging; "Reveal answer" reports how many
// stand where the correct order has them.
class RankQuestionState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString rankBy READ rankBy NOTIFY questionChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY answeredChanged)
    // The player's order (RankPlace, positions from 1).
    Q_PROPERTY(ValueListModelBase *items READ itemsModel CONSTANT)
    // The correct order after the reveal, each marked against the player's (RankReveal).
    Q_PROPERTY(ValueListModelBase *revealRows READ revealRowsModel CONSTANT)
    // The count and the callout follow the player's order.
    Q_PROPERTY(int correctPositions READ countCorrectPositions NOTIFY orderChanged)
    Q_PROPERTY(int total READ total NOTIFY questionChanged)
    Q_PROPERTY(QString calloutText READ calloutText NOTIFY orderChanged)
    // 0 all right, 1 none right, 2 some right.
    Q_PROPERTY(int calloutKind READ calloutKind NOTIFY orderChanged)
public:
    explicit RankQuestionState(QObject *parent = nullptr);

    QString rankBy() const;
    QString hint() const;
    ValueListModelBase *itemsModel() { return &m_itemRows; }
    ValueListModelBase *revealRowsModel() { return &m_revealRows; }
    const QList<RankReveal> &revealRows() const { return m_revealRows.items(); }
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
    void orderChanged();

protected:
    void startQuestion() override;
    void refresh() override;

private:
    QList<RankItem> m_correctOrder;
    QList<RankItem> m_items;
    ValueListModel<RankPlace> m_itemRows;
    ValueListModel<RankReveal> m_revealRows;
};
