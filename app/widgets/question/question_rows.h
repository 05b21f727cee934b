#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The rows the question views list; each property is a delegate role.

// An answer option: multiple-choice tiles and the two-option result card.
struct OptionRow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool isCorrect MEMBER isCorrect)
    Q_PROPERTY(bool isSelected MEMBER isSelected)
    // Still on screen once answered.
    Q_PROPERTY(bool shown MEMBER shown)
public:
    QString label;
    bool isCorrect = false;
    bool isSelected = false;
    bool shown = true;
    bool operator==(const OptionRow &) const = default;
};

// A two-truths statement at its display position.
struct StatementRow {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool selected MEMBER selected)
    // Undefined until answered, then whether the tapped statement was the lie.
    Q_PROPERTY(QVariant verdict MEMBER verdict)
    Q_PROPERTY(bool lie MEMBER lie)
    Q_PROPERTY(QString label MEMBER label)
public:
    QString text;
    bool selected = false;
    QVariant verdict;
    bool lie = false;
    QString label;
    bool operator==(const StatementRow &) const = default;
};

// A rank item in the player's order.
struct RankPlace {
    Q_GADGET
    Q_PROPERTY(int position MEMBER position)
    Q_PROPERTY(QString label MEMBER label)
public:
    int position = 0;
    QString label;
    bool operator==(const RankPlace &) const = default;
};

// A rank item in the correct order after the reveal.
struct RankReveal {
    Q_GADGET
    Q_PROPERTY(int position MEMBER position)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString valueText MEMBER valueText)
    // The player has it in this place too.
    Q_PROPERTY(bool inPlace MEMBER inPlace)
public:
    int position = 0;
    QString label;
    QString valueText;
    bool inPlace = false;
    bool operator==(const RankReveal &) const = default;
};

// A chip of either match column.
struct MatchChipRow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool paired MEMBER paired)
    // Undefined until answered, then whether the chip's pair is right.
    Q_PROPERTY(QVariant verdict MEMBER verdict)
    Q_PROPERTY(QString hint MEMBER hint)
public:
    QString label;
    bool selected = false;
    bool paired = false;
    QVariant verdict;
    QString hint;
    bool operator==(const MatchChipRow &) const = default;
};

// One figure of the slider's readout: what the player said, or the answer.
struct SliderFigure {
    Q_GADGET
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QString value MEMBER value)
    // The value text's object name.
    Q_PROPERTY(QString name MEMBER name)
    // Drawn in the verdict's colour rather than the quiet one.
    Q_PROPERTY(bool verdictTinted MEMBER verdictTinted)
public:
    QString caption;
    QString value;
    QString name;
    bool verdictTinted = false;
    bool operator==(const SliderFigure &) const = default;
};
