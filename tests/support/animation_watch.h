#pragma once

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>
#include <QVariantAnimation>

#include <functional>

// Whether any animation of this thread is on its way. Qt keeps that to
// itself, so this drives the thread's animations as Qt's own driver does
// (a tick every 16 ms) and reads whether Qt has it running: Qt starts it
// while an animation runs and stops it once none does.
class AnimationWatch final : public QAnimationDriver {
public:
    // True when no animation runs. False as well when the watch could not
    // take over (another driver is in place): the caller then cannot tell.
    static bool idle()
    {
        AnimationWatch *watch = instance();
        return watch && !watch->isRunning();
    }

protected:
    void start() override
    {
        QAnimationDriver::start();
        m_tick.start(16, Qt::PreciseTimer, this);
    }
    void stop() override
    {
        m_tick.stop();
        QAnimationDriver::stop();
    }
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == m_tick.timerId())
            advance();
        else
            QAnimationDriver::timerEvent(event);
    }

private:
    // Installed once, on first use, and kept for the life of the process;
    // null when Qt already had a driver of another kind (or, while the
    // first use probes, to a use from within it).
    static AnimationWatch *instance()
    {
        static AnimationWatch *const driver = [] {
            auto *made = new AnimationWatch;
            made->install();
            return made;
        }();
        static int ours = -1;
        if (ours < 0) {
            ours = 0;
            // Only an installed driver is started: run a probe animation and see.
            QVariantAnimation probe;
            probe.setDuration(60000);
            probe.setStartValue(0.0);
            probe.setEndValue(1.0);
            probe.start();
            QElapsedTimer waited;
            waited.start();
            while (!driver->isRunning() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ours = driver->isRunning() ? 1 : 0;
            probe.stop();
        }
        return ours == 1 ? driver : nullptr;
    }

    QBasicTimer m_tick;
};

// Looks at `done` until it holds or `timeoutMs` passes, as pollUntil does,
// for a look that compares a picture with the one before; between two looks
// the event loop runs once while no animation is on its way, and for
// `intervalMs` while one is, so that it moves on between the looks.
inline bool lookUntil(const std::function<bool()> &done, int timeoutMs, int intervalMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        if (AnimationWatch::idle())
            continue;
        QEventLoop loop;
        QTimer::singleShot(intervalMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
