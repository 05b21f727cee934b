#include "utils/clock.h"

#include "utils/completion.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <algorithm>

QDateTime Clock::nowUtc() const
{
    return QDateTime::currentDateTimeUtc();
}

QDateTime Clock::nowLocal() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::monotonicMs() const
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

QCoro::Task<> Clock::delay(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<> Clock::delay(std::chrono::milliseconds duration, const QObject *context)
{
    Completion<void> ended;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [ended]() mutable { ended.setValue(); });
    if (context)
        QObject::connect(context, &QObject::destroyed, &timer, [ended]() mutable { ended.setValue(); });
    timer.start(duration);
    co_await ended.wait();
}

std::shared_ptr<Clock> Clock::system()
{
    return std::make_shared<Clock>();
}

FakeClock::FakeClock(QDateTime utcNow, int localOffsetSeconds)
    : m_now(utcNow.toUTC()), m_offset(localOffsetSeconds)
{
}

QDateTime FakeClock::nowUtc() const
{
    return m_now;
}

QDateTime FakeClock::nowLocal() const
{
    return m_now.toOffsetFromUtc(m_offset);
}

qint64 FakeClock::monotonicMs() const
{
    return m_monotonic;
}

QCoro::Task<> FakeClock::delay(std::chrono::milliseconds duration)
{
    advance(duration);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

QCoro::Task<> FakeClock::delay(std::chrono::milliseconds duration, const QObject *)
{
    // Over on the next turn of the event loop anyway.
    return delay(duration);
}

void FakeClock::setNow(const QDateTime &utc)
{
    m_monotonic += std::max<qint64>(0, utc.toMSecsSinceEpoch() - m_now.toMSecsSinceEpoch());
    m_now = utc.toUTC();
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    m_now = m_now.addMSecs(by.count());
    m_monotonic += by.count();
}
