#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <utility>

// Wraps the re-read, comparison and write of the forum's device data: the
// one place a lock across app windows would be taken. This platform takes
// none; the comparison before each write finds what another window wrote.
template<typename T>
QCoro::Task<T> withForumCustodyLock(std::function<QCoro::Task<T>()> action)
{
    return action();
}
