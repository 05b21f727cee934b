#pragma once

#include "utils/app_error.h"
#include "utils/completion.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <stdexcept>

class DeadlineExceeded : public AppError {
public:
    DeadlineExceeded() : AppError("The operation did not finish in time.") {}
};

namespace detail {
template<typename T>
QCoro::Task<> forwardUnlessTimedOut(QCoro::Task<T> task, Completion<T> outer, std::shared_ptr<bool> timedOut)
{
    Completion<T> inner;
    co_await completeFrom<T>(std::move(task), inner);
    if (*timedOut)
        co_return;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await inner.wait();
            outer.setValue();
        } else {
            outer.setValue(co_await inner.wait());
        }
    } catch (...) {
        outer.setError(std::current_exception());
    }
}
} // namespace detail

// Awaits `task` for at most `limit`. On time-out `onTimeout` runs first (abort
// the underlying work there), then DeadlineExceeded is thrown; whatever the
// task yields later is dropped.
template<typename T>
QCoro::Task<T> withDeadline(QCoro::Task<T> task, std::chrono::milliseconds limit,
                            std::function<void()> onTimeout = {})
{
    Completion<T> outer;
    auto timedOut = std::make_shared<bool>(false);
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, [outer, timedOut, onTimeout]() mutable {
        if (outer.isDone())
            return;
        *timedOut = true;
        if (onTimeout)
            onTimeout();
        outer.setError(std::make_exception_ptr(DeadlineExceeded()));
    });
    timer->start(limit);
    detail::forwardUnlessTimedOut<T>(std::move(task), outer, timedOut);
    struct StopTimer {
        std::shared_ptr<QTimer> timer;
        ~StopTimer() { timer->stop(); }
    } stop{timer};
    if constexpr (std::is_void_v<T>)
        co_await outer.wait();
    else
        co_return co_await outer.wait();
}
