/*
 * Turns a pool of questions into an ordered quiz by greedy choice. The paced build takes review
 * questions first, lines up the rest as fresh, recent and stale, and repeatedly adds the
 * best-scoring candidate that shares no fact with the picks so far. Two passes then work on the
 * finished list: one swaps in interactive questions, the other reorders by difficulty. The first
 * quiz has a simpler path that balances question kinds. The draws come from the random source
 * handed to the constructor, so their order is part of the result.
 */
#include "services/content/quiz_assembly.h"

#include "utils/random_source.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Limits the scoring of one pick to the front of the candidate list, however large the pool is.
constexpr int kCandidateWindow = 60;
constexpr int kPickWindow = 5;
constexpr int kMaxReviewPicks = 3;

// The curve pass looks for a difficulty of 3 or less as the opposite of this, so the two bounds
// must change together.
bool isHard(const Question &q) { return q.difficulty >= 4; }

// Distinct texts of `b` that `a` holds, both lists already in lower case.
// Option lists are short: pairwise comparison beats building sets.
int sharedTexts(const QStringList &a, const QStringList &b)
{
    int shared = 0;
    for (qsizetype i = 0; i < b.size(); ++i) {
        // Counts a repeated text at its first place only: for a = egg, milk and b = egg, egg, rice
        // the result is 1.
        if (std::find(b.begin(), b.begin() + i, b[i]) != b.begin() + i)
            continue;
        if (a.contains(b[i]))
            ++shared;
    }
    return shared;
}

} // namespace

// The seen set is kept by reference and must outlive the assembly, while the recent ids are copied
// into a set. Without recent ids that set stays empty and no question counts as recent.
QuizAssembly::QuizAssembly(const IdSet &seen, const std::optional<QList<qint64>> &recentIds, RandomSource &random)
    : m_seenFast(seen), m_random(random), m_recentSet(recentIds ? size_t(recentIds->size()) : 0)
{
    if (recentIds) {
        for (qint64 id : *recentIds)
            m_recentSet.insert(id);
    }
}

template<typename T>
void QuizAssembly::_shuffle(T &items)
{
    if (items.size() < 2)
        return;
    // Fisher-Yates from the back: the draw must fall in 0 to i, with i included so that an item
    // can stay where it is.
    for (auto i = items.size() - 1; i > 0; --i) {
        const auto j = m_random.nextInt(int(i + 1));
        std::swap(items[i], items[j]);
    }
}

QList<QuestionPtr> QuizAssembly::_buildPacedQuiz(const QList<QuestionPtr> &pool, int count, bool mixed,
                                                 const QList<qint64> &priorityIds)
{
    if (count <= 0)
        return {};

    // Candidates point into the pool, which outlives this call; only picks hold references.
    using Candidate = const QuestionPtr *;

    // The assembly's own tables, filled afresh on each call.
    FactIndex &seenIndex = m_seenIndex;
    FactIndex &recentIndex = m_recentIndex;
    seenIndex.clear();
    recentIndex.clear();
    // No more questions can be added than the pool or the seen set holds, so the smaller size is
    // enough.
    seenIndex.reserve(std::min(size_t(pool.size()), m_seenFast.size()));
    recentIndex.reserve(m_recentSet.size());
    for (const auto &q : pool) {
        if (m_seenFast.contains(q->id))
            seenIndex.add(*q);
        if (m_recentSet.contains(q->id))
            recentIndex.add(*q);
    }

    QList<QuestionPtr> picks;
    QSet<qint64> pickedIds;
    FactIndex pickIndex;
    if (!priorityIds.isEmpty()) {
        // Review picks come in pool order, not in the order of priorityIds. A wanted question that
        // conflicts with the seen ones is passed over here but can still be chosen later as a
        // stale candidate.
        const QSet<qint64> wanted(priorityIds.begin(), priorityIds.end());
        // With count 2 the limit is 2; with count 10 it is 3, which leaves seven places for the
        // scored picks.
        const int reviewLimit = std::min(count, kMaxReviewPicks);
        for (const auto &q : pool) {
            if (picks.size() >= reviewLimit)
                break;
            if (!wanted.contains(q->id) || seenIndex.conflicts(*q) || pickIndex.conflicts(*q))
                continue;
            picks.append(q);
            pickedIds.insert(q->id);
            pickIndex.add(*q);
        }
    }
    const qsizetype reviewCount = picks.size();

    std::vector<Candidate> fresh, recent, stale;
    fresh.reserve(size_t(pool.size()));
    for (const auto &q : pool) {
        // Staleness goes by shared facts, so a question not shown itself is stale when a seen one
        // covers its fact. Review picks passed the same test above, so none of them can end up in
        // this list.
        if (!seenIndex.isEmpty() && seenIndex.conflicts(*q)) {
            stale.push_back(&q);
            continue;
        }
        if (pickedIds.contains(q->id))
            continue;
        (!recentIndex.isEmpty() && recentIndex.conflicts(*q) ? recent : fresh).push_back(&q);
    }
    // Each group is shuffled by itself, which keeps fresh before recent before stale once they are
    // joined.
    _shuffle(fresh);
    _shuffle(recent);
    _shuffle(stale);
    std::vector<Candidate> candidates = std::move(fresh);
    candidates.insert(candidates.end(), recent.begin(), recent.end());
    candidates.insert(candidates.end(), stale.begin(), stale.end());

    if (candidates.empty() && picks.isEmpty())
        return {};

    // Starts at the number of review picks, so these count towards the requested total.
    for (qsizetype step = reviewCount; step < count && !candidates.empty(); ++step) {
        std::optional<size_t> winner;
        int best = 0;
        const size_t scored = std::min(candidates.size(), size_t(kCandidateWindow));
        for (size_t i = 0; i < scored; ++i) {
            const Question &c = **candidates[i];
            if (pickIndex.conflicts(c))
                continue;
            const int score = _scoreCandidate(c, picks, mixed);
            // The strict comparison leaves a tie with the earlier candidate, which favours the
            // fresher group. With no picks yet all scores are 0, so the first candidate wins.
            if (!winner || score > best) {
                winner = i;
                best = score;
            }
        }
        // If everything in the window conflicts with the picks, the first usable candidate behind
        // it is taken without a score.
        if (!winner) {
            for (size_t i = scored; i < candidates.size(); ++i) {
                if (!pickIndex.conflicts(**candidates[i])) {
                    winner = i;
                    break;
                }
            }
        }
        // All remaining candidates repeat a picked fact, so the quiz ends up shorter than count.
        if (!winner)
            break;
        const QuestionPtr chosen = *candidates[*winner];
        candidates.erase(candidates.begin() + std::ptrdiff_t(*winner));
        picks.append(chosen);
        pickedIds.insert(chosen->id);
        pickIndex.add(*chosen);
    }

    // Variety goes first because its swaps change the difficulties that the curve pass then
    // orders.
    _ensureInteractiveVariety(picks, pool, pickedIds, m_random);
    _easeDifficultyCurve(picks);
    return picks;
}

// Higher is better, and penalties add up. A candidate with the subcategory of both the last pick
// and the one before it loses 100 + 60 = 160 before the other rules apply.
int QuizAssembly::_scoreCandidate(const Question &candidate, const QList<QuestionPtr> &picks, bool mixed) const
{
    if (picks.isEmpty())
        return 0;
    int score = 0;
    const qsizetype n = picks.size();
    const Question &last = *picks.last();
    // With 7 picks the window starts at index 2 and covers the last five; with fewer than five it
    // covers them all.
    const qsizetype windowStart = std::max<qsizetype>(0, n - kPickWindow);

    if (candidate.subcategory == last.subcategory)
        score -= 100;
    if (n >= 2 && candidate.subcategory == picks.at(n - 2)->subcategory)
        score -= 60;
    if (n >= 3 && candidate.subcategory == picks.at(n - 3)->subcategory)
        score -= 30;

    if (mixed) {
        if (candidate.category == last.category)
            score -= 40;
        int sameCategory = 0;
        for (qsizetype i = windowStart; i < n; ++i)
            sameCategory += picks.at(i)->category == candidate.category ? 1 : 0;
        // The steps are cumulative: three window picks of the candidate's category cost 20 + 80,
        // and 40 more if the last pick is one of them.
        if (sameCategory >= 2)
            score -= 20;
        if (sameCategory >= 3)
            score -= 80;
    }

    if (candidate.question == last.question)
        score -= 120;
    // The last pick lies in this window too, so repeating its wording costs 120 + 50 = 170.
    for (qsizetype i = windowStart; i < n; ++i) {
        if (picks.at(i)->question == candidate.question)
            score -= 50;
    }

    // Same as _optionOverlap(candidate.options, last.options), with the lower-case forms made at load.
    const int overlap = sharedTexts(last.optionsInLowerCase(), candidate.optionsInLowerCase());
    // Two shared options cost 20, three or more cost 80.
    if (overlap >= 2)
        score -= 20;
    if (overlap >= 3)
        score -= 60;

    // Looks through all picks, not just the window, so a main food is discouraged for the whole
    // quiz.
    if (candidate.primaryFood) {
        const bool repeated = std::any_of(picks.begin(), picks.end(), [&](const QuestionPtr &p) {
            return p->primaryFood && *p->primaryFood == *candidate.primaryFood;
        });
        if (repeated)
            score -= 100;
    }

    if (candidate.type != last.type)
        score += 10;
    for (const auto &p : picks) {
        if (p->type == candidate.type)
            score -= 5;
    }

    // Goes by id, unlike the recent group, which goes by shared facts.
    if (m_recentSet.contains(candidate.id))
        score -= 15;
    return score;
}

int QuizAssembly::_optionOverlap(const QStringList &a, const QStringList &b)
{
    return sharedTexts(lowerCase(a), lowerCase(b));
}

void QuizAssembly::_ensureInteractiveVariety(QList<QuestionPtr> &picks, const QList<QuestionPtr> &pool,
                                             QSet<qint64> &pickedIds, RandomSource &random) const
{
    if (picks.isEmpty())
        return;
    int interactive = int(std::count_if(picks.begin(), picks.end(), [](const QuestionPtr &q) { return q->isInteractive(); }));
    // A quiz of 9 needs one interactive question, a quiz of 10 needs two.
    const int target = picks.size() < 10 ? 1 : 2;
    if (interactive >= target)
        return;

    auto shuffle = [&random](auto &items) {
        // The signed index makes an empty list start at -1, so the loop does not run.
        for (qsizetype i = qsizetype(items.size()) - 1; i > 0; --i)
            std::swap(items[size_t(i)], items[size_t(random.nextInt(int(i + 1)))]);
    };
    std::vector<const QuestionPtr *> candidates, seen;
    for (const auto &q : pool) {
        if (!q->isInteractive() || pickedIds.contains(q->id))
            continue;
        (m_seenFast.contains(q->id) ? seen : candidates).push_back(&q);
    }
    shuffle(candidates);
    shuffle(seen);
    // Unseen questions stay in front, so a seen one is used when no unseen one fits the place.
    candidates.insert(candidates.end(), seen.begin(), seen.end());
    if (candidates.empty())
        return;

    std::vector<qsizetype> places;
    // Starts at 1 so that the opening question is not replaced.
    for (qsizetype i = 1; i < picks.size(); ++i) {
        if (!picks.at(i)->isInteractive())
            places.push_back(i);
    }
    shuffle(places);

    for (qsizetype place : places) {
        if (interactive >= target || candidates.empty())
            break;
        // The pick about to leave is ignored in the fact check, since its fact leaves with it. A
        // candidate refused at one place may therefore fit another.
        auto chosen = std::find_if(candidates.begin(), candidates.end(), [&](const QuestionPtr *c) {
            for (qsizetype p = 0; p < picks.size(); ++p) {
                if (p != place && (*c)->sharesFactWith(*picks.at(p)))
                    return false;
            }
            return true;
        });
        if (chosen == candidates.end())
            continue;
        const QuestionPtr incoming = **chosen;
        candidates.erase(chosen);
        pickedIds.remove(picks.at(place)->id);
        pickedIds.insert(incoming->id);
        picks[place] = incoming;
        ++interactive;
    }
}

void QuizAssembly::_easeDifficultyCurve(QList<QuestionPtr> &picks)
{
    const qsizetype n = picks.size();
    if (n < 3)
        return;
    QList<int> difficulties;
    for (const auto &q : picks)
        difficulties.append(q->difficulty);
    std::sort(difficulties.begin(), difficulties.end());
    // For an even count this is the upper middle: 1, 2, 4, 5 gives 4.
    const int median = difficulties.at(n / 2);

    if (picks.first()->difficulty > median) {
        // Moves the nearest question at or below the median to the front and keeps the order of
        // the others: 5, 2, 3 has median 3 and becomes 2, 5, 3.
        for (qsizetype i = 1; i < n; ++i) {
            if (picks.at(i)->difficulty <= median) {
                picks.move(i, 0);
                break;
            }
        }
    }
    // Breaks up runs of three hard questions by pulling the next easier one forward: 4, 5, 4, 2
    // becomes 4, 5, 2, 4.
    for (qsizetype i = 2; i < n; ++i) {
        if (!(isHard(*picks.at(i - 2)) && isHard(*picks.at(i - 1)) && isHard(*picks.at(i))))
            continue;
        qsizetype easier = -1;
        for (qsizetype j = i + 1; j < n; ++j) {
            if (picks.at(j)->difficulty <= 3) {
                easier = j;
                break;
            }
        }
        // With nothing easier behind this place, later runs could not be broken either.
        if (easier < 0)
            return;
        picks.move(easier, i);
    }
}

QList<QuestionPtr> QuizAssembly::firstQuizPicks(QList<QuestionPtr> openers, QList<QuestionPtr> wider)
{
    _shuffle(openers);
    // Needs at least one opener; first() on an empty list is not allowed.
    const QuestionPtr opener = openers.first();
    _shuffle(wider);
    QList<QuestionPtr> rest;
    for (const auto &q : wider) {
        if (q->id != opener->id)
            rest.append(q);
    }

    QList<QuestionPtr> picks {opener};
    std::array<int, 6> kindCounts {};
    // The numeric value of the type is the index, so it must stay below the array size of 6.
    auto kindCount = [&kindCounts](const QuestionPtr &q) -> int & { return kindCounts[size_t(q->type)]; };
    kindCount(opener) = 1;
    // Yields fewer than five questions when the wider list runs out.
    while (picks.size() < kFirstQuizLength && !rest.isEmpty()) {
        qsizetype best = 0;
        for (qsizetype i = 1; i < rest.size(); ++i) {
            const int candidateCount = kindCount(rest.at(i));
            const int bestCount = kindCount(rest.at(best));
            const QuestionType lastType = picks.last()->type;
            // If the opener is of kind A and the rest are A, B, then B wins with count 0 against
            // 1. On a full tie the earlier question of the shuffled list stays.
            if (candidateCount < bestCount
                || (candidateCount == bestCount && rest.at(best)->type == lastType && rest.at(i)->type != lastType))
                best = i;
        }
        const QuestionPtr chosen = rest.takeAt(best);
        picks.append(chosen);
        ++kindCount(chosen);
    }
    return picks;
}
