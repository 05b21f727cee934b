/*
 * Hands out a `PlayData` whose functions answer from plain fields, so a test can steer the data
 * without real services. The fields are read when a function is called, not when `data()` runs, so
 * a test may change them in between. The functions hold a pointer to the fakes, which must
 * therefore outlive the result and not be moved.
 */
#pragma once

#include "links/play_data.h"
#include "support/question_fixtures.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

// Play data over values a test sets; every call is noted, and all fail
// together while `failing` is set.
struct PlayDataFakes {
    QList<ScoreRecord> scores;
    CategoryCounts counts;
    std::optional<qint64> dailyId;
    QuestionPtr served;
    QList<QuestionPtr> bank;
    QList<qint64> weakIds;
    bool failing = false;
    QStringList calls;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

    PlayData data()
    {
        PlayData d;
        d.clock = clock;
        // The call is noted before the failure check, so failed calls are listed too. A throw
        // inside a coroutine is kept in its task and surfaces where the task is awaited.
        d.getScores = [this]() -> QCoro::Task<QList<ScoreRecord>> {
            calls << QStringLiteral("scores");
            if (failing)
                throw std::runtime_error("scores unreadable");
            QList<ScoreRecord> copy = scores;
            co_return copy;
        };
        d.getCategoryCounts = [this]() -> QCoro::Task<CategoryCounts> {
            calls << QStringLiteral("counts");
            if (failing)
                throw std::runtime_error("bank unreadable");
            CategoryCounts copy = counts;
            co_return copy;
        };
        d.loadQuestions = [this]() -> QCoro::Task<QList<QuestionPtr>> {
            calls << QStringLiteral("bank");
            if (failing)
                throw std::runtime_error("bank unreadable");
            QList<QuestionPtr> copy = bank;
            co_return copy;
        };
        // An empty `dailyId` is a successful answer without a challenge, distinct from the
        // failure.
        d.fetchDailyChallenge = [this]() -> QCoro::Task<std::optional<qint64>> {
            calls << QStringLiteral("daily");
            if (failing)
                throw std::runtime_error("offline");
            co_return dailyId;
        };
        // A plain call, not a task: it is not noted in `calls` and ignores `failing`.
        d.dailyQuestion = [this]() { return served; };
        // Noted, but answers false even while `failing` is set.
        d.syncIfNewer = [this]() -> QCoro::Task<bool> {
            calls << QStringLiteral("sync");
            co_return false;
        };
        // The limit only goes into the note, as "weak 10" for 10; the list is not shortened to it.
        d.getWeakSpotIds = [this](int limit) -> QCoro::Task<QList<qint64>> {
            calls << QStringLiteral("weak %1").arg(limit);
            if (failing)
                throw std::runtime_error("stats unreadable");
            QList<qint64> copy = weakIds;
            co_return copy;
        };
        return d;
    }
};

// 3 gives 1, 2, 3; zero or less gives an empty list.
inline QList<qint64> idsUpTo(int n)
{
    QList<qint64> ids;
    for (int i = 1; i <= n; ++i)
        ids << i;
    return ids;
}
