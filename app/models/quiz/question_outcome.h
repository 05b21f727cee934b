#pragma once

#include <QList>
#include <QObject>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

// One pair a player made in a match question: the index of the question pair
// whose left text was picked and of the one whose right text was. Indices,
// not texts, so a question that repeats a text can still be told apart.
struct MatchJoin {
    int left = -1;
    int right = -1;
    bool operator==(const MatchJoin &) const = default;
};

// What a player gave, before it is judged: the chosen option or statement,
// the pairs made, the order put together, or the slider's value. It holds no
// verdict; only the answer judge compares it with the key.
class GivenAnswer {
    Q_GADGET
    QML_VALUE_TYPE(givenAnswer)
public:
    GivenAnswer() = default;

    // An option (multiple choice, two options) or a two-truths statement.
    static GivenAnswer choice(int index)
    {
        GivenAnswer given;
        given.m_index = index;
        return given;
    }
    // The pairs in the order they were made.
    static GivenAnswer match(QList<MatchJoin> joins)
    {
        GivenAnswer given;
        given.m_joins = std::move(joins);
        return given;
    }
    // The rank items from top to bottom, as indices into the listed items.
    static GivenAnswer rank(QList<int> order)
    {
        GivenAnswer given;
        given.m_order = std::move(order);
        return given;
    }
    static GivenAnswer slider(double value)
    {
        GivenAnswer given;
        given.m_value = value;
        return given;
    }

    std::optional<int> index() const { return m_index; }
    const std::optional<QList<MatchJoin>> &joins() const { return m_joins; }
    const std::optional<QList<int>> &order() const { return m_order; }
    std::optional<double> value() const { return m_value; }

    bool operator==(const GivenAnswer &) const = default;

private:
    std::optional<int> m_index;
    std::optional<QList<MatchJoin>> m_joins;
    std::optional<QList<int>> m_order;
    std::optional<double> m_value;
};

// What one answer to a question came to, the same record for every kind and
// for every caller: the answer given, the verdict and what a view shows of
// it. Hosts keep and count it, views show it. Only the answer judge makes
// one; a field a kind does not set stays absent (undefined in QML).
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

    // What the player gave, as judged.
    const GivenAnswer &given() const { return m_given; }
    bool correct() const { return m_correct; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    std::optional<int> correctPairs() const { return m_correctPairs; }
    std::optional<int> correctPositions() const { return m_correctPositions; }
    std::optional<double> proximityPct() const { return m_proximityPct; }
    // Match: per pair given, in the order given, whether it is one of the
    // question's pairs.
    const std::optional<QList<bool>> &pairsRight() const { return m_pairsRight; }
    // Rank: per position of the correct order, whether the player's item there
    // is the one that belongs there.
    const std::optional<QList<bool>> &positionsRight() const { return m_positionsRight; }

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

    GivenAnswer m_given;
    bool m_correct = false;
    std::optional<int> m_selectedIndex;
    std::optional<int> m_correctPairs;
    std::optional<int> m_correctPositions;
    std::optional<double> m_proximityPct;
    std::optional<QList<bool>> m_pairsRight;
    std::optional<QList<bool>> m_positionsRight;
};

Q_DECLARE_METATYPE(GivenAnswer)
Q_DECLARE_METATYPE(QuestionOutcome)
