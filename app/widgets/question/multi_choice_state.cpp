#include "widgets/question/multi_choice_state.h"

#include "services/shell/feedback_service.h"

#include <algorithm>

void MultiChoiceState::setSelectedIndex(const QVariant &index)
{
    const QVariant normal = index.isValid() && !index.isNull() ? QVariant(index.toInt()) : QVariant();
    if (normal == m_selectedIndex)
        return;
    m_selectedIndex = normal;
    emit changed();
}

void MultiChoiceState::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    emit changed();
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

QVariantList MultiChoiceState::options() const
{
    QVariantList list;
    if (!q())
        return list;
    const auto chosen = selected();
    for (int i = 0; i < q()->options.size(); ++i) {
        const bool isCorrect = i == q()->correctIndex;
        const bool isSelected = chosen && *chosen == i;
        list << QVariantMap{{QStringLiteral("index"), i},
                            {QStringLiteral("label"), q()->options[i]},
                            {QStringLiteral("isCorrect"), isCorrect},
                            {QStringLiteral("isSelected"), isSelected},
                            {QStringLiteral("shown"), !answered() || isCorrect || isSelected}};
    }
    return list;
}

int MultiChoiceState::shownCount() const
{
    const QVariantList all = options();
    return int(std::count_if(all.begin(), all.end(),
                             [](const QVariant &o) { return o.toMap().value(QStringLiteral("shown")).toBool(); }));
}

qreal MultiChoiceState::sideInset(qreal width) const
{
    if (m_compact)
        return 12;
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
    emit answerReported(index);
}
