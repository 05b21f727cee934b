#pragma once

#include "models/progress/score_record.h"
#include "models/quiz/question.h"
#include "services/content/content_sync_service.h"
#include "services/content/question_service.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class RandomSource;
class ScoreService;
class StatsService;

// What the home screen and the quick modes read and write, as calls: the app
// wires them to its services, tests to their own (failing) fakes.
struct PlayData {
    std::function<QCoro::Task<QList<ScoreRecord>>()> getScores;
    std::function<QCoro::Task<CategoryCounts>()> getCategoryCounts;
    std::function<QCoro::Task<QList<QuestionPtr>>()> loadQuestions;
    // Today's challenge id, and the question the content sync holds for it.
    std::function<QCoro::Task<std::optional<qint64>>()> fetchDailyChallenge;
    std::function<QuestionPtr()> dailyQuestion;
    std::function<QCoro::Task<bool>()> syncIfNewer;
    std::function<QCoro::Task<QList<qint64>>(int)> getWeakSpotIds;
    std::function<QCoro::Task<qint64>()> getBestSurvivalRun;
    std::function<QCoro::Task<bool>(qint64)> recordSurvivalRun;
    // How many questions the synced bundle brought this week; none when unknown.
    std::function<QCoro::Task<std::optional<RecentContentInfo>>()> recentContentInfo;
    // "Now" for the rows' ages, the refresh's minimum time and the quick
    // modes' timers; the quick modes shuffle their runs with the random source.
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;

    static PlayData fromServices(std::shared_ptr<QuestionService> questions, std::shared_ptr<ScoreService> scores,
        std::shared_ptr<StatsService> stats, std::shared_ptr<ContentSyncService> contentSync,
        std::shared_ptr<Clock> clock);
};

// How QML hands PlayData to the home screen and the quick modes.
class PlayDataLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    explicit PlayDataLink(PlayData data, QObject *parent = nullptr) : QObject(parent), m_data(std::move(data)) {}
    const PlayData &data() const { return m_data; }

private:
    PlayData m_data;
};
