#pragma once

// The public referral consent: a second referral service beside the
// referral controller. In this configuration it exchanges nothing with the
// server; what it does is tell its listeners whenever the signed-in account
// changes.

#include "services/forum/account_stamp.h"
#include "utils/json_util.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

// `changed` fires whenever the account or the session service notifies.
class PublicReferralConsentTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AccountStamp publicConsentIdentity() const = 0;
    virtual void dispose() = 0;

signals:
    void changed();
};

class NativePublicReferralConsentTransport : public PublicReferralConsentTransport {
    Q_OBJECT
public:
    NativePublicReferralConsentTransport(std::shared_ptr<AccountPort> account, std::shared_ptr<SessionPort> session,
                                         QObject *parent = nullptr);
    ~NativePublicReferralConsentTransport() override;

    AccountStamp publicConsentIdentity() const override;
    void dispose() override;

    bool isDisposed() const { return m_disposed; }

private:
    void _onServiceChanged();

    std::shared_ptr<AccountPort> m_account;
    std::shared_ptr<SessionPort> m_session;
    bool m_disposed = false;
};

// Notifies once for each new account stamp, and never after dispose.
class PublicReferralConsentController : public QObject {
    Q_OBJECT
public:
    PublicReferralConsentController(bool ownsTransport, std::shared_ptr<PublicReferralConsentTransport> transport,
                                    QObject *parent = nullptr);
    ~PublicReferralConsentController() override;

    // Both complete at once and change nothing.
    QCoro::Task<> initialize();
    QCoro::Task<> refresh();
    void dispose();

    bool isDisposed() const { return _disposed; }

signals:
    void changed();

private:
    void _changed();
    // Nothing is sent in this configuration.
    QCoro::Task<> _exchange(OrderedJson request);

    std::shared_ptr<PublicReferralConsentTransport> _transport;
    bool _ownsTransport;
    AccountStamp _identity;
    bool _disposed = false;
};
