/*
 * Tracks whether the app is in the foreground and announces changes that could affect leases.
 * Lifecycle signals, suppressAll() and clear() each update the entries and then emit changed(),
 * except that a return to the foreground emits nothing. Disposal is final: it empties the map,
 * silences later signals and also runs from the destructor.
 */
#include "services/forum/forum_referral_leases.h"

#include "utils/clock.h"
#include "utils/service_locator.h"

ForumReferralLeases::ForumReferralLeases(std::shared_ptr<AppLifecycle> lifecycle, std::shared_ptr<Clock> clock,
                                         QObject *parent)
    : QObject(parent),
      m_lifecycle(requireService(std::move(lifecycle), "AppLifecycle")),
      m_clock(requireService(std::move(clock), "Clock"))
{
    m_startedMs = m_clock->monotonicMs();
    _foreground = m_lifecycle->state() == AppLifecycleState::resumed;
    connect(m_lifecycle.get(), &AppLifecycle::stateChanged, this, &ForumReferralLeases::didChangeAppLifecycleState);
}

ForumReferralLeases::~ForumReferralLeases()
{
    dispose();
}

std::chrono::microseconds ForumReferralLeases::monotonicNow() const
{
    // Milliseconds widen to microseconds on return: a start at 5,000 and a reading of 5,250 give
    // 250,000.
    return std::chrono::milliseconds(m_clock->monotonicMs() - m_startedMs);
}

ForumReferralReadStamp ForumReferralLeases::beginRead()
{
    return {};
}

void ForumReferralLeases::_arm()
{
    // With an available lease this would time the next expiry; none is ever granted.
    _expiryTimer.reset();
}

void ForumReferralLeases::_notify()
{
    if (!_disposed)
        emit changed();
}

void ForumReferralLeases::checkExpiry()
{
    if (_disposed)
        return;
    _arm();
}

void ForumReferralLeases::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (_disposed)
        return;
    _foreground = state == AppLifecycleState::resumed;
    if (_foreground) {
        checkExpiry();
        return;
    }
    // The epoch moves when the app leaves the foreground and in clear(), but not in suppressAll()
    // or on resuming, so a changed epoch marks one of those two events.
    ++_epoch;
    for (auto &[key, lease] : _entries) {
        if (lease.state == QLatin1String("available"))
            lease.state = QStringLiteral("stale");
    }
    _notify();
    _arm();
}

void ForumReferralLeases::suppressAll()
{
    for (auto &[key, lease] : _entries) {
        if (lease.state == QLatin1String("available"))
            lease.state = QStringLiteral("unavailable");
    }
    _notify();
    _arm();
}

void ForumReferralLeases::clear()
{
    ++_epoch;
    _expiryTimer.reset();
    _entries.clear();
    _notify();
}

void ForumReferralLeases::dispose()
{
    if (_disposed)
        return;
    // Set first, so a second call returns early and _notify() stays silent from here on.
    _disposed = true;
    _expiryTimer.reset();
    _entries.clear();
    disconnect(m_lifecycle.get(), nullptr, this, nullptr);
}
