#pragma once

#include "utils/completion.h"
#include "support/test_util.h"

#include <QCoro/QCoroTask>

#include <stdexcept>

// Runs the event loop until `task` ends and returns its value or rethrows its
// error. Use this rather than QCoro::waitFor, which (in QCoro 0.8) never
// returns when the task throws.
template<typename T>
T waitForTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    Completion<T> completion;
    completeFrom<T>(std::move(task), completion);
    if (!spinUntil([&completion] { return completion.isDone(); }, timeoutMs))
        throw std::runtime_error("waitForTask: the task did not finish in time");
    return completion.get();
}
