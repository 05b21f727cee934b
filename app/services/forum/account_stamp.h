#pragma once

// What the forum and referral channels read of the account and session
// services, and the stamp they compare across every await: an answer is
// kept only while the stamp taken before sending still holds.

#include "services/backend/backend_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AccountService;
class NakamaService;

// The account service as the channels see it: its snapshot's kind, the busy
// flag, the two counters, refresh and sign-in. The composition root adapts
// the account service to it; tests script it.
class AccountPort : public QObject {
    Q_OBJECT
public:
    enum class Kind { unknown, unavailable, guest, recoverable };

    using QObject::QObject;

    virtual Kind kind() const = 0;
    // A sign-in or a sign-out is running.
    virtual bool busy() const = 0;
    virtual qint64 generation() const = 0;
    virtual qint64 signInAttempt() const = 0;
    virtual QCoro::Task<> refresh() = 0;
    virtual QCoro::Task<> signIn() = 0;
    // Whether a sign-in can be offered at all; by default, when the build
    // names an identity provider.
    virtual bool signInConfigured() const;

    // Signed in: a recoverable account and nothing running.
    bool isSignedIn() const { return kind() == Kind::recoverable && !busy(); }

signals:
    // The snapshot, the busy flag or the error text changed.
    void changed();
};

// The app's account service behind the port.
class AccountServicePort : public AccountPort {
    Q_OBJECT
public:
    explicit AccountServicePort(std::shared_ptr<AccountService> account, QObject *parent = nullptr);

    Kind kind() const override;
    bool busy() const override;
    qint64 generation() const override;
    qint64 signInAttempt() const override;
    QCoro::Task<> refresh() override;
    QCoro::Task<> signIn() override;
    bool signInConfigured() const override;

private:
    std::shared_ptr<AccountService> m_account;
};

// The session service as the channels see it. Its `changed` fires when the
// session's user changes and when a sign-out begins.
class SessionPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<BackendSession> currentSession() const = 0;
    // A session that does not expire within 120 seconds.
    virtual QCoro::Task<BackendSession> ensureGuestSession() = 0;

signals:
    void changed();
};

// The app's session service behind the port.
class NakamaSessionPort : public SessionPort {
    Q_OBJECT
public:
    explicit NakamaSessionPort(std::shared_ptr<NakamaService> session, QObject *parent = nullptr);

    std::optional<BackendSession> currentSession() const override;
    QCoro::Task<BackendSession> ensureGuestSession() override;

private:
    std::shared_ptr<NakamaService> m_session;
};

// The account at one instant. Two stamps are equal only when all four
// fields are.
struct AccountStamp {
    qint64 generation = 0;
    AccountPort::Kind kind = AccountPort::Kind::unknown;
    bool busy = false;
    std::optional<QString> userId;

    static AccountStamp of(const AccountPort &account, const SessionPort &session);

    bool operator==(const AccountStamp &other) const = default;
};
