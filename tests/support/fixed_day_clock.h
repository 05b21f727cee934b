#pragma once

#include "utils/clock.h"

#include <QElapsedTimer>
#include <QPointer>

// Real time that starts at a fixed instant (noon UTC on 15 January 2026 by
// default, local time a fixed offset from it): "today" is a known day no
// test run leaves, while waits, timers and elapsed time stay real, so
// screens that count down or pause behave as they do for a person.
class FixedDayClock : public Clock {
public:
    explicit FixedDayClock(QDateTime startUtc = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
                           int localOffsetSeconds = 0)
        : m_start(startUtc.toUTC()), m_offset(localOffsetSeconds)
    {
        m_elapsed.start();
    }

    QDateTime nowUtc() const override { return m_start.addMSecs(monotonicMs()); }
    QDateTime nowLocal() const override { return nowUtc().toOffsetFromUtc(m_offset); }
    qint64 monotonicMs() const override { return (m_heldAt >= 0 ? m_heldAt : m_elapsed.elapsed()) - m_skipped; }

    // A wait does not end while time stands still: a page pausing on a
    // verdict shows it until release().
    QCoro::Task<> delay(std::chrono::milliseconds duration) override
    {
        co_await Clock::delay(duration);
        while (m_heldAt >= 0)
            co_await Clock::delay(kHeldStep);
    }
    QCoro::Task<> delay(std::chrono::milliseconds duration, const QObject *context) override
    {
        const QPointer<QObject> owner(const_cast<QObject *>(context));
        co_await Clock::delay(duration, context);
        while (m_heldAt >= 0 && (!context || owner))
            co_await Clock::delay(kHeldStep, context);
    }

    // Time stands still until release(): a page that counts down then holds
    // still for its picture, and goes on where it stopped.
    void hold()
    {
        if (m_heldAt < 0)
            m_heldAt = m_elapsed.elapsed();
    }
    void release()
    {
        if (m_heldAt < 0)
            return;
        m_skipped += m_elapsed.elapsed() - m_heldAt;
        m_heldAt = -1;
    }

    // The day the test runs on, in the clock's local time and in UTC.
    QDate today() const { return nowLocal().date(); }
    QString todayUtcText() const { return nowUtc().date().toString(Qt::ISODate); }

private:
    static constexpr std::chrono::milliseconds kHeldStep{10};
    QDateTime m_start;
    int m_offset;
    QElapsedTimer m_elapsed;
    qint64 m_heldAt = -1;
    qint64 m_skipped = 0;
};
