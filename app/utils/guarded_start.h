#pragma once

#include <QCoro/QCoroTask>

#include <functional>

// Starts `work` and does not wait for it. A failure, thrown at once or later,
// prints one debug line naming `what` and goes no further.
void startGuarded(const char *what, std::function<QCoro::Task<>()> work);

// Awaits `work`; a failure prints one debug line naming `what`. Completes
// normally either way, with true when the work succeeded.
QCoro::Task<bool> guarded(const char *what, std::function<QCoro::Task<>()> work);

// Runs `step` now; a failure prints one debug line naming `what`. True when
// the step succeeded.
bool runGuarded(const char *what, const std::function<void()> &step);
