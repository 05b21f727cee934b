#pragma once

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Spins the event loop until `done` holds or `timeoutMs` passes; true when done.
// The bound is generous: a sanitizer build on a busy machine runs several
// times slower, and a condition that holds returns at once anyway.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done())
            return true;
        // Sleeps until the next event (2 ms at most) rather than keep a core
        // busy that the program under test needs, then runs everything that
        // event set off before `done` is looked at again.
        QTimer wake;
        wake.setTimerType(Qt::PreciseTimer);
        wake.setSingleShot(true);
        wake.start(2);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Looks at `done` every `intervalMs`, running the event loop in between,
// until it holds or `timeoutMs` passes; true when done. For a condition that
// compares one look with the one before, which needs time between the looks.
inline bool pollUntil(const std::function<bool()> &done, int timeoutMs, int intervalMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(intervalMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
