/*
 * Merges the notifications of the account and session services into one signal, which the
 * controller passes on only when the account stamp differs from the last one it saw. Requests go
 * from `refresh` to `_exchange`, which ends without sending. Disposing either object cuts its
 * connections for good.
 */
#include "services/referrals/public_referral_consent.h"

#include "utils/service_locator.h"

NativePublicReferralConsentTransport::NativePublicReferralConsentTransport(std::shared_ptr<AccountPort> account,
                                                                           std::shared_ptr<SessionPort> session,
                                                                           QObject *parent)
    : PublicReferralConsentTransport(parent),
      m_account(requireService(std::move(account), "AccountPort")),
      m_session(requireService(std::move(session), "SessionPort"))
{
    connect(m_account.get(), &AccountPort::changed, this, &NativePublicReferralConsentTransport::_onServiceChanged);
    connect(m_session.get(), &SessionPort::changed, this, &NativePublicReferralConsentTransport::_onServiceChanged);
}

NativePublicReferralConsentTransport::~NativePublicReferralConsentTransport()
{
    // In a destructor this virtual call resolves to this class's own version, not to an override
    // in a subclass.
    dispose();
}

AccountStamp NativePublicReferralConsentTransport::publicConsentIdentity() const
{
    return AccountStamp::of(*m_account, *m_session);
}

void NativePublicReferralConsentTransport::_onServiceChanged()
{
    if (!m_disposed)
        emit changed();
}

void NativePublicReferralConsentTransport::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_account.get(), nullptr, this, nullptr);
    disconnect(m_session.get(), nullptr, this, nullptr);
    // Cuts off the listeners of `changed` too, whoever connected them.
    disconnect(this, &PublicReferralConsentTransport::changed, nullptr, nullptr);
}

PublicReferralConsentController::PublicReferralConsentController(
    bool ownsTransport, std::shared_ptr<PublicReferralConsentTransport> transport, QObject *parent)
    : QObject(parent),
      _transport(requireService(std::move(transport), "PublicReferralConsentTransport")),
      _ownsTransport(ownsTransport)
{
    // Read before connecting, so the first notification is compared with the account present at
    // construction.
    _identity = _transport->publicConsentIdentity();
    connect(_transport.get(), &PublicReferralConsentTransport::changed, this,
            &PublicReferralConsentController::_changed);
}

PublicReferralConsentController::~PublicReferralConsentController()
{
    dispose();
}

QCoro::Task<> PublicReferralConsentController::initialize()
{
    co_return;
}

QCoro::Task<> PublicReferralConsentController::refresh()
{
    OrderedJson request = OrderedJson::object();
    request["action"] = "get";
    QCoro::Task<> exchange = _exchange(std::move(request));
    co_await std::move(exchange);
}

QCoro::Task<> PublicReferralConsentController::_exchange(OrderedJson)
{
    co_return;
}

void PublicReferralConsentController::_changed()
{
    const AccountStamp now = _transport->publicConsentIdentity();
    if (now == _identity)
        return;
    // Stored before the signal, so a listener that sets off another notification is compared with
    // the new stamp. Notifications with stamps A, B, B after a start at A emit once.
    _identity = now;
    if (!_disposed)
        emit changed();
}

void PublicReferralConsentController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    disconnect(_transport.get(), nullptr, this, nullptr);
    // A transport that is not owned may have other listeners, and disposing it would silence them
    // as well.
    if (_ownsTransport)
        _transport->dispose();
}
