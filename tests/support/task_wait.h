#pragma once

#include "utils/completion.h"
#include "support/test_util.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <stdexcept>

// Thrown by waitForTask when the task has not ended within its bound.
class TaskWaitTimeout : public std::runtime_error {
public:
    TaskWaitTimeout() : std::runtime_error("waitForTask: the task did not finish in time") {}
};

// Runs the event loop until `task` ends and returns its value or rethrows its
// error. Use this rather than QCoro::waitFor, which (in QCoro 0.8) never
// returns when the task throws. A task still running at the bound is left
// to itself: it holds nothing of the caller's.
template<typename T>
T waitForTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    Completion<T> completion;
    completeFrom<T>(std::move(task), completion);
    if (!spinUntil([&completion] { return completion.isDone(); }, timeoutMs))
        throw TaskWaitTimeout();
    return completion.get();
}

// The error `task` ended with, or null when it succeeded.
template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
