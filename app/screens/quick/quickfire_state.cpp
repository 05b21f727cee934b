/*
 * Scores a run against the clock: a repeating timer works out the time left, while answers taken
 * by the base class raise the counters. The run ends either in _tick, when the time is used up, or
 * in pauseEnded, when no question is left. Both lead to _finishRound, where m_finished lets the
 * first one through and drops the other.
 */
#include "screens/quick/quickfire_state.h"

#include "screens/quiz/round_finisher.h"

QuickfireState::QuickfireState(QObject *parent) : QuickRunState(parent)
{
    m_timer.setInterval(kTick);
    connect(&m_timer, &QTimer::timeout, this, &QuickfireState::_tick);
}

QuickfireState::~QuickfireState()
{
    m_timer.stop();
}

void QuickfireState::playAgain()
{
    m_timer.stop();
    m_score = 0;
    m_answered = 0;
    m_finished = false;
    m_timeLeft = kRunTime;
    resetRun(true);
    emit scoreChanged();
    emit timeChanged();
    start();
}

void QuickfireState::runStarted()
{
    m_timeLeft = kRunTime;
    emit timeChanged();
    m_timer.start();
}

void QuickfireState::_tick()
{
    if (m_finished || loading())
        return;
    // Worked out from the clock rather than by counting ticks, so late ticks add no drift: 12,300
    // ms after the start it gives 17,700 ms.
    const std::chrono::milliseconds left = kRunTime - std::chrono::milliseconds(nowMs() - startedAt());
    if (left.count() > 0) {
        m_timeLeft = left;
        emit timeChanged();
        return;
    }
    m_timer.stop();
    m_timeLeft = std::chrono::milliseconds(0);
    emit timeChanged();
    _finishRound();
}

void QuickfireState::counted(bool right)
{
    if (right)
        ++m_score;
    ++m_answered;
    emit scoreChanged();
}

void QuickfireState::pauseEnded(bool)
{
    if (advance()) {
        m_timer.stop();
        _finishRound();
    }
}

void QuickfireState::_finishRound()
{
    if (m_finished)
        return;
    // Whole seconds, rounded down: 29,950 ms counts as 29.
    const qint64 seconds = (nowMs() - startedAt()) / 1000;
    if (journey())
        journey()->complete();
    m_finished = true;
    emit phaseChanged();
    RoundFinisher::reportCompletion(analyticsService(),
                                    {.category = QStringLiteral("all"),
                                     .seconds = seconds,
                                     .score = m_score,
                                     .total = m_answered,
                                     .quizType = QStringLiteral("quickfire")},
                                    "quickfire complete event");
}

void QuickfireState::leave()
{
    // Stopped first, so the countdown can't finish and report the run after the page is gone.
    m_timer.stop();
    QuickRunState::leave();
}
