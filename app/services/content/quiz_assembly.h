#pragma once

#include "models/quiz/question.h"
#include "services/content/fact_index.h"
#include "utils/id_set.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

class RandomSource;

// The rules that pick and order the questions of one quiz from its pool: no
// fact twice, questions seen in this run behind recent ones behind fresh
// ones, review questions first, neighbours that differ, some interactive
// questions and a gentle difficulty curve; and the picks of the very first
// quiz. One assembly serves one quiz.
class QuizAssembly {
public:
    static constexpr int kFirstQuizLength = 5;

    // `seen`: the ids shown in this run; `recentIds`: the ids shown in recent
    // runs, none while they are not loaded. Both are read during the call only.
    QuizAssembly(const IdSet &seen, const std::optional<QList<qint64>> &recentIds, RandomSource &random);

    // The first quiz: one of the openers (at least one is given), then
    // starter questions (`wider`, the opener left out) of the kinds used least
    // so far, on a tie one of a kind other than the last pick's.
    QList<QuestionPtr> firstQuizPicks(QList<QuestionPtr> openers, QList<QuestionPtr> wider);

private:
    friend class QuizAssemblyProbe; // tests reach the pacing steps directly
    friend class QuestionService; // the one caller of the paced build

    // At most `count` questions of the pool in quiz order, review questions
    // (`priorityIds`) first.
    QList<QuestionPtr> _buildPacedQuiz(const QList<QuestionPtr> &pool, int count, bool mixed,
                                       const QList<qint64> &priorityIds);

    int _scoreCandidate(const Question &candidate, const QList<QuestionPtr> &picks, bool mixed) const;
    static int _optionOverlap(const QStringList &a, const QStringList &b);
    void _ensureInteractiveVariety(QList<QuestionPtr> &picks, const QList<QuestionPtr> &pool,
                                   QSet<qint64> &pickedIds, RandomSource &random) const;
    static void _easeDifficultyCurve(QList<QuestionPtr> &picks);
    template<typename T> void _shuffle(T &items);

    const IdSet &m_seenFast;
    RandomSource &m_random;
    IdSet m_recentSet;
    // Which pool questions share a fact with the seen and the recent ones.
    FactIndex m_seenIndex;
    FactIndex m_recentIndex;
};
