#include "widgets/question/question_view_state.h"

void QuestionViewState::setQuestion(const QuestionRef &question)
{
    if (question == m_question)
        return;
    m_question = question;
    emit questionChanged();
}

void QuestionViewState::setSelectedIndex(const QVariant &index)
{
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
    const Question *q = m_question.get().get();
    if (!q)
        return;
    m_selected = index;
    emit selectionChanged();
    emit outcomeReported(QuestionOutcome::choice(*q, index));
}

void QuestionViewState::report(const QVariant &report)
{
    const Question *q = m_question.get().get();
    if (!q)
        return;
    const QVariantMap values = report.toMap();
    switch (q->type) {
    case QuestionType::rank:
        emit outcomeReported(QuestionOutcome::rank(report.toInt(), q->rankItems ? int(q->rankItems->size()) : 0));
        return;
    case QuestionType::match:
        emit outcomeReported(QuestionOutcome::match(report.toInt(), q->matchPairs ? int(q->matchPairs->size()) : 0));
        return;
    case QuestionType::slider:
        emit outcomeReported(QuestionOutcome::slider(values.value(QStringLiteral("correct")).toBool(),
                                                     values.value(QStringLiteral("proximityPct")).toDouble()));
        return;
    case QuestionType::twoTruthsLie:
        emit outcomeReported(QuestionOutcome::twoTruths(values.value(QStringLiteral("selectedIndex")).toInt(),
                                                        values.value(QStringLiteral("correct")).toBool()));
        return;
    case QuestionType::mcq:
    case QuestionType::binary:
        break;
    }
    emitChoice(report.toInt());
}
