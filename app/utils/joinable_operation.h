#pragma once

#include "utils/completion.h"

#include <functional>
#include <memory>
#include <optional>

// One operation of a kind at a time: while one runs, later callers await it
// and get its result or its error instead of starting another.
template<typename T>
class JoinableOperation {
public:
    JoinableOperation() : m_slot(std::make_shared<std::optional<Completion<T>>>()) {}

    bool isRunning() const { return m_slot->has_value(); }

    // The running operation's outcome, to await without starting one; none
    // while nothing runs.
    std::optional<Completion<T>> running() const { return *m_slot; }

    // Lets the running operation go: it runs on to its end, but later callers
    // start afresh and its end no longer clears what they started.
    void forget() { m_slot = std::make_shared<std::optional<Completion<T>>>(); }

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start)
    {
        std::optional<Completion<T>> current = *m_slot;
        if (!current) {
            current.emplace();
            m_slot->emplace(*current);
            // Driven detached, so the work outlives a caller that goes away.
            // It may also end (and clear the slot) before this call goes on.
            drive(start(), *current, m_slot);
        }
        const Completion<T> awaited = *current;
        if constexpr (std::is_void_v<T>)
            co_await awaited.wait();
        else
            co_return co_await awaited.wait();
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
