/*
 * Keeps the player's ordering of a rank question and the rows drawn from it. Starting a question
 * copies its items and sets up two index lists into that copy: m_order for the player's order and
 * m_key for the correct one. Each move changes m_order and calls refresh(), which judges it again
 * and rebuilds both row models. The final order leaves through reveal(), and once the host sets
 * answered, moves are ignored.
 */
#include "widgets/question/rank_question_state.h"

#include "models/quiz/answer_judge.h"
#include "widgets/question/slider_number.h"

#include <QInputDevice>

#include <algorithm>

RankQuestionState::RankQuestionState(QObject *parent)
    : QuestionStateBase(parent), m_itemRows(this), m_revealRows(this)
{
    // keyboardHint() is empty once answered, so its own signal has to follow that flag as well.
    connect(this, &QuestionStateBase::answeredChanged, this, &RankQuestionState::keyboardHintChanged);
}

bool RankQuestionState::keyboardAmongDevices()
{
    const QList<const QInputDevice *> devices = QInputDevice::devices();
    // An empty device list counts as having a keyboard, so the hint is not lost where no devices
    // are reported.
    return devices.isEmpty() || std::any_of(devices.begin(), devices.end(), [](const QInputDevice *device) {
               return device->type() == QInputDevice::DeviceType::Keyboard;
           });
}

void RankQuestionState::setKeyboardPresent(bool present)
{
    if (m_keyboardPresent == present)
        return;
    m_keyboardPresent = present;
    emit keyboardHintChanged();
}

QString RankQuestionState::keyboardHint() const
{
    if (!m_keyboardPresent || answered())
        return {};
    return QStringLiteral("Keyboard: Tab to a row, Ctrl+Up or Ctrl+Down moves it");
}

void RankQuestionState::startQuestion()
{
    m_listed = q() && q()->rankItems ? *q()->rankItems : QList<RankItem>();
    // m_key and m_order hold positions in m_listed, so all three must be renewed together; mixing
    // questions could index past the end.
    m_key = q() ? AnswerJudge::rankOrder(*q()) : QList<int>();
    // Up to five shuffles, taking the first that is not already the answer.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_order = permutation(int(m_listed.size()));
        // If all five attempts come out solved, the last one stays. Without a random source every
        // attempt is the listed order.
        if (!judged().correct())
            break;
    }
}

bool RankQuestionState::ascending() const
{
    // A question that does not state its direction counts as highest first.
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

QStringList RankQuestionState::labelsOf(const QList<int> &order) const
{
    QStringList out;
    for (int index : order)
        out << m_listed[index].label;
    return out;
}

QuestionOutcome RankQuestionState::judged() const
{
    return q() ? AnswerJudge::judge(*q(), given()) : QuestionOutcome();
}

void RankQuestionState::refresh()
{
    // Judged before the rows are built, because the reveal rows read their inPlace flags from this
    // outcome.
    m_outcome = judged();
    QList<RankPlace> places;
    for (int i = 0; i < m_order.size(); ++i)
        places << RankPlace{i + 1, m_listed[m_order[i]].label};
    m_itemRows.setItems(std::move(places));
    QList<RankReveal> reveal;
    const QString unit = q() ? q()->rankUnit.value_or(QString()) : QString();
    // Without per-position verdicts this list is empty, and value(i) then gives false where
    // operator[] would run out of range.
    const QList<bool> inPlace = m_outcome.positionsRight().value_or(QList<bool>());
    for (int i = 0; i < m_key.size(); ++i) {
        const RankItem &item = m_listed[m_key[i]];
        reveal << RankReveal{i + 1, item.label, formatSliderNumber(item.value, unit), inPlace.value(i)};
    }
    m_revealRows.setItems(std::move(reveal));
    emit orderChanged();
}

int RankQuestionState::calloutKind() const
{
    const int right = correctPositions();
    // With four items, 4 right gives 0, none right gives 1, and 2 right gives 2; calloutText()
    // picks its sentence by these numbers.
    if (right == total())
        return 0;
    return right == 0 ? 1 : 2;
}

QString RankQuestionState::calloutText() const
{
    const int right = correctPositions();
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
    if (answered() || from < 0 || from >= m_order.size())
        return;
    // Here `to` is the gap to insert at, counted while the item is still in the list. Taking the
    // item out shifts later gaps down by one, so moving 0 to gap 3 ends at index 2, and moving 1
    // to gap 1 or 2 changes nothing.
    if (from < to)
        --to;
    to = std::clamp(to, 0, int(m_order.size()) - 1);
    if (to == from)
        return;
    m_order.move(from, to);
    refresh();
}

void RankQuestionState::dropAt(int from, int finalIndex)
{
    // Takes the index the item should end at and turns it into reorder()'s gap: from 0 to final
    // index 2 passes 3, which reorder() brings back to 2.
    reorder(from, finalIndex > from ? finalIndex + 1 : finalIndex);
}

void RankQuestionState::reveal()
{
    if (answered())
        return;
    // Only reports the order; `answered` stays false until the host sets it.
    emit answerReported(given());
}
