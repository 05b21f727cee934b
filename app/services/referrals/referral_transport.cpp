/*
 * Puts the account service and the game session behind the referral interface and merges their
 * change signals into one. The coroutines copy what they need into locals before they suspend,
 * because the transport may be destroyed while they wait. Disposal only silences the signals: it
 * neither releases the services nor stops later requests.
 */
#include "services/referrals/referral_transport.h"

#include "services/backend/nakama_service.h"
#include "services/referrals/referral_protocol.h"
#include "utils/service_locator.h"

#include <QPointer>

// The parameters are moved from, so the port is built from `m_session`; that member must stay
// declared before `m_sessionPort`.
NativeReferralTransport::NativeReferralTransport(std::shared_ptr<AccountPort> account,
                                                 std::shared_ptr<NakamaService> session, QObject *parent)
    : ReferralTransport(parent),
      m_account(requireService(std::move(account), "AccountPort")),
      m_session(requireService(std::move(session), "NakamaService")),
      m_sessionPort(std::make_shared<NakamaSessionPort>(m_session))
{
    connect(m_account.get(), &AccountPort::changed, this, &NativeReferralTransport::_onServiceChanged);
    connect(m_session.get(), &NakamaService::changed, this, &NativeReferralTransport::_onServiceChanged);
}

NativeReferralTransport::~NativeReferralTransport()
{
    dispose();
}

QCoro::Task<> NativeReferralTransport::initialize()
{
    // The local copy keeps the account service alive until the refresh ends, even if the transport
    // goes first.
    std::shared_ptr<AccountPort> account = m_account;
    QCoro::Task<> refresh = account->refresh();
    co_await std::move(refresh);
}

QCoro::Task<Json> NativeReferralTransport::referralRequest(OrderedJson request)
{
    if (!isSignedIn())
        throw ReferralStateError(QStringLiteral("Sign in to use referrals."));
    QPointer<NativeReferralTransport> self(this);
    // Noted before sending, so that a change during the wait shows up as a different stamp.
    const AccountStamp stamp = identity();
    std::shared_ptr<NakamaService> session = m_session;
    QCoro::Task<Json> call = session->rpc(QString::fromLatin1(referral_wire::kRpcId), std::move(request));
    Json answer = co_await std::move(call);
    // `self` is tested first, since the other two tests call into the transport. Being signed in
    // again is not enough: the stamp must also be equal.
    if (!self || !self->isSignedIn() || !(self->identity() == stamp))
        throw NakamaSessionChangedException();
    co_return answer;
}

bool NativeReferralTransport::isSignedIn() const
{
    return m_account->isSignedIn();
}

// The account's own sign-in setting, as the forum asks it: the shipped build
// takes it from the same build setting, a test build from its options.
bool NativeReferralTransport::canSignIn() const
{
    return m_account->signInConfigured();
}

AccountStamp NativeReferralTransport::identity() const
{
    return AccountStamp::of(*m_account, *m_sessionPort);
}

QCoro::Task<bool> NativeReferralTransport::beginForumSignIn()
{
    QPointer<NativeReferralTransport> self(this);
    std::shared_ptr<AccountPort> account = m_account;
    QCoro::Task<> signIn = account->signIn();
    co_await std::move(signIn);
    // With the transport gone, the result is read from the account that the frame still holds.
    co_return self ? self->isSignedIn() : account->isSignedIn();
}

qint64 NativeReferralTransport::forumSignInIdentity() const
{
    return m_account->signInAttempt();
}

void NativeReferralTransport::_onServiceChanged()
{
    if (!m_disposed)
        emit changed();
}

void NativeReferralTransport::dispose()
{
    // An explicit dispose followed by the destructor does the work once.
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_account.get(), nullptr, this, nullptr);
    disconnect(m_session.get(), nullptr, this, nullptr);
    // Its own listeners go with it.
    disconnect(this, &ReferralTransport::changed, nullptr, nullptr);
}
