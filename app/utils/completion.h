#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class CompletionSignal : public QObject {
    Q_OBJECT
signals:
    void completed();
};

// A one-shot result that any number of coroutines can await. Copies share one
// state, so it can be held by the producer and every waiter alike.
template<typename T>
class Completion {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done; }

    void setValue(Value value = Value{})
    {
        if (m_state->done)
            return;
        m_state->value.emplace(std::move(value));
        finish();
    }

    void setError(std::exception_ptr error)
    {
        if (m_state->done)
            return;
        m_state->error = std::move(error);
        finish();
    }

    // Runs `callback` once done (at once when it already is), unless
    // `context` went first.
    template<typename F>
    void whenDone(const QObject *context, F callback) const
    {
        if (m_state->done) {
            callback();
            return;
        }
        QObject::connect(&m_state->signal, &CompletionSignal::completed, context, std::move(callback),
                         Qt::SingleShotConnection);
    }

    // Only once done: the value, or the error rethrown.
    T get() const
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        if constexpr (!std::is_void_v<T>)
            return *m_state->value;
    }

    // Resolves with the value or rethrows the error.
    QCoro::Task<T> wait() const
    {
        auto state = m_state;
        if (!state->done)
            co_await qCoro(&state->signal, &CompletionSignal::completed);
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            co_return T(*state->value); // a copy: QCoro 0.8 moves from an lvalue given to co_return
    }

private:
    struct State {
        CompletionSignal signal;
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
    };

    void finish()
    {
        auto state = m_state; // waiters resumed by the signal may drop their copies
        state->done = true;
        emit state->signal.completed();
    }

    std::shared_ptr<State> m_state;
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
