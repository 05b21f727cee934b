#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <memory>

// Time as the app sees it. Services take a Clock so tests can fix "now" and
// run waits without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime nowUtc() const;
    virtual QDateTime nowLocal() const;
    // Milliseconds on a monotonic scale; only differences mean anything.
    virtual qint64 monotonicMs() const;
    // Resumes after `duration`.
    virtual QCoro::Task<> delay(std::chrono::milliseconds duration);
    // Resumes after `duration`, or, from the event loop, as soon as `context`
    // is destroyed: a wait its owner gave up ends and frees its frame.
    virtual QCoro::Task<> delay(std::chrono::milliseconds duration, const QObject *context);

    // A new clock on the system's time; it holds no state of its own.
    static std::shared_ptr<Clock> system();
};

// A clock that stands still until told to move. `delay` advances it by the
// asked duration and resumes on the next turn of the event loop.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime utcNow = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
                       int localOffsetSeconds = 0);
    QDateTime nowUtc() const override;
    QDateTime nowLocal() const override;
    qint64 monotonicMs() const override;
    QCoro::Task<> delay(std::chrono::milliseconds duration) override;
    QCoro::Task<> delay(std::chrono::milliseconds duration, const QObject *context) override;

    void setNow(const QDateTime &utc);
    void advance(std::chrono::milliseconds by);
    void setLocalOffset(int seconds) { m_offset = seconds; }

private:
    QDateTime m_now;
    qint64 m_monotonic = 1'000'000;
    int m_offset;
};
