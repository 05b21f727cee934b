#pragma once

#include "utils/app_error.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

class CompletionSignal : public QObject {
    Q_OBJECT
signals:
    void completed();
};

// What a waiter learns when every holder of an unfinished Completion let go
// of it: nobody can finish it any more.
class BrokenCompletion : public AppError {
public:
    BrokenCompletion() : AppError("The operation was abandoned.") {}
};

// A one-shot result that any number of coroutines can await. Copies share one
// state, held by the producer and whoever else may finish it. Waiters do not
// keep it alive: when the last copy goes unfinished, they resume with
// BrokenCompletion, so work that waited on it ends and frees its frames.
template<typename T>
class Completion {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Completion() : m_core(std::make_shared<Core>()) {}

    bool isDone() const { return m_core->outcome->done; }

    void setValue(Value value = Value{})
    {
        Outcome &outcome = *m_core->outcome;
        if (outcome.done)
            return;
        outcome.value.emplace(std::move(value));
        finish(m_core->outcome);
    }

    void setError(std::exception_ptr error)
    {
        Outcome &outcome = *m_core->outcome;
        if (outcome.done)
            return;
        outcome.error = std::move(error);
        finish(m_core->outcome);
    }

    // Runs `callback` once done (at once when it already is), unless
    // `context` went first.
    template<typename F>
    void whenDone(const QObject *context, F callback) const
    {
        const std::shared_ptr<Outcome> &outcome = m_core->outcome;
        if (outcome->done) {
            callback();
            return;
        }
        QObject::connect(&outcome->signal, &CompletionSignal::completed, context, std::move(callback),
                         Qt::SingleShotConnection);
    }

    // Only once done: the value, or the error rethrown.
    T get() const
    {
        const Outcome &outcome = *m_core->outcome;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        if constexpr (!std::is_void_v<T>)
            return *outcome.value;
    }

    // Resolves with the value or rethrows the error.
    QCoro::Task<T> wait() const
    {
        // Only the outcome: a waiter must not keep the completion alive.
        std::shared_ptr<Outcome> outcome = m_core->outcome;
        if (!outcome->done)
            co_await qCoro(&outcome->signal, &CompletionSignal::completed);
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        if constexpr (!std::is_void_v<T>)
            co_return T(*outcome->value); // a copy: QCoro 0.8 moves from an lvalue given to co_return
    }

private:
    struct Outcome {
        // Waiters resume from the event loop, as from any awaited signal.
        CompletionSignal signal;
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
    };

    struct Core {
        std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
        Core() = default;
        Core(const Core &) = delete;
        Core &operator=(const Core &) = delete;
        ~Core()
        {
            if (outcome->done)
                return;
            outcome->error = std::make_exception_ptr(BrokenCompletion());
            finish(outcome);
        }
    };

    static void finish(const std::shared_ptr<Outcome> &outcome)
    {
        outcome->done = true;
        emit outcome->signal.completed();
    }

    std::shared_ptr<Core> m_core;
};

// Runs `task` to its end and records its outcome in `completion`.
template<typename T>
QCoro::Task<> completeFrom(QCoro::Task<T> task, Completion<T> completion)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            completion.setValue();
        } else {
            completion.setValue(co_await std::move(task));
        }
    } catch (...) {
        completion.setError(std::current_exception());
    }
}
