#pragma once

#include "services/backend/nakama_service.h"
#include "services/forum/account_stamp.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// The account service as the forum and referral channels see it, with
// serial-numbered accounts: the n-th sign-in signs account n in through the
// session service's ticket sign-in (the game server makes one user per
// ticket), so each account has a session of its own. State can also be set
// directly, with or without a notification.
class FakeAccount : public AccountPort {
public:
    explicit FakeAccount(NakamaService *session = nullptr) : m_session(session) {}

    Kind kind() const override { return m_kind; }
    // Unset: as the build is configured.
    bool signInConfigured() const override { return configured.value_or(AccountPort::signInConfigured()); }
    bool busy() const override { return m_busy; }
    qint64 generation() const override { return m_generation; }
    qint64 signInAttempt() const override { return m_attempt; }

    QCoro::Task<> refresh() override
    {
        ++refreshCount;
        if (refreshFailure)
            std::rethrow_exception(refreshFailure);
        co_return;
    }

    QCoro::Task<> signIn() override
    {
        ++m_attempt;
        ++m_generation;
        m_busy = true;
        emit changed();
        const int serial = ++m_serial;
        if (m_session) {
            try {
                QCoro::Task<BackendSession> signing = m_session->authenticateWithTicket(ticketFor(serial), {}, {});
                co_await std::move(signing);
            } catch (...) {
                m_busy = false;
                emit changed();
                throw;
            }
        }
        m_kind = Kind::recoverable;
        m_busy = false;
        emit changed();
    }

    // Signs out through the session service: the session goes at once.
    QCoro::Task<> signOut()
    {
        m_busy = true;
        m_kind = Kind::unknown;
        emit changed();
        if (m_session) {
            QCoro::Task<> out = m_session->signOut();
            co_await std::move(out);
        }
        m_kind = Kind::guest;
        m_busy = false;
        emit changed();
    }

    void set(Kind kind, bool busy, bool notify = true)
    {
        m_kind = kind;
        m_busy = busy;
        if (notify)
            emit changed();
    }
    void bumpGeneration(bool notify)
    {
        ++m_generation;
        if (notify)
            emit changed();
    }
    // A notification that changes nothing.
    void touch() { emit changed(); }

    // The ticket that signs account `serial` in: 40 or more URL-safe characters.
    static QString ticketFor(int serial)
    {
        return QStringLiteral("forum-test-account-%1-0123456789abcdef").arg(serial, 4, 10, QLatin1Char('0'));
    }
    int serial() const { return m_serial; }

    int refreshCount = 0;
    std::exception_ptr refreshFailure;
    std::optional<bool> configured;

private:
    NakamaService *m_session;
    Kind m_kind = Kind::guest;
    bool m_busy = false;
    qint64 m_generation = 0;
    qint64 m_attempt = 0;
    int m_serial = 0;
};
