#pragma once

// The referral programme's one exchange with the game server, the
// "tamsel_referrals" RPC, sent only for the account signed in at that
// moment; an answer that comes back after the account or its session
// changed is dropped, even a confirmation.

#include "services/forum/account_stamp.h"
#include "utils/json_util.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class NakamaService;

// What the referral controller is built on. `changed` fires whenever the
// account or the session service notifies; listeners compare stamps.
class ReferralTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads the account state.
    virtual QCoro::Task<> initialize() = 0;
    // The decoded answer to one request object.
    virtual QCoro::Task<Json> referralRequest(OrderedJson request) = 0;
    // A user account is signed in and no account change is running.
    virtual bool isSignedIn() const = 0;
    virtual bool canSignIn() const = 0;
    virtual AccountStamp identity() const = 0;
    // Runs the account sign-in; true when it ended signed in.
    virtual QCoro::Task<bool> beginForumSignIn() = 0;
    // The account service's sign-in attempt counter.
    virtual qint64 forumSignInIdentity() const = 0;
    virtual void dispose() = 0;

signals:
    void changed();
};

class NativeReferralTransport : public ReferralTransport {
    Q_OBJECT
public:
    NativeReferralTransport(std::shared_ptr<AccountPort> account, std::shared_ptr<NakamaService> session,
                            QObject *parent = nullptr);
    ~NativeReferralTransport() override;

    QCoro::Task<> initialize() override;
    // Fails with ReferralStateError "Sign in to use referrals." before
    // sending while signed out, and with NakamaSessionChangedException when
    // the stamp moved before the answer arrived.
    QCoro::Task<Json> referralRequest(OrderedJson request) override;
    bool isSignedIn() const override;
    bool canSignIn() const override;
    AccountStamp identity() const override;
    QCoro::Task<bool> beginForumSignIn() override;
    qint64 forumSignInIdentity() const override;
    void dispose() override;

    bool isDisposed() const { return m_disposed; }

private:
    void _onServiceChanged();

    std::shared_ptr<AccountPort> m_account;
    std::shared_ptr<NakamaService> m_session;
    std::shared_ptr<NakamaSessionPort> m_sessionPort;
    bool m_disposed = false;
};
