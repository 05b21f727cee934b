/*
 * Turns the question's options and the chosen index into display rows, rebuilt by refresh(). A tap
 * is reported through select() and does not mark the option here; the choice shows once
 * selectedIndex is set.
 */
#include "widgets/question/multi_choice_state.h"

#include "models/quiz/answer_judge.h"
#include "services/shell/feedback_service.h"

#include <algorithm>

MultiChoiceState::MultiChoiceState(QObject *parent) : QuestionStateBase(parent), m_options(this) {}

void MultiChoiceState::setSelectedIndex(const QVariant &index)
{
    // Null and undefined both become an invalid QVariant, so that no choice stays distinct from
    // option 0 and the comparison sees no change between the two.
    const QVariant normal = index.isValid() && !index.isNull() ? QVariant(index.toInt()) : QVariant();
    if (normal == m_selectedIndex)
        return;
    m_selectedIndex = normal;
    refresh();
    emit selectedIndexChanged();
}

void MultiChoiceState::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    emit compactChanged();
}

std::optional<int> MultiChoiceState::selected() const
{
    if (!m_selectedIndex.isValid())
        return std::nullopt;
    return m_selectedIndex.toInt();
}

bool MultiChoiceState::revealed() const
{
    return answered() && selected().has_value();
}

void MultiChoiceState::refresh()
{
    QList<OptionRow> rows;
    if (q()) {
        const auto chosen = selected();
        const std::optional<qint64> right = AnswerJudge::rightChoice(*q());
        for (int i = 0; i < q()->options.size(); ++i) {
            OptionRow row;
            row.label = q()->options[i];
            // Without a known right choice no row is marked correct, and after the answer just the
            // chosen row stays shown.
            row.isCorrect = right && i == *right;
            row.isSelected = chosen && *chosen == i;
            row.shown = !answered() || row.isCorrect || row.isSelected;
            rows << row;
        }
    }
    m_options.setItems(std::move(rows));
    emit optionsChanged();
}

int MultiChoiceState::shownCount() const
{
    return int(std::count_if(options().begin(), options().end(), [](const OptionRow &o) { return o.shown; }));
}

qreal MultiChoiceState::sideInset(qreal width) const
{
    if (m_compact)
        return 12;
    // At width 1000 the inset is (1000 - 920) / 2 = 40; at 700 that would be negative, so 32
    // applies.
    if (width > 600)
        return std::max<qreal>(32, (width - 920) / 2);
    return 24;
}

void MultiChoiceState::select(int index)
{
    if (answered() || !q() || index < 0 || index >= q()->options.size())
        return;
    if (auto *cues = feedback())
        cues->tap();
    emit answerReported(GivenAnswer::choice(index));
}
