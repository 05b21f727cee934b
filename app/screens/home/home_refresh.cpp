/*
 * Runs a refresh as one guarded task: `start` raises the flag, `_run` does the steps next to a
 * minimum timer, and the task then lowers the flag and reports the result. The task holds the
 * object by QPointer, so it stops quietly if the object is gone.
 */
#include "screens/home/home_refresh.h"

#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QPointer>

#include <exception>

HomeRefresh::HomeRefresh(std::shared_ptr<Clock> clock, Steps steps, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_steps(std::move(steps))
{
}

void HomeRefresh::start()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    emit refreshingChanged();
    QPointer<HomeRefresh> self(this);
    startGuarded("home refresh", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        bool ok = true;
        try {
            QCoro::Task<> awaited = self->_run();
            co_await std::move(awaited);
        } catch (const std::exception &error) {
            qCDebug(lcUi) << "home refresh failed:" << error.what();
            ok = false;
        }
        // The indicator ends whatever happened.
        if (!self)
            co_return;
        // The flag falls before either signal, so a slot on `finished` already reads
        // `refreshing()` as false.
        self->m_refreshing = false;
        emit self->refreshingChanged();
        emit self->finished(ok);
    });
}

QCoro::Task<> HomeRefresh::_run()
{
    // Both run at once; the refresh ends when both have. The clock is held
    // here: the minimum's timer lives on it.
    const std::shared_ptr<Clock> clock = m_clock;
    QCoro::Task<> minimum = clock->delay(kMinimum, this);
    std::exception_ptr failure;
    try {
        QCoro::Task<> steps = m_steps();
        co_await std::move(steps);
    } catch (...) {
        // `co_await` is not allowed inside a catch handler, so the failure is stored here and
        // rethrown after the wait. Steps that fail at 200 ms still end the refresh at 900 ms.
        failure = std::current_exception();
    }
    co_await std::move(minimum);
    if (failure)
        std::rethrow_exception(failure);
}
