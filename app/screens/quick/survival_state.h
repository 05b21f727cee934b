/*
 * Describes the mode without a time limit: the run length grows with right answers, and m_ended
 * closes the run. The best has two fields, one filled during loading and one on show, joined when
 * the run starts. The results read their state from the question list and index kept by the base
 * class.
 */
#pragma once

#include "screens/quick/quick_run_state.h"

// A run of two-option questions that ends at the first wrong answer; the best
// run is kept by the statistics.
class SurvivalState : public QuickRunState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool empty READ empty NOTIFY phaseChanged)
    Q_PROPERTY(bool ended READ ended NOTIFY phaseChanged)
    Q_PROPERTY(int run READ run NOTIFY runChanged)
    Q_PROPERTY(int best READ best NOTIFY phaseChanged)
    Q_PROPERTY(bool newBest READ newBest NOTIFY phaseChanged)
    Q_PROPERTY(bool clearedPool READ clearedPool NOTIFY phaseChanged)
public:
    static constexpr int kRunLength = 200;
    static constexpr std::chrono::milliseconds kRightPause{200};
    static constexpr std::chrono::milliseconds kWrongPause{550};

    using QuickRunState::QuickRunState;

    // Loading is ruled out first, because the list may be empty simply for not having arrived yet.
    bool empty() const { return !loading() && questions().isEmpty(); }
    bool ended() const { return m_ended; }
    int run() const { return m_runLength; }
    int best() const { return int(m_best); }
    bool newBest() const { return m_newBest; }
    // Tells a run through all questions from one ended by a mistake: with 200 questions, index 200
    // is cleared, while a miss at index 57 stays at 57.
    bool clearedPool() const { return !questions().isEmpty() && index() >= questions().size(); }

    Q_INVOKABLE void restart();

signals:
    // The length of the run so far.
    void runChanged();

protected:
    QString quizType() const override { return QStringLiteral("survival"); }
    int runLength() const override { return kRunLength; }
    bool over() const override { return m_ended; }
    // A miss stays on screen longer, 550 ms against 200, before the run ends.
    std::chrono::milliseconds pauseAfter(bool right) const override { return right ? kRightPause : kWrongPause; }
    QCoro::Task<> loadExtras(const PlayData &data) override;
    // Takes over the value that loadExtras stored, so the best on show changes with the start of
    // the run.
    void runStarted() override { m_best = m_loadedBest; }
    void counted(bool right) override;
    void pauseEnded(bool right) override;

private:
    QCoro::Task<> _endRun();
    void _endRunGuarded();

    int m_runLength = 0;
    qint64 m_best = 0;
    qint64 m_loadedBest = 0;
    bool m_newBest = false;
    bool m_ended = false;
};
