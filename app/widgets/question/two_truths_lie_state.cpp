#include "widgets/question/two_truths_lie_state.h"

QStringList TwoTruthsLieState::statements() const
{
    return q() ? q()->statements.value_or(QStringList()) : QStringList();
}

int TwoTruthsLieState::lieIndex() const
{
    return q() && q()->lieIndex ? int(*q()->lieIndex) : -1;
}

void TwoTruthsLieState::startQuestion()
{
    // `_ensureOrder`: the order stands while the question and the number of statements do.
    const qint64 id = q() ? q()->id : 0;
    if (id == m_orderQuestionId && m_order.size() == statements().size() && !m_order.isEmpty())
        return;
    m_order = permutation(int(statements().size()));
    m_orderQuestionId = id;
    m_selectedPosition = -1;
}

QString TwoTruthsLieState::questionText() const
{
    const QString text = QuestionStateBase::questionText();
    return text.isEmpty() ? QStringLiteral("One of these is FALSE, spot the lie:") : text;
}

QString TwoTruthsLieState::hint() const
{
    return answered() ? QStringLiteral("Reveal") : QStringLiteral("Tap the false statement");
}

QVariantList TwoTruthsLieState::cards() const
{
    const QStringList texts = statements();
    QVariantList list;
    for (int p = 0; p < m_order.size(); ++p) {
        const int index = m_order[p];
        const bool selected = p == m_selectedPosition;
        const bool isLie = index == lieIndex();
        QVariant verdict;
        QString label;
        if (answered()) {
            if (selected)
                verdict = isLie;
            if (isLie)
                label = selected ? QStringLiteral("Lie (caught it)") : QStringLiteral("Lie");
            else if (selected)
                label = QStringLiteral("True");
        }
        list << QVariantMap{{QStringLiteral("text"), index < texts.size() ? texts[index] : QString()},
                            {QStringLiteral("selected"), selected},
                            {QStringLiteral("verdict"), verdict},
                            {QStringLiteral("lie"), answered() && isLie},
                            {QStringLiteral("label"), label}};
    }
    return list;
}

void TwoTruthsLieState::tap(int position)
{
    if (answered() || position < 0 || position >= m_order.size())
        return;
    const int index = m_order[position];
    m_selectedPosition = position;
    emit changed();
    emit answerReported(QVariantMap{{QStringLiteral("selectedIndex"), index},
                                    {QStringLiteral("correct"), index == lieIndex()}});
}
