#pragma once

#include "utils/value_list_model.h"
#include "widgets/question/question_rows.h"
#include "widgets/question/question_state_base.h"

// Pair each left text with a right text by tapping one on each side; a tap on
// a paired label takes its pair apart. Chips are told apart by position, so
// a question that repeats a text can still be paired in full. "Check
// matches" reports the pairs made; which are right is the answer judge's
// outcome, shown as it comes.
class MatchQuestionState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    // The two columns (MatchChipRow).
    Q_PROPERTY(ValueListModelBase *leftChips READ leftChipsModel CONSTANT)
    Q_PROPERTY(ValueListModelBase *rightChips READ rightChipsModel CONSTANT)
    Q_PROPERTY(QString hint READ hint NOTIFY answeredChanged)
    // These follow the pairs made.
    Q_PROPERTY(bool allPaired READ allPaired NOTIFY pairsChanged)
    Q_PROPERTY(QString checkText READ checkText NOTIFY pairsChanged)
    Q_PROPERTY(int correctPairs READ correctPairs NOTIFY pairsChanged)
    Q_PROPERTY(int total READ total NOTIFY questionChanged)
    Q_PROPERTY(QString calloutText READ calloutText NOTIFY pairsChanged)
    // 0 all right, 1 none right, 2 some right.
    Q_PROPERTY(int calloutKind READ calloutKind NOTIFY pairsChanged)
public:
    explicit MatchQuestionState(QObject *parent = nullptr);

    ValueListModelBase *leftChipsModel() { return &m_leftChips; }
    ValueListModelBase *rightChipsModel() { return &m_rightChips; }
    const QList<MatchChipRow> &leftChips() const { return m_leftChips.items(); }
    const QList<MatchChipRow> &rightChips() const { return m_rightChips.items(); }
    QString hint() const;
    bool allPaired() const { return m_pairs.size() == m_listed.size(); }
    QString checkText() const;
    int correctPairs() const { return m_outcome.correctPairs().value_or(0); }
    int total() const { return int(m_listed.size()); }
    QString calloutText() const;
    int calloutKind() const;

    // The right texts in the order shown.
    QStringList rightLabels() const;

    Q_INVOKABLE void tapLeft(int position);
    Q_INVOKABLE void tapRight(int position);
    // "Check matches": reports the pairs once every left text is paired.
    Q_INVOKABLE void check();

    // The pairs made so far, as the judge takes them, and its outcome for them.
    GivenAnswer given() const;
    const QuestionOutcome &outcome() const { return m_outcome; }

signals:
    void pairsChanged();

protected:
    void startQuestion() override;
    void refresh() override;

private:
    struct Join {
        int left;  // position in the left column
        int right; // position in the right column
    };
    void tryCommitPair();
    int joinOfLeft(int position) const;
    int joinOfRight(int position) const;

    QList<MatchPair> m_listed; // the question's pairs
    QList<int> m_rightOrder;   // right column position -> pair index
    QList<Join> m_pairs;
    QuestionOutcome m_outcome;
    int m_selectedLeft = -1;
    int m_selectedRight = -1;
    ValueListModel<MatchChipRow> m_leftChips;
    ValueListModel<MatchChipRow> m_rightChips;
};
