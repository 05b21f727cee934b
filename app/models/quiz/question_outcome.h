#pragma once

#include <QObject>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

// What a player gave, before it is judged: an option or statement index, the
// pairs or positions a match or rank view counted right, or a slider value.
class GivenAnswer {
    Q_GADGET
    QML_VALUE_TYPE(givenAnswer)
public:
    GivenAnswer() = default;

    // An option (multiple choice, two options) or a two-truths statement.
    static GivenAnswer choice(int index) { return GivenAnswer(index, std::nullopt, std::nullopt); }
    // Match pairs or rank positions the view counted right.
    static GivenAnswer count(int right) { return GivenAnswer(std::nullopt, right, std::nullopt); }
    static GivenAnswer slider(double value) { return GivenAnswer(std::nullopt, std::nullopt, value); }

    std::optional<int> index() const { return m_index; }
    std::optional<int> rightCount() const { return m_rightCount; }
    std::optional<double> value() const { return m_value; }

    bool operator==(const GivenAnswer &) const = default;

private:
    GivenAnswer(std::optional<int> index, std::optional<int> rightCount, std::optional<double> value)
        : m_index(index), m_rightCount(rightCount), m_value(value)
    {
    }

    std::optional<int> m_index;
    std::optional<int> m_rightCount;
    std::optional<double> m_value;
};

// What one answer to a question came to, the same record for every kind.
// Only the answer judge makes one; a field a kind does not set stays absent
// (undefined in QML).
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
    friend class AnswerJudge;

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

Q_DECLARE_METATYPE(GivenAnswer)
Q_DECLARE_METATYPE(QuestionOutcome)
