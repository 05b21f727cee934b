#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

// SIGTERM (what a desktop session sends at logout) and SIGINT (Ctrl+C) end
// the program as closing its window does: on the event loop, so that what
// runs there (a write of the player's files) finishes first. The handler
// itself only writes a byte to a pipe, which the loop reads.

// Catches both signals from now on; one that comes before a watcher exists
// waits in the pipe. False when they could not be caught.
bool CatchQuitSignals();

// Calls `quit` on the event loop once, at the first caught signal, for as
// long as it lives.
class QuitSignalWatcher {
public:
    explicit QuitSignalWatcher(std::function<void()> quit);
    ~QuitSignalWatcher();
    QuitSignalWatcher(const QuitSignalWatcher &) = delete;
    QuitSignalWatcher &operator=(const QuitSignalWatcher &) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_quit;
};
