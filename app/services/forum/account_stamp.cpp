/*
 * Adapts the account and session services to the ports that forum code reads, and takes the stamp
 * used to tell whether an answer still belongs to the same account. The getters forward on each
 * call and cache nothing, so a stamp shows the services as they are at that moment. Several
 * service signals are funnelled into the port's single changed signal, after which listeners read
 * the values again.
 */
#include "services/forum/account_stamp.h"

#include "config/app_platform_config.h"

#include "services/account/account_service.h"
#include "services/backend/nakama_service.h"
#include "utils/service_locator.h"

bool AccountPort::signInConfigured() const
{
    return !AppPlatformConfig::redirectUriFor(TovelDistributionProfile::desktopSelfDistributed).isEmpty();
}

// The account service's own setting, which the shipped build takes from the
// same place.
bool AccountServicePort::signInConfigured() const
{
    return m_account->signInConfigured();
}

AccountServicePort::AccountServicePort(std::shared_ptr<AccountService> account, QObject *parent)
    : AccountPort(parent), m_account(requireService(std::move(account), "AccountService"))
{
    // The port's one notification covers every value it reads.
    for (auto signal : {&AccountService::kindChanged, &AccountService::busyChanged, &AccountService::generationChanged,
                        &AccountService::signInAttemptChanged})
        connect(m_account.get(), signal, this, &AccountPort::changed);
}

AccountPort::Kind AccountServicePort::kind() const
{
    switch (m_account->snapshot().kind) {
    case PlatformAccountKind::unknown: return Kind::unknown;
    case PlatformAccountKind::unavailable: return Kind::unavailable;
    case PlatformAccountKind::guest: return Kind::guest;
    case PlatformAccountKind::recoverable: return Kind::recoverable;
    }
    // There is no default case above, so a compiler can warn about an unhandled kind; a value
    // outside the enum ends here as unknown, which isSignedIn treats as not signed in.
    return Kind::unknown;
}

bool AccountServicePort::busy() const
{
    return m_account->busy();
}

qint64 AccountServicePort::generation() const
{
    return m_account->generation();
}

qint64 AccountServicePort::signInAttempt() const
{
    return m_account->signInAttempt();
}

QCoro::Task<> AccountServicePort::refresh()
{
    // The local copy lives in the coroutine frame and keeps the service alive if the port is
    // destroyed during the await. Nothing after the await touches the port itself.
    std::shared_ptr<AccountService> account = m_account;
    QCoro::Task<PlatformAccountSnapshot> loading = account->refresh();
    co_await std::move(loading);
}

QCoro::Task<> AccountServicePort::signIn()
{
    std::shared_ptr<AccountService> account = m_account;
    QCoro::Task<> signing = account->signIn();
    co_await std::move(signing);
}

NakamaSessionPort::NakamaSessionPort(std::shared_ptr<NakamaService> session, QObject *parent)
    : SessionPort(parent), m_session(requireService(std::move(session), "NakamaService"))
{
    connect(m_session.get(), &NakamaService::changed, this, &SessionPort::changed);
}

std::optional<BackendSession> NakamaSessionPort::currentSession() const
{
    return m_session->currentSession();
}

QCoro::Task<BackendSession> NakamaSessionPort::ensureGuestSession()
{
    return m_session->ensureGuestSession();
}

AccountStamp AccountStamp::of(const AccountPort &account, const SessionPort &session)
{
    // Read once, so the presence test and the user id come from the same session. No session gives
    // an absent id, which compares unequal to an empty one.
    const std::optional<BackendSession> current = session.currentSession();
    return AccountStamp{
        .generation = account.generation(),
        .kind = account.kind(),
        .busy = account.busy(),
        .userId = current ? std::optional<QString>(current->userId) : std::nullopt,
    };
}
