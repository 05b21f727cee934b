#include "links/play_data.h"

#include "services/content/content_sync_service.h"
#include "services/progress/score_service.h"
#include "services/progress/stats_service.h"

namespace {

// A coroutine lambda's captures die with the lambda object; parameters live in
// the frame. So each call goes through one of these, holding its service.
template<typename Service, typename Result, typename... Args>
QCoro::Task<Result> callHolding(std::shared_ptr<Service> service, QCoro::Task<Result> (Service::*method)(Args...),
    std::decay_t<Args>... args)
{
    QCoro::Task<Result> running = (service.get()->*method)(std::move(args)...);
    co_return co_await std::move(running);
}

} // namespace

PlayData PlayData::fromServices(std::shared_ptr<QuestionService> questions, std::shared_ptr<ScoreService> scores,
    std::shared_ptr<StatsService> stats, std::shared_ptr<ContentSyncService> contentSync, std::shared_ptr<Clock> clock)
{
    PlayData data;
    data.clock = std::move(clock);
    data.getScores = [scores]() { return callHolding(scores, &ScoreService::getScores); };
    data.getCategoryCounts = [questions]() { return callHolding(questions, &QuestionService::getCategoryCounts); };
    data.loadQuestions = [questions]() { return callHolding(questions, &QuestionService::loadQuestions); };
    data.fetchDailyChallenge = [contentSync]() {
        return callHolding(contentSync, &ContentSyncService::fetchDailyChallenge);
    };
    data.dailyQuestion = [contentSync]() { return contentSync->dailyQuestion(); };
    data.syncIfNewer = [contentSync]() { return callHolding(contentSync, &ContentSyncService::syncIfNewer); };
    data.getWeakSpotIds = [stats](int limit) { return callHolding(stats, &StatsService::getWeakSpotIds, limit); };
    data.getBestSurvivalRun = [stats]() { return callHolding(stats, &StatsService::getBestSurvivalRun); };
    data.recordSurvivalRun = [stats](qint64 run) {
        return callHolding(stats, &StatsService::recordSurvivalRun, run);
    };
    data.recentContentInfo = [contentSync]() {
        return callHolding(contentSync, &ContentSyncService::recentContentInfo);
    };
    return data;
}
