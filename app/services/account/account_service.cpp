/*
 * Keeps the account kind, busy flag and error text in step with the game server and reports
 * changes through signals. Loading and sign-out write these members around their awaits, then call
 * notifyListeners(), which emits what differs from the last report. The generation counter ties
 * the parts together: cancelling or disposing raises it, and a load that sees another value on
 * return leaves the state alone. After an await, a QPointer tells whether the service still exists
 * before members are touched.
 */
#include "services/account/account_service.h"

#include "services/account/account_exact_keys.h"

#include "config/app_platform_config.h"
#include "config/build_config.h"
#include "services/account/account_exceptions.h"
#include "services/backend/nakama_exceptions.h"
#include "services/backend/nakama_service.h"
#include "utils/deadline.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QPointer>

#include <utility>

namespace {

const QString kStatusUnavailable = QStringLiteral("Account status is temporarily unavailable.");
const QString kSignOutFailed = QStringLiteral("Sign-out could not clear this device securely. Please try again.");

} // namespace

bool _hasExactKeys(const Json &object, std::initializer_list<std::string_view> keys)
{
    return json_util::hasExactKeys(object, keys);
}

PlatformAccountSnapshot parsePlatformAccount(const Json &answer)
{
    const auto invalid = [] { return NakamaProtocolException(QStringLiteral("Nakama returned an invalid account response.")); };
    // Must come first: reading a missing key with operator[] on a const Json is not allowed, and
    // the lines below rely on all four keys being there.
    if (!_hasExactKeys(answer, {"contract_version", "app_id", "account_kind", "recoverable"}))
        throw invalid();
    const Json &version = answer["contract_version"];
    if (!json_util::isInteger(version) || version.get<std::int64_t>() != 1)
        throw invalid();
    if (answer["app_id"] != "tamsel")
        throw invalid();
    const Json &kind = answer["account_kind"];
    if (kind != "guest" && kind != "oidc")
        throw invalid();
    const Json &recoverable = answer["recoverable"];
    // The two fields have to agree. "oidc" with true gives recoverable and "guest" with false
    // gives guest, while "guest" with true is refused.
    if (!recoverable.is_boolean() || recoverable.get<bool>() != (kind == "oidc"))
        throw invalid();
    return {recoverable.get<bool>() ? PlatformAccountKind::recoverable : PlatformAccountKind::guest};
}

AccountServiceOptions AccountServiceOptions::fromBuild(std::shared_ptr<ChannelRegistry> channels)
{
    // The clock and random source are left unset here; the caller has to fill them in, since the
    // constructor requires both.
    AccountServiceOptions options;
    options.redirectUri = AppPlatformConfig::redirectUriFor(TovelDistributionProfile::desktopSelfDistributed);
    options.oidc = DesktopOidcSettings::fromBuild();
    options.channels = std::move(channels);
    return options;
}

AccountService::AccountService(std::shared_ptr<NakamaService> session, AccountServiceOptions options, QObject *parent)
    : QObject(parent), _sessionService(requireService(std::move(session), "NakamaService")),
      m_options(std::move(options))
{
    // Checks the member because `options` has already been moved from.
    requireService(m_options.channels, "ChannelRegistry");
    requireService(m_options.clock, "Clock");
    requireService(m_options.random, "RandomSource");
    // Copied to locals so the callback factory captures them and not `this`: the cancellation task
    // shares the client and can keep it alive after the service is destroyed.
    auto channels = m_options.channels;
    auto clock = m_options.clock;
    const auto limits = m_options.callbackLimits;
    _authorizationClient = std::make_shared<SystemBrowserOidcAuthorizationClient>(
        m_options.oidc, [channels, clock, limits] { return createDesktopOidcCallback(channels, clock, limits); },
        clock);
    _ticketClient = std::make_unique<HttpNakamaTicketClient>(m_options.oidc.issuer, clock,
                                                             HttpNakamaTicketClient::ClientFactory(),
                                                             m_options.ticketLimit);
}

AccountService::~AccountService()
{
    dispose();
}

QString AccountService::kindName() const
{
    switch (m_snapshot.kind) {
    case PlatformAccountKind::unknown: return QStringLiteral("unknown");
    case PlatformAccountKind::unavailable: return QStringLiteral("unavailable");
    case PlatformAccountKind::guest: return QStringLiteral("guest");
    case PlatformAccountKind::recoverable: return QStringLiteral("recoverable");
    }
    return QStringLiteral("unknown");
}

void AccountService::notifyListeners()
{
    if (m_disposed)
        return;
    // The new values are recorded before any signal goes out, so a slot that leads back here does
    // not compare against the old ones. When a sign-out starts on a signed-in account with no
    // error showing, kind, busy and signedIn are emitted.
    const Notified before = std::exchange(
        m_notified, Notified{m_snapshot.kind, m_busy, m_error, signedIn(), m_generation, m_signInAttempt});
    if (before.kind != m_notified.kind)
        emit kindChanged();
    if (before.busy != m_notified.busy)
        emit busyChanged();
    if (before.error != m_notified.error)
        emit errorChanged();
    if (before.signedIn != m_notified.signedIn)
        emit signedInChanged();
    if (before.generation != m_notified.generation)
        emit generationChanged();
    if (before.signInAttempt != m_notified.signInAttempt)
        emit signInAttemptChanged();
}

// ---------------------------------------------------------------- loading

QCoro::Task<> AccountService::initialize()
{
    QPointer<AccountService> self(this);
    // Without a redirect there is nothing to load, so the kind is settled without calling the
    // server.
    if (!signInConfigured()) {
        m_snapshot = {PlatformAccountKind::unavailable};
        notifyListeners();
        co_return;
    }
    bool failed = false;
    try {
        co_await refresh();
    } catch (...) {
        failed = true;
    }
    if (failed && self) {
        // Only the error text changes; the last known kind stays as it was.
        m_error = kStatusUnavailable;
        notifyListeners();
    }
}

QCoro::Task<PlatformAccountSnapshot> AccountService::refresh()
{
    // A load started during a sign-out would carry the current generation and could write the old
    // account over the result, so it is refused.
    if (m_disposed || _pendingSignOut.isRunning())
        throw AccountSignInCancelledException();
    // Temporaries with destructors are kept out of co_await expressions (g++ 12).
    QCoro::Task<PlatformAccountSnapshot> load = _pendingLoad.run([this] { return _loadAccount(); });
    co_return co_await std::move(load);
}

QCoro::Task<PlatformAccountSnapshot> AccountService::_loadAccount()
{
    QPointer<AccountService> self(this);
    if (!signInConfigured())
        throw NakamaConfigurationException(QStringLiteral("Account sign-in is not configured for this build."));
    // Taken before the await. If it is 4 here and a cancel makes it 5 meanwhile, the answer is
    // dropped and the caller gets the current snapshot instead.
    const qint64 generation = m_generation;
    const std::function<void()> noAbort;
    QCoro::Task<Json> limited = withDeadline<Json>(_sessionService->account(), m_options.rpcLimit, noAbort);
    const Json answer = co_await std::move(limited);
    // Uses locals alone, so it may run before the check that the service still exists.
    const PlatformAccountSnapshot loaded = parsePlatformAccount(answer);
    if (!self)
        throw AccountSignInCancelledException();
    if (m_disposed || m_generation != generation)
        co_return m_snapshot;
    m_snapshot = loaded;
    m_error.reset();
    notifyListeners();
    co_return loaded;
}

// ---------------------------------------------------------------- sign-out

QCoro::Task<> AccountService::signOut()
{
    QCoro::Task<> running = _pendingSignOut.run([this] {
        // Comes before _signOut(): it outdates a load under way, and it clears the busy flag,
        // which would undo the one _signOut() sets if the order were reversed.
        cancelSignIn();
        return _signOut();
    });
    co_await std::move(running);
}

QCoro::Task<> AccountService::_signOut()
{
    QPointer<AccountService> self(this);
    // Kept so a failed sign-out can put back the kind that was shown before.
    const PlatformAccountSnapshot previous = m_snapshot;
    m_busy = true;
    m_snapshot = {PlatformAccountKind::unknown};
    m_error.reset();
    notifyListeners();

    std::exception_ptr failure;
    try {
        co_await _sessionService->signOut();
    } catch (...) {
        // Held until the existence check has passed, because handling the failure writes to
        // members. If the service is gone, the task ends quietly.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_snapshot = previous;
        m_error = kSignOutFailed;
        m_busy = false;
        notifyListeners();
        // Listeners have the restored state and the error text by now; rethrowing lets the
        // awaiting caller know as well.
        std::rethrow_exception(failure);
    }
    // A successful sign-out is taken to mean a guest without asking the server. After disposal the
    // kind stays unknown.
    if (!m_disposed)
        m_snapshot = {PlatformAccountKind::guest};
    m_busy = false;
    notifyListeners();
}

void AccountService::cancelSignIn()
{
    // Both counters move before the operations are dropped, so work that resumes later can tell it
    // is outdated.
    ++m_signInAttempt;
    ++m_generation;
    _pendingLoad.forget();
    _pendingSignIn.forget();
    _sessionService->cancelPendingAuthentication();
    _cancelAuthorization();
    m_busy = false;
    notifyListeners();
}

void AccountService::_cancelAuthorization()
{
    // Held by the task, so the browser step can wind down after we are gone.
    auto client = _authorizationClient;
    startGuarded("sign-in cancellation", [client]() -> QCoro::Task<> { co_await client->cancelAuthorization(); });
}

void AccountService::dispose()
{
    if (m_disposed)
        return;
    // Set first, which silences notifyListeners() and makes refresh() refuse. The counters below
    // therefore move without a signal, and a second call, such as the destructor's, returns at
    // once.
    m_disposed = true;
    _cancelAuthorization();
    ++m_signInAttempt;
    ++m_generation;
    _sessionService->cancelPendingAuthentication();
    _ticketClient->close();
}
