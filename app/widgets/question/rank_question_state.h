#pragma once

#include "utils/value_list_model.h"
#include "widgets/question/question_rows.h"
#include "widgets/question/question_state_base.h"

#include <QVariant>

// Put the rank items in order by dragging; "Reveal answer" reports the
// order. How many stand where the correct order has them is the answer
// judge's outcome, shown as it comes.
class RankQuestionState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString rankBy READ rankBy NOTIFY questionChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY answeredChanged)
    // Whether the player has a keyboard: the rows then also move by keys.
    // Found from the input devices; a test sets it.
    Q_PROPERTY(bool keyboardPresent READ keyboardPresent WRITE setKeyboardPresent NOTIFY keyboardHintChanged)
    // The keyboard way, below the hint while the order can change; empty
    // without a keyboard or once answered.
    Q_PROPERTY(QString keyboardHint READ keyboardHint NOTIFY keyboardHintChanged)
    // The player's order (RankPlace, positions from 1).
    Q_PROPERTY(ValueListModelBase *items READ itemsModel CONSTANT)
    // The correct order after the reveal, each marked against the player's (RankReveal).
    Q_PROPERTY(ValueListModelBase *revealRows READ revealRowsModel CONSTANT)
    // The count and the callout follow the player's order.
    Q_PROPERTY(int correctPositions READ correctPositions NOTIFY orderChanged)
    Q_PROPERTY(int total READ total NOTIFY questionChanged)
    Q_PROPERTY(QString calloutText READ calloutText NOTIFY orderChanged)
    // 0 all right, 1 none right, 2 some right.
    Q_PROPERTY(int calloutKind READ calloutKind NOTIFY orderChanged)
public:
    explicit RankQuestionState(QObject *parent = nullptr);

    QString rankBy() const;
    QString hint() const;
    bool keyboardPresent() const { return m_keyboardPresent; }
    void setKeyboardPresent(bool present);
    QString keyboardHint() const;
    // A keyboard among the input devices; a platform that lists none is
    // taken for a desktop, which has one.
    static bool keyboardAmongDevices();
    ValueListModelBase *itemsModel() { return &m_itemRows; }
    ValueListModelBase *revealRowsModel() { return &m_revealRows; }
    const QList<RankReveal> &revealRows() const { return m_revealRows.items(); }
    int correctPositions() const { return m_outcome.correctPositions().value_or(0); }
    int total() const { return int(m_key.size()); }
    QString calloutText() const;
    int calloutKind() const;

    QStringList labels() const { return labelsOf(m_order); }
    QStringList correctLabels() const { return labelsOf(m_key); }
    bool ascending() const;

    // The player's order, as the judge takes it, and its outcome for it.
    GivenAnswer given() const { return GivenAnswer::rank(m_order); }
    const QuestionOutcome &outcome() const { return m_outcome; }

    // `_onReorder`: `to` counts positions before the removal.
    Q_INVOKABLE void reorder(int from, int to);
    // A row dropped so that it ends at `finalIndex`.
    Q_INVOKABLE void dropAt(int from, int finalIndex);
    Q_INVOKABLE void reveal();

signals:
    void orderChanged();
    void keyboardHintChanged();

protected:
    void startQuestion() override;
    void refresh() override;

private:
    QStringList labelsOf(const QList<int> &order) const;
    QuestionOutcome judged() const;

    QList<RankItem> m_listed;
    QList<int> m_key;   // listed indices in the correct order
    QList<int> m_order; // listed indices in the player's order
    QuestionOutcome m_outcome;
    bool m_keyboardPresent = keyboardAmongDevices();
    ValueListModel<RankPlace> m_itemRows;
    ValueListModel<RankReveal> m_revealRows;
};
