#pragma once

#include "widgets/question/question_state_base.h"

#include <QVariant>

// The multiple-choice view: every option while open; once answered only the
// correct option and the chosen one stay, styled right and wrong when a
// choice is known. Also shows every kind that has no view of its own.
class MultiChoiceState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    // The option shown as chosen: an index or undefined.
    Q_PROPERTY(QVariant selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
    // One map per option, in question order: index, label, isCorrect,
    // isSelected, shown (still on screen).
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
public:
    using QuestionStateBase::QuestionStateBase;

    QVariant selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(const QVariant &index);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    bool revealed() const;
    QVariantList options() const;
    int shownCount() const;

    // Side inset at a width: 12 compact; wide keeps the content at most
    // 920 wide (at least 32); 24 otherwise.
    Q_INVOKABLE qreal sideInset(qreal width) const;
    // A tap on option `index`: the tap cue, then the report. Nothing once answered.
    Q_INVOKABLE void select(int index);

signals:
    void answerReported(int index);

protected:
    void startQuestion() override {}

private:
    std::optional<int> selected() const;

    QVariant m_selectedIndex;
    bool m_compact = false;
};
