/*
 * Shows statements in a shuffled order while judging and reporting them by their original index.
 * startQuestion draws the order, tap stores a display position, and refresh builds one row for
 * each position. m_order translates between the two: with the order 2, 0, 1, a tap at position 0
 * reports choice 2.
 */
#include "widgets/question/two_truths_lie_state.h"

#include "models/quiz/answer_judge.h"

TwoTruthsLieState::TwoTruthsLieState(QObject *parent) : QuestionStateBase(parent), m_cards(this) {}

QStringList TwoTruthsLieState::statements() const
{
    return q() ? q()->statements.value_or(QStringList()) : QStringList();
}

void TwoTruthsLieState::startQuestion()
{
    // `_ensureOrder`: the order stands while the question and the number of statements do.
    const qint64 id = q() ? q()->id : 0;
    // Drawing again for the same question would move the cards and leave m_selectedPosition
    // pointing at another statement. An empty order never counts as standing.
    if (id == m_orderQuestionId && m_order.size() == statements().size() && !m_order.isEmpty())
        return;
    m_order = permutation(int(statements().size()));
    m_orderQuestionId = id;
    m_selectedPosition = -1;
    emit selectedPositionChanged();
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

void TwoTruthsLieState::refresh()
{
    const QStringList texts = statements();
    const std::optional<qint64> lie = q() ? AnswerJudge::rightChoice(*q()) : std::nullopt;
    // The position is used as an index into m_order just below, so it is checked against the
    // current size first.
    const bool chosen = q() && m_selectedPosition >= 0 && m_selectedPosition < m_order.size();
    const QuestionOutcome outcome = chosen ? AnswerJudge::judge(*q(), GivenAnswer::choice(m_order[m_selectedPosition]))
                                           : QuestionOutcome();
    QList<StatementRow> rows;
    for (int p = 0; p < m_order.size(); ++p) {
        const int index = m_order[p];
        const bool isLie = lie && index == *lie;
        StatementRow row;
        row.text = texts.value(index);
        row.selected = p == m_selectedPosition;
        // Until the question is answered, a row carries no lie mark, verdict or label, so the view
        // has nothing that gives the lie away.
        row.lie = answered() && isLie;
        if (answered()) {
            // Only the tapped card gets a verdict. The lie is labelled whether tapped or not, a
            // truth only when tapped.
            if (row.selected)
                row.verdict = outcome.correct();
            if (isLie)
                row.label = row.selected ? QStringLiteral("Lie (caught it)") : QStringLiteral("Lie");
            else if (row.selected)
                row.label = QStringLiteral("True");
        }
        rows << row;
    }
    m_cards.setItems(std::move(rows));
}

void TwoTruthsLieState::tap(int position)
{
    if (answered() || position < 0 || position >= m_order.size())
        return;
    // The rows are rebuilt before the signals, so handlers already see the new selection. Another
    // tap may replace it until answered() turns true.
    m_selectedPosition = position;
    refresh();
    emit selectedPositionChanged();
    emit answerReported(GivenAnswer::choice(m_order[position]));
}
