/*
 * Picks the view for a question and turns a reported answer into a judged outcome. An answer goes
 * through report(), which remembers its chosen index if it has one, then passes it to AnswerJudge
 * and emits the result. Two selections are kept side by side, the host's and the last reported
 * one, and the host's wins when set.
 */
#include "widgets/question/question_view_state.h"

#include "models/quiz/answer_judge.h"

void QuestionViewState::setQuestion(const QuestionRef &question)
{
    if (question == m_question)
        return;
    m_question = question;
    emit questionChanged();
}

void QuestionViewState::setSelectedIndex(const QVariant &index)
{
    // QML's undefined and null both become an empty QVariant, and numbers become int. A 2 that
    // arrives as a double therefore equals a stored 2 and raises no signal.
    const QVariant normal = index.isValid() && !index.isNull() ? QVariant(index.toInt()) : QVariant();
    if (normal == m_selectedIndex)
        return;
    m_selectedIndex = normal;
    emit selectionChanged();
}

QVariant QuestionViewState::shownSelectedIndex() const
{
    if (m_selectedIndex.isValid())
        return m_selectedIndex;
    return m_selected ? QVariant(*m_selected) : QVariant();
}

QString QuestionViewState::viewKind() const
{
    const Question *q = m_question.get().get();
    // Without a question the kind falls back to "mcq", so QML gets a usable view name at any time.
    switch (q ? q->type : QuestionType::mcq) {
    case QuestionType::binary:
        return QStringLiteral("binary");
    case QuestionType::rank:
        return QStringLiteral("rank");
    case QuestionType::slider:
        return QStringLiteral("slider");
    case QuestionType::match:
        return QStringLiteral("match");
    case QuestionType::twoTruthsLie:
        return QStringLiteral("twoTruthsLie");
    case QuestionType::mcq:
        break;
    }
    return QStringLiteral("mcq");
}

void QuestionViewState::emitChoice(int index)
{
    report(GivenAnswer::choice(index));
}

void QuestionViewState::report(const GivenAnswer &answer)
{
    const Question *q = m_question.get().get();
    if (!q)
        return;
    // Answers without an index, such as an order of items, leave the remembered choice alone. The
    // selection is signalled before the outcome, so whoever handles the outcome already finds it
    // updated.
    if (answer.index()) {
        m_selected = answer.index();
        emit selectionChanged();
    }
    emit outcomeReported(AnswerJudge::judge(*q, answer));
}
