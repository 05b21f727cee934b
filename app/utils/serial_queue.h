#pragma once

#include "utils/completion.h"

#include <functional>
#include <optional>

// Steps that must not overlap run one after another in the order they were
// queued. A failed step reports to its own caller and does not block the next.
class SerialQueue {
public:
    template<typename T>
    QCoro::Task<T> enqueue(std::function<QCoro::Task<T>()> step)
    {
        std::optional<Completion<void>> previous = m_tail;
        Completion<void> mine;
        m_tail = mine;
        if (previous) {
            try {
                co_await previous->wait();
            } catch (...) {
            }
        }
        try {
            if constexpr (std::is_void_v<T>) {
                co_await step();
                mine.setValue();
            } else {
                T result = co_await step();
                mine.setValue();
                co_return result;
            }
        } catch (...) {
            mine.setValue();
            throw;
        }
    }

    bool isIdle() const { return !m_tail || m_tail->isDone(); }

private:
    std::optional<Completion<void>> m_tail;
};
