/*
 * Fixes the limits of a timed run and answers what the base class asks of a mode: how long to
 * pause, whether the run is over, what to do when an answer counts. Score and countdown have
 * separate change signals, so the frequent ticks don't refresh the score bindings. The end of the
 * run is announced through the base's phaseChanged.
 */
#pragma once

#include "screens/quick/quick_run_state.h"

#include <QTimer>

// A 30-second run of two-option questions, then its results.
class QuickfireState : public QuickRunState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool finished READ finished NOTIFY phaseChanged)
    Q_PROPERTY(int score READ score NOTIFY scoreChanged)
    Q_PROPERTY(int answered READ answered NOTIFY scoreChanged)
    Q_PROPERTY(QString accuracyText READ accuracyText NOTIFY scoreChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY timeChanged)
    Q_PROPERTY(bool countdownWarning READ countdownWarning NOTIFY timeChanged)
public:
    static constexpr int kRunLength = 30;
    static constexpr std::chrono::milliseconds kRunTime{30000};
    // The run ends on the first tick at or past the limit, so it can overrun by about this much.
    static constexpr std::chrono::milliseconds kTick{100};
    // The countdown goes on during this pause: 10 answers use up 2 of the 30 seconds.
    static constexpr std::chrono::milliseconds kPause{200};

    explicit QuickfireState(QObject *parent = nullptr);
    ~QuickfireState() override;

    bool finished() const { return m_finished; }
    int score() const { return m_score; }
    int answered() const { return m_answered; }
    // Both counters are 0 until the first answer of a run.
    QString accuracyText() const { return QuickRun::accuracyText(m_score, m_answered); }
    std::chrono::milliseconds timeLeft() const { return m_timeLeft; }
    QString countdownText() const { return QuickRun::countdownText(m_timeLeft); }
    bool countdownWarning() const { return QuickRun::countdownWarning(m_timeLeft); }
    bool timerActive() const { return m_timer.isActive(); }

    Q_INVOKABLE void playAgain();
    void leave() override;

signals:
    // `score`, `answered` and `accuracyText`.
    void scoreChanged();
    void timeChanged();

protected:
    QString quizType() const override { return QStringLiteral("quickfire"); }
    int runLength() const override { return kRunLength; }
    bool over() const override { return m_finished; }
    std::chrono::milliseconds pauseAfter(bool) const override { return kPause; }
    void runStarted() override;
    void counted(bool right) override;
    void pauseEnded(bool right) override;

private:
    friend class QuickRunProbe;
    void _tick();
    void _finishRound();
    QTimer m_timer;
    int m_score = 0;
    int m_answered = 0;
    bool m_finished = false;
    // Starts full, so the countdown has its whole time before the first tick.
    std::chrono::milliseconds m_timeLeft = kRunTime;
};
