#include "utils/guarded_start.h"

#include "utils/log.h"

#include <exception>

namespace {

void reportFailure(const char *what)
{
    try {
        throw;
    } catch (const std::exception &error) {
        qCDebug(lcShell).noquote() << what << "failed:" << error.what();
    } catch (...) {
        qCDebug(lcShell).noquote() << what << "failed";
    }
}

} // namespace

QCoro::Task<bool> guarded(const char *what, std::function<QCoro::Task<>()> work)
{
    try {
        co_await work();
        co_return true;
    } catch (...) {
        reportFailure(what);
    }
    co_return false;
}

void startGuarded(const char *what, std::function<QCoro::Task<>()> work)
{
    // A dropped task runs on to its end.
    guarded(what, std::move(work));
}

bool runGuarded(const char *what, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (...) {
        reportFailure(what);
        return false;
    }
}
