/*
 * Counts right answers until a wrong one or the end of the questions, then has the result recorded
 * and reported. The best value is read while the run loads and updated when the recording says it
 * was beaten. Both steps suspend, so what follows checks that the object still exists, and after
 * the recording also that the same run is on.
 */
#include "screens/quick/survival_state.h"

#include "screens/quiz/round_finisher.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

QCoro::Task<> SurvivalState::loadExtras(const PlayData &data)
{
    if (!data.getBestSurvivalRun)
        co_return;
    QPointer<SurvivalState> self(this);
    qint64 best = 0;
    try {
        QCoro::Task<qint64> reading = data.getBestSurvivalRun();
        best = co_await std::move(reading);
    } catch (const std::exception &error) {
        qCDebug(lcQuiz) << "best survival run unavailable:" << error.what();
    }
    // The object may have been destroyed during the wait, so the member is written only behind
    // this check. After a failed read the best is 0.
    if (self)
        m_loadedBest = best;
}

void SurvivalState::counted(bool right)
{
    if (!right)
        return;
    ++m_runLength;
    emit runChanged();
}

void SurvivalState::pauseEnded(bool right)
{
    // A wrong answer skips advance(), so the index stays on the missed question and clearedPool()
    // remains false.
    if (!right || advance())
        _endRunGuarded();
}

void SurvivalState::_endRunGuarded()
{
    QPointer<SurvivalState> self(this);
    startGuarded("survival end", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> ending = self->_endRun();
        co_await std::move(ending);
    });
}

QCoro::Task<> SurvivalState::_endRun()
{
    if (m_ended)
        co_return;
    QPointer<SurvivalState> self(this);
    const int run = runNumber();
    const qint64 seconds = (nowMs() - startedAt()) / 1000;
    if (journey())
        journey()->complete();
    // Set before the first suspension, so a second call for this run returns at the top.
    m_ended = true;
    emit phaseChanged();
    unlock();
    // Copied because a restart during the recording sets the member back to 0.
    const int runLength = m_runLength;
    // The completion is sent even when the page is left meanwhile.
    const AnalyticsServicePtr analytics = analyticsService();
    const std::optional<PlayData> &data = playData();
    bool isNewBest = false;
    if (data && data->recordSurvivalRun) {
        // A copy of the callable, since `data` refers into an object that may be gone before the
        // recording ends.
        const auto record = data->recordSurvivalRun;
        try {
            QCoro::Task<bool> recording = record(runLength);
            isNewBest = co_await std::move(recording);
        } catch (const std::exception &error) {
            qCDebug(lcQuiz) << "survival run not recorded:" << error.what();
        }
    }
    // After a restart the run number differs, and the old result must not mark the new run as a
    // best.
    if (self && run == runNumber() && isNewBest) {
        m_newBest = true;
        m_best = runLength;
        emit phaseChanged();
    }
    RoundFinisher::reportCompletion(analytics,
                                    {.category = QStringLiteral("all"),
                                     .seconds = seconds,
                                     .score = runLength,
                                     .total = runLength,
                                     .quizType = QStringLiteral("survival")},
                                    "survival complete event");
}

void SurvivalState::restart()
{
    newJourney();
    bumpRun();
    m_runLength = 0;
    m_ended = false;
    m_newBest = false;
    resetRun(false);
    emit runChanged();
    reshuffle();
}
