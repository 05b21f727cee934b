#pragma once

#include "utils/completion.h"

#include <functional>

// One operation of a kind at a time: while one runs, later callers await it
// and get its result or its error instead of starting another.
template<typename T>
class JoinableOperation {
public:
    JoinableOperation() : m_slot(std::make_shared<std::optional<Completion<T>>>()) {}

    bool isRunning() const { return m_slot->has_value(); }

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start)
    {
        if (!m_slot->has_value()) {
            Completion<T> completion;
            m_slot->emplace(completion);
            // Driven detached, so the work outlives a caller that goes away.
            drive(start(), completion, m_slot);
        }
        const Completion<T> running = **m_slot;
        if constexpr (std::is_void_v<T>)
            co_await running.wait();
        else
            co_return co_await running.wait();
    }

private:
    using Slot = std::shared_ptr<std::optional<Completion<T>>>;

    static QCoro::Task<> drive(QCoro::Task<T> work, Completion<T> completion, Slot slot)
    {
        Completion<T> inner;
        co_await completeFrom<T>(std::move(work), inner);
        slot->reset(); // the next caller starts afresh
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner.wait();
                completion.setValue();
            } else {
                completion.setValue(co_await inner.wait());
            }
        } catch (...) {
            completion.setError(std::current_exception());
        }
    }

    Slot m_slot;
};
