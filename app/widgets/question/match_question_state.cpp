/*
 * Runs a pairing exercise: taps select a label on each side, join the two or take a pair apart,
 * and every accepted tap ends in refresh(). That asks the judge about the pairs so far and
 * rebuilds both chip columns from the selection, the pairs and the outcome. Left positions are
 * pair indexes, while right positions go through m_rightOrder, which is set when the question
 * starts. check() reports the pairs by signal and changes nothing here itself.
 */
#include "widgets/question/match_question_state.h"

#include "models/quiz/answer_judge.h"

MatchQuestionState::MatchQuestionState(QObject *parent)
    : QuestionStateBase(parent), m_leftChips(this), m_rightChips(this)
{
}

void MatchQuestionState::startQuestion()
{
    m_listed = q() && q()->matchPairs ? *q()->matchPairs : QList<MatchPair>();
    m_pairs.clear();
    m_selectedLeft = -1;
    m_selectedRight = -1;
    // Up to six shuffles, taking the first in which no right text stays in
    // the row of its own pair.
    const int n = int(m_listed.size());
    for (int attempt = 0; attempt < 6; ++attempt) {
        m_rightOrder = permutation(n);
        bool clash = false;
        // Texts are compared, not indexes, so a right text that occurs twice also clashes in its
        // twin's row. If all six tries clash, as with a single pair, the last order stays.
        for (int p = 0; p < n && !clash; ++p)
            clash = m_listed[m_rightOrder[p]].right == m_listed[p].right;
        if (!clash)
            break;
    }
}

QStringList MatchQuestionState::rightLabels() const
{
    QStringList out;
    for (int index : m_rightOrder)
        out << m_listed[index].right;
    return out;
}

int MatchQuestionState::joinOfLeft(int position) const
{
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].left == position)
            return i;
    }
    return -1;
}

int MatchQuestionState::joinOfRight(int position) const
{
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].right == position)
            return i;
    }
    return -1;
}

void MatchQuestionState::tapLeft(int position)
{
    if (answered() || position < 0 || position >= total())
        return;
    if (const int join = joinOfLeft(position); join >= 0) {
        // The tapped label stays selected, ready for a new partner. The other side's selection is
        // dropped, or both sides would be selected without forming a pair.
        m_pairs.removeAt(join);
        m_selectedLeft = position;
        m_selectedRight = -1;
    } else {
        m_selectedLeft = m_selectedLeft == position ? -1 : position;
        tryCommitPair();
    }
    refresh();
}

void MatchQuestionState::tapRight(int position)
{
    if (answered() || position < 0 || position >= total())
        return;
    if (const int join = joinOfRight(position); join >= 0) {
        m_pairs.removeAt(join);
        m_selectedRight = position;
        m_selectedLeft = -1;
    } else {
        m_selectedRight = m_selectedRight == position ? -1 : position;
        tryCommitPair();
    }
    refresh();
}

void MatchQuestionState::tryCommitPair()
{
    if (m_selectedLeft < 0 || m_selectedRight < 0)
        return;
    // A paired label is never selected at the same time, so no position enters two joins, and
    // allPaired() can go by the count alone.
    m_pairs << Join{m_selectedLeft, m_selectedRight};
    m_selectedLeft = -1;
    m_selectedRight = -1;
}

GivenAnswer MatchQuestionState::given() const
{
    QList<MatchJoin> joins;
    // The judge wants pair indexes: if right position 0 shows the text of pair 2, joining left 1
    // to it gives the match 1, 2.
    for (const Join &join : m_pairs)
        joins << MatchJoin{join.left, m_rightOrder[join.right]};
    return GivenAnswer::match(std::move(joins));
}

void MatchQuestionState::refresh()
{
    m_outcome = q() ? AnswerJudge::judge(*q(), given()) : QuestionOutcome();
    // Verdicts stay empty until the question is answered. They are looked up by place in m_pairs,
    // the order in which given() lists the joins.
    const QList<bool> verdicts = answered() ? m_outcome.pairsRight().value_or(QList<bool>()) : QList<bool>();
    QList<MatchChipRow> left;
    for (int p = 0; p < total(); ++p) {
        const int join = joinOfLeft(p);
        MatchChipRow chip;
        chip.label = m_listed[p].left;
        chip.selected = m_selectedLeft == p;
        chip.paired = join >= 0;
        if (answered()) {
            // A left text without a partner counts as wrong and gets the hint; value() gives false
            // for a missing verdict.
            const bool right = join >= 0 && verdicts.value(join);
            chip.verdict = right;
            if (!right)
                chip.hint = QStringLiteral("→ ") + m_listed[p].right;
        }
        left << chip;
    }
    QList<MatchChipRow> right;
    for (int p = 0; p < m_rightOrder.size(); ++p) {
        const int join = joinOfRight(p);
        MatchChipRow chip;
        chip.label = m_listed[m_rightOrder[p]].right;
        chip.selected = m_selectedRight == p;
        chip.paired = join >= 0;
        if (answered() && join >= 0)
            chip.verdict = verdicts.value(join);
        right << chip;
    }
    m_leftChips.setItems(std::move(left));
    m_rightChips.setItems(std::move(right));
    emit pairsChanged();
}

QString MatchQuestionState::hint() const
{
    return answered() ? QStringLiteral("Reveal, green = correct, red = wrong")
                      : QStringLiteral("Tap one on each side to pair them up");
}

QString MatchQuestionState::checkText() const
{
    return allPaired() ? QStringLiteral("Check matches") : QStringLiteral("Pair all %1 to check").arg(total());
}

void MatchQuestionState::check()
{
    if (answered() || !allPaired())
        return;
    emit answerReported(given());
}

int MatchQuestionState::calloutKind() const
{
    // The full score is tested first, so a question without pairs and with none right gives 0, not
    // 1. Of four pairs, four right give 0, none 1 and three 2.
    const int right = correctPairs();
    if (right == total())
        return 0;
    return right == 0 ? 1 : 2;
}

QString MatchQuestionState::calloutText() const
{
    switch (calloutKind()) {
    case 0:
        return QStringLiteral("All %1 pairs correct!").arg(total());
    case 1:
        return QStringLiteral("None matched, but now you know.");
    default:
        return QStringLiteral("%1 of %2 pairs correct.").arg(correctPairs()).arg(total());
    }
}
