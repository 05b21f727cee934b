#include "quit_signals.h"

#include <QLoggingCategory>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <utility>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace {

int quitPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int signal)
{
    // Only what is safe inside a signal handler: one write, errno kept.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a signal for the loop to act on.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool CatchQuitSignals()
{
    if (quitPipe[0] < 0 && ::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        quitPipe[0] = quitPipe[1] = -1;
        return false;
    }
    struct sigaction action{};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

QuitSignalWatcher::QuitSignalWatcher(std::function<void()> quit) : m_quit(std::move(quit))
{
    if (quitPipe[0] < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char bytes[16];
        ssize_t count = 0;
        int signal = 0;
        while ((count = ::read(quitPipe[0], bytes, sizeof bytes)) > 0)
            signal = bytes[count - 1];
        if (!m_quit)
            return; // already ending
        qCDebug(lcHost).noquote() << "quitting on signal" << signal;
        const std::function<void()> quit = std::exchange(m_quit, nullptr);
        quit();
    });
}

QuitSignalWatcher::~QuitSignalWatcher() = default;
