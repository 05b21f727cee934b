#include "widgets/question/rank_question_state.h"

#include "widgets/question/slider_number.h"

#include <algorithm>

RankQuestionState::RankQuestionState(QObject *parent)
    : QuestionStateBase(parent), m_itemRows(this), m_revealRows(this)
{
}

void RankQuestionState::startQuestion()
{
    const QList<RankItem> listed = q() && q()->rankItems ? *q()->rankItems : QList<RankItem>();
    m_correctOrder = listed;
    const bool up = ascending();
    // Equal values keep the listed order.
    std::stable_sort(m_correctOrder.begin(), m_correctOrder.end(), [up](const RankItem &a, const RankItem &b) {
        const double x = questionNumberToDouble(a.value);
        const double y = questionNumberToDouble(b.value);
        return up ? x < y : x > y;
    });
    const auto sameLabels = [this](const QList<RankItem> &order) {
        for (int i = 0; i < order.size(); ++i) {
            if (order[i].label != m_correctOrder[i].label)
                return false;
        }
        return true;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_items.clear();
        for (int i : permutation(int(listed.size())))
            m_items << listed[i];
        if (!sameLabels(m_items))
            break;
    }
}

bool RankQuestionState::ascending() const
{
    return q() && q()->rankAscending.value_or(false);
}

QString RankQuestionState::rankBy() const
{
    return q() ? q()->rankBy.value_or(QString()) : QString();
}

QString RankQuestionState::hint() const
{
    if (ascending()) {
        return answered() ? QStringLiteral("Correct order (lowest to highest):")
                          : QStringLiteral("Drag to reorder · top = lowest");
    }
    return answered() ? QStringLiteral("Correct order (highest to lowest):")
                      : QStringLiteral("Drag to reorder · top = highest");
}

QStringList RankQuestionState::labels() const
{
    QStringList out;
    for (const RankItem &item : m_items)
        out << item.label;
    return out;
}

QStringList RankQuestionState::correctLabels() const
{
    QStringList out;
    for (const RankItem &item : m_correctOrder)
        out << item.label;
    return out;
}

void RankQuestionState::refresh()
{
    QList<RankPlace> places;
    for (int i = 0; i < m_items.size(); ++i)
        places << RankPlace{i + 1, m_items[i].label};
    m_itemRows.setItems(std::move(places));
    QList<RankReveal> reveal;
    const QString unit = q() ? q()->rankUnit.value_or(QString()) : QString();
    for (int i = 0; i < m_correctOrder.size(); ++i) {
        const bool right = i < m_items.size() && m_items[i].label == m_correctOrder[i].label;
        reveal << RankReveal{i + 1, m_correctOrder[i].label, formatSliderNumber(m_correctOrder[i].value, unit), right};
    }
    m_revealRows.setItems(std::move(reveal));
    emit orderChanged();
}

int RankQuestionState::countCorrectPositions() const
{
    int count = 0;
    for (int i = 0; i < m_items.size() && i < m_correctOrder.size(); ++i) {
        if (m_items[i].label == m_correctOrder[i].label)
            ++count;
    }
    return count;
}

int RankQuestionState::calloutKind() const
{
    const int right = countCorrectPositions();
    if (right == total())
        return 0;
    return right == 0 ? 1 : 2;
}

QString RankQuestionState::calloutText() const
{
    const int right = countCorrectPositions();
    switch (calloutKind()) {
    case 0:
        return QStringLiteral("Perfect, all %1 in the right spot.").arg(total());
    case 1:
        return QStringLiteral("None in the right spot, but now you know.");
    default:
        return QStringLiteral("%1 of %2 in the right spot.").arg(right).arg(total());
    }
}

void RankQuestionState::reorder(int from, int to)
{
    if (answered() || from < 0 || from >= m_items.size())
        return;
    if (from < to)
        --to;
    to = std::clamp(to, 0, int(m_items.size()) - 1);
    if (to == from)
        return;
    const RankItem item = m_items.takeAt(from);
    m_items.insert(to, item);
    refresh();
}

void RankQuestionState::dropAt(int from, int finalIndex)
{
    reorder(from, finalIndex > from ? finalIndex + 1 : finalIndex);
}

void RankQuestionState::reveal()
{
    if (answered())
        return;
    emit answerReported(GivenAnswer::count(countCorrectPositions()));
}
