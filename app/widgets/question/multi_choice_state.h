#pragma once

#include "utils/value_list_model.h"
#include "widgets/question/question_rows.h"
#include "widgets/question/question_state_base.h"

#include <QVariant>

// The multiple-choice view: every option while open; once answered only the
// correct option and the chosen one stay, styled right and wrong when a
// choice is known. Also shows every kind that has no view of its own.
class MultiChoiceState : public QuestionStateBase {
    Q_OBJECT
    QML_ELEMENT
    // The option shown as chosen: an index or undefined.
    Q_PROPERTY(QVariant selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
    // The options in question order (OptionRow).
    Q_PROPERTY(ValueListModelBase *options READ optionsModel CONSTANT)
    Q_PROPERTY(bool revealed READ revealed NOTIFY optionsChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY optionsChanged)
public:
    explicit MultiChoiceState(QObject *parent = nullptr);

    QVariant selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(const QVariant &index);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    bool revealed() const;
    ValueListModelBase *optionsModel() { return &m_options; }
    const QList<OptionRow> &options() const { return m_options.items(); }
    int shownCount() const;

    // Side inset at a width: 12 compact; wide keeps the content at most
    // 920 wide (at least 32); 24 otherwise.
    Q_INVOKABLE qreal sideInset(qreal width) const;
    // A tap on option `index`: the tap cue, then the report. Nothing once answered.
    Q_INVOKABLE void select(int index);

signals:
    void selectedIndexChanged();
    void compactChanged();
    // The rows, `revealed` or `shownCount` changed.
    void optionsChanged();

protected:
    void startQuestion() override {}
    void refresh() override;

private:
    std::optional<int> selected() const;

    QVariant m_selectedIndex;
    bool m_compact = false;
    ValueListModel<OptionRow> m_options;
};
