#pragma once

#include <QObject>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

class Question;

// What one answer to a question came to, the same record for every kind.
// Immutable; a field a kind does not set stays absent (undefined in QML).
class QuestionOutcome {
    Q_GADGET
    QML_VALUE_TYPE(questionOutcome)
    Q_PROPERTY(bool correct READ correct CONSTANT)
    Q_PROPERTY(QVariant selectedIndex READ selectedIndexValue CONSTANT)
    Q_PROPERTY(QVariant correctPairs READ correctPairsValue CONSTANT)
    Q_PROPERTY(QVariant correctPositions READ correctPositionsValue CONSTANT)
    Q_PROPERTY(QVariant proximityPct READ proximityPctValue CONSTANT)
public:
    QuestionOutcome() = default;

    // A chosen option (multiple choice, two options): right when it is the correct index.
    static QuestionOutcome choice(const Question &question, int index);
    // Match and rank: right only when every pair or position is right and
    // there is at least one.
    static QuestionOutcome match(int correctPairs, int pairCount);
    static QuestionOutcome rank(int correctPositions, int itemCount);
    // Slider and two truths carry their view's own verdict.
    static QuestionOutcome slider(bool correct, double proximityPct);
    static QuestionOutcome twoTruths(int statementIndex, bool correct);

    bool correct() const { return m_correct; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    std::optional<int> correctPairs() const { return m_correctPairs; }
    std::optional<int> correctPositions() const { return m_correctPositions; }
    std::optional<double> proximityPct() const { return m_proximityPct; }

    QVariant selectedIndexValue() const { return value(m_selectedIndex); }
    QVariant correctPairsValue() const { return value(m_correctPairs); }
    QVariant correctPositionsValue() const { return value(m_correctPositions); }
    QVariant proximityPctValue() const { return value(m_proximityPct); }

    bool operator==(const QuestionOutcome &) const = default;

private:
    template<typename T>
    static QVariant value(const std::optional<T> &field)
    {
        return field ? QVariant::fromValue(*field) : QVariant();
    }

    bool m_correct = false;
    std::optional<int> m_selectedIndex;
    std::optional<int> m_correctPairs;
    std::optional<int> m_correctPositions;
    std::optional<double> m_proximityPct;
};

Q_DECLARE_METATYPE(QuestionOutcome)
