#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// QCoro::waitFor with exceptions: QCoro 0.8's waitFor never returns when the
// awaited task throws, so the exception is carried out by hand and rethrown.
namespace await_task_detail {

template<typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

struct VoidOutcome {
    std::exception_ptr error;
};

inline QCoro::Task<VoidOutcome> captureVoid(QCoro::Task<> task)
{
    VoidOutcome outcome;
    try {
        co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

} // namespace await_task_detail

template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        const auto outcome = QCoro::waitFor(await_task_detail::captureVoid(std::move(task)));
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } else {
        auto outcome = QCoro::waitFor(await_task_detail::capture<T>(std::move(task)));
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        return std::move(*outcome.value);
    }
}
