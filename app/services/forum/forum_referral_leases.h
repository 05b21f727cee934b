#pragma once

// Where a referral marker of a forum profile would hold a time-limited lease
// to be shown. Nothing in the app grants one, so the map stays empty; what
// is left is the holder's lifecycle, its notifications and its clock. The
// forum controller and the public reader each own one.

#include "services/platform/app_lifecycle.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>

class Clock;

// One per forum read; carries nothing.
struct ForumReferralReadStamp {};

class ForumReferralLeases : public QObject {
    Q_OBJECT
public:
    ForumReferralLeases(std::shared_ptr<AppLifecycle> lifecycle, std::shared_ptr<Clock> clock,
                        QObject *parent = nullptr);
    ~ForumReferralLeases() override;

    // Time since construction on the monotonic clock; never goes back and
    // does not follow the wall clock.
    std::chrono::microseconds monotonicNow() const;
    ForumReferralReadStamp beginRead();
    // A forum read failed.
    void suppressAll();
    // The account changed.
    void clear();
    void checkExpiry();
    void didChangeAppLifecycleState(AppLifecycleState state);
    void dispose();

    bool isForeground() const { return _foreground; }
    qint64 epoch() const { return _epoch; }
    bool isDisposed() const { return _disposed; }
    std::size_t leaseCount() const { return _entries.size(); }

signals:
    void changed();

private:
    struct _Lease {
        QString state; // "available", "stale" or "unavailable"
    };

    void _arm();
    void _notify();

    std::shared_ptr<AppLifecycle> m_lifecycle;
    std::shared_ptr<Clock> m_clock;
    std::map<QString, _Lease> _entries;
    std::unique_ptr<QTimer> _expiryTimer;
    qint64 _epoch = 0;
    qint64 m_startedMs = 0;
    bool _foreground = false;
    bool _disposed = false;
};
