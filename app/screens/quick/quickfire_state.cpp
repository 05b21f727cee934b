#include "screens/quick/quickfire_state.h"

#include "utils/guarded_start.h"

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
    const qint64 seconds = (nowMs() - startedAt()) / 1000;
    if (journey())
        journey()->complete();
    m_finished = true;
    emit phaseChanged();
    if (const auto analytics = analyticsService()) {
        const int score = m_score;
        const int answered = m_answered;
        startGuarded("quickfire complete event", [analytics, seconds, score, answered]() -> QCoro::Task<> {
            QCoro::Task<> sending = analytics->logQuizComplete(
                QStringLiteral("all"), seconds, score, answered, false, QStringLiteral("quickfire"));
            co_await std::move(sending);
        });
    }
}

void QuickfireState::leave()
{
    m_timer.stop();
    QuickRunState::leave();
}
