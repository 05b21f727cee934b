/*
 * Keeps the player's progress in separate preference entries: totals, category counts, play
 * streak, missed questions, milestones, daily challenge and best survival run. A change reads its
 * entry afresh, alters the decoded copy and writes the whole entry back; changed follows once the
 * store reports it stored. The underscore methods do their work at once, so recordRound can run
 * them in sequence, and the coroutines of the same name only wrap them. Play days follow the
 * clock's local zone, while the daily challenge goes by the UTC date.
 */
#include "services/progress/stats_service.h"

#include "utils/compact_json.h"
#include "utils/service_locator.h"

#include <QHash>

#include <algorithm>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The text identifies a calendar month, such as 2024-03, so that two dates can be compared by
// month alone.
QString monthText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

StatsService::StatsService(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_preferences(requireService(std::move(preferences), "PreferencesStore"))
    , m_clock(requireService(std::move(clock), "Clock"))
{
}

// The order matters: checkNewMilestones pairs each entry with the condition at the same index, so
// a new milestone needs its condition at the matching place.
const QList<MilestoneDef> &StatsService::milestoneDefs()
{
    static const QList<MilestoneDef> defs = {
        { QStringLiteral("first_quiz"), QStringLiteral("First Steps"), QStringLiteral("Completed your first quiz!") },
        { QStringLiteral("first_perfect"), QStringLiteral("Flawless"), QStringLiteral("Got a perfect score!") },
        { QStringLiteral("q_100"), QStringLiteral("Century"), QStringLiteral("Answered 100 questions!") },
        { QStringLiteral("q_500"), QStringLiteral("Scholar"), QStringLiteral("Answered 500 questions!") },
        { QStringLiteral("q_1000"), QStringLiteral("Grandmaster"), QStringLiteral("Answered 1,000 questions!") },
        { QStringLiteral("streak_7"), QStringLiteral("On Fire"), QStringLiteral("7-day streak!") },
        { QStringLiteral("streak_30"), QStringLiteral("Unstoppable"), QStringLiteral("30-day streak!") },
    };
    return defs;
}

// Thresholds must rise from tier to tier, because getTitleInfo stops at the first one above the
// count. The next threshold stays empty here and is filled in on the copy that getTitleInfo
// returns.
const QList<TitleInfo> &StatsService::titleLadder()
{
    static const QList<TitleInfo> ladder = {
        { QStringLiteral("Curious Sprout"), QStringLiteral("Just planted the seed of knowledge"), 0, std::nullopt },
        { QStringLiteral("Seedling Scholar"), QStringLiteral("Growing stronger every day"), 25, std::nullopt },
        { QStringLiteral("Bean Counter"), QStringLiteral("You know your legumes"), 75, std::nullopt },
        { QStringLiteral("Tofu Apprentice"), QStringLiteral("Blocks of wisdom unlocked"), 150, std::nullopt },
        { QStringLiteral("Tempeh Titan"), QStringLiteral("Fermented knowledge power"), 300, std::nullopt },
        { QStringLiteral("Seitan Sage"), QStringLiteral("Gluten for punishment (knowledge)"), 500, std::nullopt },
        { QStringLiteral("Quinoa Quizmaster"), QStringLiteral("Complete protein, complete knowledge"), 750,
            std::nullopt },
        { QStringLiteral("Level 99 Vegan Guru"), QStringLiteral("Mastered the plant kingdom"), 1000, std::nullopt },
    };
    return ladder;
}

// Finds the first tier still out of reach and returns the one before it. With 100 correct answers
// the first higher threshold is 150, so the result is Bean Counter with 150 as its next threshold.
TitleInfo StatsService::getTitleInfo(qint64 correctAnswers)
{
    const QList<TitleInfo> &ladder = titleLadder();
    for (qsizetype i = 0; i < ladder.size(); ++i) {
        if (ladder[i].threshold > correctAnswers) {
            // Below the first threshold (a negative count) still reads as the first tier.
            TitleInfo info = ladder[std::max<qsizetype>(i - 1, 0)];
            // For a negative count i is 0, and the lower bound of 1 makes the next threshold 25
            // rather than the first tier's own 0.
            info.nextThreshold = ladder[std::max<qsizetype>(i, 1)].threshold;
            return info;
        }
    }
    // From 1000 correct answers on there is no higher tier, so the next threshold stays empty.
    return ladder.last();
}

LocalZone StatsService::_zone() const
{
    return LocalZone::of(*m_clock);
}

// Converts to the local zone before taking the date, since the same moment can fall on another day
// elsewhere.
QDateTime StatsService::_dateOnly(const QDateTime &local) const
{
    return _zone().at(_zone().toLocal(local).date());
}

void StatsService::_notifyWhenStored()
{
    m_preferences->whenStored(this, [this] { emit changed(); });
}

void StatsService::_writeJson(const char *name, const OrderedJson &json)
{
    m_preferences->setString(key(name), QString::fromStdString(compactJson(json)));
    _notifyWhenStored();
}

// ---- reads

QCoro::Task<LifetimeStats> StatsService::getLifetimeStats()
{
    co_return LifetimeStats::fromText(m_preferences->getString(key(kLifetimeKey)), _zone());
}

QCoro::Task<CategoryStats> StatsService::getCategoryStats()
{
    co_return CategoryStats::fromText(m_preferences->getString(key(kCategoryKey)));
}

StreakData StatsService::_readStreak() const
{
    return StreakData::fromText(m_preferences->getString(key(kStreakKey)), _zone());
}

QCoro::Task<StreakData> StatsService::getStreakData()
{
    co_return _readStreak();
}

QList<MissedQuestion> StatsService::_readPool() const
{
    QList<MissedQuestion> pool;
    const LocalZone zone = _zone();
    // Entries that cannot be decoded are skipped. The writers save back what this returns, so the
    // next write of the pool also drops them from the store.
    for (const QString &text : m_preferences->getStringList(key(kMissedKey)).value_or(QStringList())) {
        if (auto entry = MissedQuestion::fromText(text, zone))
            pool.append(*entry);
    }
    return pool;
}

void StatsService::_writePool(const QList<MissedQuestion> &pool)
{
    QStringList texts;
    texts.reserve(pool.size());
    for (const MissedQuestion &entry : pool)
        texts.append(QString::fromStdString(compactJson(entry.toJson())));
    m_preferences->setStringList(key(kMissedKey), texts);
    _notifyWhenStored();
}

QCoro::Task<QList<MissedQuestion>> StatsService::getMissedQuestions()
{
    co_return _readPool();
}

QCoro::Task<DailyChallengeData> StatsService::getDailyChallengeData()
{
    co_return DailyChallengeData::fromText(m_preferences->getString(key(kDailyKey)));
}

QCoro::Task<qint64> StatsService::getBestSurvivalRun()
{
    co_return m_preferences->getInt(key(kSurvivalKey)).value_or(0);
}

// Removes duplicates but keeps the order, so markMilestonesSeen can append to the list and tell
// from its length whether anything was added.
QStringList StatsService::_readSeenList() const
{
    QStringList seen = m_preferences->getStringList(key(kMilestonesKey)).value_or(QStringList());
    seen.removeDuplicates();
    return seen;
}

QCoro::Task<QSet<QString>> StatsService::getSeenMilestones()
{
    const QStringList seen = _readSeenList();
    co_return QSet<QString>(seen.begin(), seen.end());
}

// ---- missed pool

QCoro::Task<QList<qint64>> StatsService::getWeakSpotIds(int limit)
{
    QList<MissedQuestion> pool = _readPool();
    // Most often missed first; among equal counts, the most recently missed first.
    std::stable_sort(pool.begin(), pool.end(), [](const MissedQuestion &a, const MissedQuestion &b) {
        if (a.missCount != b.missCount)
            return a.missCount > b.missCount;
        return a.missedAt > b.missedAt;
    });
    QList<qint64> ids;
    for (const MissedQuestion &entry : pool) {
        // Tested before appending, so a limit of zero or less gives an empty list.
        if (ids.size() >= limit)
            break;
        ids.append(entry.questionId);
    }
    co_return ids;
}

QCoro::Task<QList<qint64>> StatsService::getReviewEligibleIds(QString category)
{
    QList<MissedQuestion> pool = _readPool();
    const QDateTime now = m_clock->nowLocal();
    constexpr qint64 day = 24LL * 60 * 60 * 1000;
    QList<MissedQuestion> eligible;
    for (const MissedQuestion &entry : pool) {
        const qint64 age = entry.missedAt.msecsTo(now);
        // A question comes up for review from 24 hours after its last miss until just before 72
        // hours: at 23 hours it is too early, at 24 it is eligible, at 72 it is too late. A miss
        // dated in the future has a negative age and is skipped as well.
        if (age < day || age >= 3 * day)
            continue;
        if (category != QLatin1String("all") && entry.category != category)
            continue;
        eligible.append(entry);
    }
    // The stable sort leaves questions with equal miss counts in pool order, which
    // _recordMissedQuestions keeps latest first.
    std::stable_sort(eligible.begin(), eligible.end(),
        [](const MissedQuestion &a, const MissedQuestion &b) { return a.missCount > b.missCount; });
    QList<qint64> ids;
    // At most three questions are offered at a time.
    for (qsizetype i = 0; i < eligible.size() && i < 3; ++i)
        ids.append(eligible[i].questionId);
    co_return ids;
}

QCoro::Task<> StatsService::recordMissedQuestions(QList<QuestionResult> results)
{
    _recordMissedQuestions(results);
    co_return;
}

void StatsService::_recordMissedQuestions(const QList<QuestionResult> &results)
{
    QList<QuestionResult> wrong;
    for (const QuestionResult &r : results) {
        if (!r.correct)
            wrong.append(r);
    }
    // A round without mistakes leaves the pool alone and causes no write.
    if (wrong.isEmpty())
        return;
    QList<MissedQuestion> pool = _readPool();
    // Maps a question id to its position in the pool. The positions hold during the loop below
    // because entries are only appended there; sorting has to wait until after it.
    QHash<qint64, qsizetype> index;
    for (qsizetype i = 0; i < pool.size(); ++i)
        index.insert(pool[i].questionId, i);
    const QDateTime now = m_clock->nowLocal();
    for (const QuestionResult &r : wrong) {
        const auto it = index.constFind(r.questionId);
        if (it != index.constEnd()) {
            MissedQuestion &entry = pool[*it];
            entry.missCount += 1;
            entry.missedAt = now;
        } else {
            // Taken before the append, the size is the position the new entry is about to get. If
            // the same question is wrong twice in one round, the second result finds it and raises
            // its count to 2 instead of adding a duplicate.
            index.insert(r.questionId, pool.size());
            pool.append(MissedQuestion { r.questionId, r.category, now, 1 });
        }
    }
    // Has to come before the cut below, so that the entries dropped are those missed longest ago.
    // Entries from this round share one time and keep their order among themselves.
    std::stable_sort(pool.begin(), pool.end(),
        [](const MissedQuestion &a, const MissedQuestion &b) { return a.missedAt > b.missedAt; });
    if (pool.size() > kMaxMissed)
        pool.resize(kMaxMissed);
    _writePool(pool);
}

QCoro::Task<> StatsService::removeFromMissedPool(QList<qint64> ids)
{
    _removeFromMissedPool(ids);
    co_return;
}

void StatsService::_removeFromMissedPool(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return;
    const QSet<qint64> drop(ids.begin(), ids.end());
    QList<MissedQuestion> pool = _readPool();
    // Ids that are not in the pool are ignored.
    pool.removeIf([&drop](const MissedQuestion &entry) { return drop.contains(entry.questionId); });
    _writePool(pool);
}

// ---- totals

QCoro::Task<> StatsService::updateLifetimeStats(qint64 answered, qint64 correct)
{
    _updateLifetimeStats(answered, correct);
    co_return;
}

void StatsService::_updateLifetimeStats(qint64 answered, qint64 correct)
{
    LifetimeStats stats = LifetimeStats::fromText(m_preferences->getString(key(kLifetimeKey)), _zone());
    stats.totalAnswered += answered;
    stats.totalCorrect += correct;
    // Each call counts as one finished quiz, however many questions it had.
    stats.totalQuizzes += 1;
    // Set by the first recorded quiz and kept from then on.
    if (!stats.firstPlayDate)
        stats.firstPlayDate = m_clock->nowLocal();
    _writeJson(kLifetimeKey, stats.toJson());
}

QCoro::Task<> StatsService::updateCategoryStats(QList<QuestionResult> results)
{
    _updateCategoryStats(results);
    co_return;
}

void StatsService::_updateCategoryStats(const QList<QuestionResult> &results)
{
    CategoryStats stats = CategoryStats::fromText(m_preferences->getString(key(kCategoryKey)));
    for (const QuestionResult &r : results) {
        CategoryRecord &record = stats[r.category];
        record.answered += 1;
        if (r.correct)
            record.correct += 1;
    }
    _writeJson(kCategoryKey, stats.toJson());
}

// ---- streak

void StatsService::_saveStreakData(const StreakData &data)
{
    _writeJson(kStreakKey, data.toJson());
}

QCoro::Task<> StatsService::recordPlay()
{
    _recordPlay();
    co_return;
}

void StatsService::_recordPlay()
{
    StreakData data = _readStreak();
    const LocalZone zone = _zone();
    const QDate today = m_clock->nowLocal().date();
    // Only the first play of a local day counts; later rounds that day return here without a
    // write.
    if (data.lastPlayDate) {
        // A last play day after today means the clock went back: that day
        // was counted already, so nothing is counted twice.
        if (zone.toLocal(*data.lastPlayDate).date() >= today)
            return;
    }
    // Adds one however long ago the last play was, since only checkAndUpdateStreak ends a broken
    // streak. That check therefore has to run first: after five days away a streak of 4 becomes 0
    // there and 1 here, but without it would become 5.
    data.currentStreak += 1;
    data.longestStreak = std::max(data.longestStreak, data.currentStreak);
    data.lastPlayDate = zone.at(today);
    _saveStreakData(data);
}

QCoro::Task<StreakData> StatsService::checkAndUpdateStreak()
{
    StreakData data = _readStreak();
    // Without an earlier play there is no streak to lapse.
    if (!data.lastPlayDate)
        co_return data;
    const LocalZone zone = _zone();
    const QDate today = m_clock->nowLocal().date();
    // Counts calendar days, not hours: from 23:50 to 00:10 the next morning is a gap of 1.
    const qint64 gap = zone.toLocal(*data.lastPlayDate).date().daysTo(today);
    // 0 or 1 day keeps the streak; a negative gap (the clock went back) changes nothing.
    if (gap <= 1)
        co_return data;
    // A gap of 2 means exactly one missed day, the most a freeze can cover. After a play on Monday
    // and a check on Wednesday, the last play day moves to Tuesday, so a play on Wednesday
    // continues the streak and a second check finds a gap of 1 and spends nothing more.
    if (gap == 2 && data.streakFreezes > 0) {
        data.streakFreezes -= 1;
        data.lastPlayDate = zone.at(today.addDays(-1));
        // Stays set in the stored data until consumePendingFreezeToast clears it.
        data.pendingFreezeToast = true;
    } else {
        // Only the current streak is lost; the longest streak and any freezes remain.
        data.currentStreak = 0;
    }
    _saveStreakData(data);
    co_return data;
}

QCoro::Task<> StatsService::awardStreakFreeze()
{
    _awardStreakFreeze();
    co_return;
}

void StatsService::_awardStreakFreeze()
{
    StreakData data = _readStreak();
    // With the freezes already at their maximum, the award lapses and nothing is written.
    if (data.streakFreezes >= kMaxFreezes)
        return;
    data.streakFreezes += 1;
    _saveStreakData(data);
}

// ---- a finished round

void StatsService::recordRound(const QList<QuestionResult> &results, qint64 correct, bool earnsFreeze,
    const QList<qint64> &reviewAnsweredRight)
{
    // Each step loads its own entry again, so it builds on what earlier steps wrote: the freeze
    // award, for one, must see the streak that _recordPlay has just saved.
    _updateLifetimeStats(results.size(), correct);
    _updateCategoryStats(results);
    _recordMissedQuestions(results);
    _recordPlay();
    if (earnsFreeze)
        _awardStreakFreeze();
    // Comes after the misses are recorded, so a question that is both missed in this round and
    // listed here ends up out of the pool.
    _removeFromMissedPool(reviewAnsweredRight);
}

QCoro::Task<StreakData> StatsService::awardMonthlyFreezeIfDue()
{
    StreakData data = _readStreak();
    const QString month = monthText(m_clock->nowLocal().date());
    // One award per calendar month, however often this is called.
    if (data.lastMonthlyFreezeAwarded == month)
        co_return data;
    if (data.streakFreezes < kMaxFreezes)
        data.streakFreezes += 1;
    // The month is marked even when the freezes were full, so a freeze spent later in the month is
    // not replaced by this award until the next one.
    data.lastMonthlyFreezeAwarded = month;
    _saveStreakData(data);
    co_return data;
}

QCoro::Task<> StatsService::consumePendingFreezeToast()
{
    StreakData data = _readStreak();
    if (!data.pendingFreezeToast)
        co_return;
    data.pendingFreezeToast = false;
    _saveStreakData(data);
}

// ---- milestones

QCoro::Task<QStringList> StatsService::checkNewMilestones(bool hadPerfectScore)
{
    const QStringList seenList = _readSeenList();
    const QSet<QString> seen(seenList.begin(), seenList.end());
    const LifetimeStats lifetime = LifetimeStats::fromText(m_preferences->getString(key(kLifetimeKey)), _zone());
    const StreakData streak = _readStreak();
    // One condition per entry of milestoneDefs, in the same order; the loop below indexes both
    // with the same i.
    const bool reached[] = {
        lifetime.totalQuizzes >= 1,
        hadPerfectScore,
        lifetime.totalAnswered >= 100,
        lifetime.totalAnswered >= 500,
        lifetime.totalAnswered >= 1000,
        streak.currentStreak >= 7,
        streak.currentStreak >= 30,
    };
    QStringList found;
    const QList<MilestoneDef> &defs = milestoneDefs();
    for (qsizetype i = 0; i < defs.size(); ++i) {
        // Finding a milestone does not mark it seen. Until markMilestonesSeen is called with its
        // id, a later check returns it again as long as its condition holds.
        if (reached[i] && !seen.contains(defs[i].id))
            found.append(defs[i].id);
    }
    co_return found;
}

QCoro::Task<> StatsService::markMilestonesSeen(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    QStringList seen = _readSeenList();
    const qsizetype before = seen.size();
    for (const QString &id : ids) {
        if (!seen.contains(id))
            seen.append(id);
    }
    // The list can only have grown, so an equal length means every id was already known and no
    // write is needed.
    if (seen.size() == before)
        co_return;
    m_preferences->setStringList(key(kMilestonesKey), seen);
    _notifyWhenStored();
}

// ---- daily challenge and survival

QCoro::Task<DailyChallengeData> StatsService::completeDailyChallenge(std::optional<QString> challengeDate, bool correct)
{
    DailyChallengeData data = DailyChallengeData::fromText(m_preferences->getString(key(kDailyKey)));
    // The challenge day changes at midnight UTC, unlike the play streak, which follows local days.
    const QDateTime nowUtc = m_clock->nowUtc().toUTC();
    const QString today = isoDateText(nowUtc.date());
    // A challenge from another day changes nothing, for example one opened before midnight UTC and
    // answered after it. Without a date it is taken as today's.
    if (challengeDate && *challengeDate != today)
        co_return data;
    // A second completion on the same day changes nothing, so neither the totals nor the streak
    // can be counted twice.
    if (data.completedToday(nowUtc))
        co_return data;
    // UTC has no clock changes, so going back 24 hours always lands on the previous date.
    const QString yesterday = isoDateText(nowUtc.addSecs(-24 * 60 * 60).date());
    // A streak of 4 last completed yesterday becomes 5; after any longer break, or on the first
    // completion, it is 1.
    data.streak = data.lastCompletedDate == yesterday ? data.streak + 1 : 1;
    data.lastCompletedDate = today;
    data.allTimeCompletions += 1;
    // A wrong answer still counts as a completion and keeps the challenge streak; only this total
    // depends on being right.
    if (correct)
        data.allTimeCorrect += 1;
    _writeJson(kDailyKey, data.toJson());
    // The daily challenge also counts as a play for the day streak, which stays the same if the
    // player has already played today.
    co_await recordPlay();
    co_return data;
}

QCoro::Task<bool> StatsService::recordSurvivalRun(qint64 length)
{
    const qint64 best = m_preferences->getInt(key(kSurvivalKey)).value_or(0);
    // Only a strictly longer run is a record: with a best of 12, another 12 returns false and 13
    // is stored. A missing best counts as 0.
    if (length <= 0 || length <= best)
        co_return false;
    m_preferences->setInt(key(kSurvivalKey), length);
    _notifyWhenStored();
    co_return true;
}
