#pragma once

#include "widgets/question/question_state_base.h"

#include <QVariant>

// Pair each left text with a right text by tapping one on each side; a tap on
// a paired label takes its pair apart. Chips are told apart by position, so
// a question that repeats a text can still be paired in full; a pair counts
// as right when the question has a pair of those two texts (each question
// pair used once).
class MatchQuestionState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    // Maps of label, selected, paired, verdict (undefined, true or false) and hint.
    Q_PROPERTY(QVariantList leftChips READ leftChips NOTIFY changed)
    Q_PROPERTY(QVariantList rightChips READ rightChips NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool allPaired READ allPaired NOTIFY changed)
    Q_PROPERTY(QString checkText READ checkText NOTIFY changed)
    Q_PROPERTY(int correctPairs READ countCorrectPairs NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY questionChanged)
    Q_PROPERTY(QString calloutText READ calloutText NOTIFY changed)
    // 0 all right, 1 none right, 2 some right.
    Q_PROPERTY(int calloutKind READ calloutKind NOTIFY changed)
public:
    using QuestionStateBase::QuestionStateBase;

    QVariantList leftChips() const;
    QVariantList rightChips() const;
    QString hint() const;
    bool allPaired() const { return m_pairs.size() == m_correctPairs.size(); }
    QString checkText() const;
    int countCorrectPairs() const;
    int total() const { return int(m_correctPairs.size()); }
    QString calloutText() const;
    int calloutKind() const;

    // The right texts in the order shown.
    QStringList rightLabels() const;

    Q_INVOKABLE void tapLeft(int position);
    Q_INVOKABLE void tapRight(int position);
    // "Check matches": reports the count once every left text is paired.
    Q_INVOKABLE void check();

signals:
    void answerReported(int count);

protected:
    void startQuestion() override;

private:
    struct Join {
        int left;  // position in the left column
        int right; // position in the right column
    };
    void tryCommitPair();
    int joinOfLeft(int position) const;
    int joinOfRight(int position) const;
    // Per join, in the order made: whether it takes up one of the question's pairs.
    QList<bool> joinVerdicts() const;

    QList<MatchPair> m_correctPairs;
    QList<int> m_rightOrder; // right column position -> pair index
    QList<Join> m_pairs;
    int m_selectedLeft = -1;
    int m_selectedRight = -1;
};
