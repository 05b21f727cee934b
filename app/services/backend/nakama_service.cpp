/*
 * Keeps one game-server session in use and runs calls under it. ensureGuestSession supplies that
 * session by restoring, refreshing or authenticating as a guest, and _callRenewing wraps calls
 * with it and renews it when the server refuses the access token. Restore, ticket sign-in and
 * sign-out are held in m_restore, m_ticket and m_signOut so that they can wait for or drop one
 * another. Coroutines note m_generation and compare it after waiting: a different value means the
 * user changed or signed out, and the result is dropped. Changes to the stored session run inside
 * SessionStore::inCustody.
 */
#include "services/backend/nakama_service.h"

#include "config/build_config.h"
#include "message_channel.h"
#include "services/backend/device_id_service.h"
#include "utils/compact_json.h"
#include "utils/deadline.h"
#include "services/network/http_client.h"
#include "utils/canonical_json.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>

namespace {

// An access token this close to its end is renewed before use: with 119 s left it is refreshed,
// with 120 s left it is used as it is.
constexpr std::chrono::seconds kExpiryMargin{120};
// Status code of "User account not found." when the device is no longer linked.
constexpr int kNotFound = 5;

bool isLoopbackHost(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The session id ("tid") both access tokens carry, when they carry the same.
bool sameSessionId(const BackendSession &a, const BackendSession &b)
{
    const auto tidOf = [](const BackendSession &session) -> std::optional<std::string> {
        const auto claims = decodeTokenClaims(session.token);
        return claims ? json_util::optString(*claims, "tid") : std::nullopt;
    };
    const auto first = tidOf(a);
    // A missing or empty id never matches, so two sessions that both lack one count as different.
    return first && !first->empty() && first == tidOf(b);
}

bool isUnauthenticated(const std::exception_ptr &error)
{
    // Needs a non-null error. Only PlatformRpcException is recognised, so a NakamaApiException has
    // to be converted first, as _users and _rpcText do when it carries a code.
    try {
        std::rethrow_exception(error);
    } catch (const PlatformRpcException &e) {
        return e.code() == 16;
    } catch (...) {
        return false;
    }
}

} // namespace

bool isServerRefusal(std::exception_ptr error)
{
    // Tells a definite no from a server that could not be reached or was busy: 401 gives true,
    // while 408, 429, 503 and exceptions of other types give false. For account sessions this
    // decides between marking the sign-in expired and passing the failure on. The error must not
    // be null.
    try {
        std::rethrow_exception(error);
    } catch (const NakamaApiException &e) {
        const int status = e.httpStatus();
        return status >= 400 && status < 500 && status != 408 && status != 429;
    } catch (...) {
        return false;
    }
}

// The state of one ticket sign-in, shared by the sign-in itself and the request it started, which
// may outlast it.
struct NakamaService::TicketAttempt {
    // Cleared when the sign-in ends in any way; an answer that arrives later then fails
    // _attemptIsCurrent and its session is revoked.
    bool live = true;
    // This and the counter are copies taken at the start, compared later with the service's own
    // values.
    int generation = 0;
    int counter = 0;
    // The caller's own condition; left empty, it sets none.
    std::function<bool()> isCurrent;
};

NakamaServiceOptions NakamaServiceOptions::fromBuild()
{
    NakamaServiceOptions options;
    options.endpoint = QString::fromUtf8(BuildConfig::nakamaEndpoint);
    options.serverKey = QString::fromUtf8(BuildConfig::nakamaServerKey);
    return options;
}

NakamaService::NakamaService(std::shared_ptr<DeviceIdService> deviceIds, NakamaServiceOptions options,
                             QObject *parent)
    : QObject(parent), m_deviceIds(requireService(std::move(deviceIds), "DeviceIdService")),
      m_options(std::move(options))
{
    // Checked before SessionStore is made, because it is built from three of them.
    requireService(m_options.preferences, "PreferencesStore");
    requireService(m_options.secureStore, "SecureStore");
    requireService(m_options.clock, "Clock");
    requireService(m_options.random, "RandomSource");
    m_store = std::make_unique<SessionStore>(m_options.preferences, m_options.secureStore, m_options.random);
}

NakamaService::~NakamaService() = default;

// ---------------------------------------------------------------- endpoint

QUrl NakamaService::configuredEndpoint() const
{
    const QUrl url(m_options.endpoint, QUrl::StrictMode);
    const QString scheme = url.scheme();
    const bool plainLoopback =
        m_options.allowPlainLoopback && scheme == QLatin1String("http") && isLoopbackHost(url.host());
    const bool ok = url.isValid() && (scheme == QLatin1String("https") || plainLoopback) && !url.host().isEmpty() &&
                    !url.hasQuery() && !url.hasFragment() && (url.path().isEmpty() || url.path() == QLatin1String("/"));
    if (!ok)
        throw NakamaConfigurationException(QString::fromUtf8("The Nakama endpoint build setting is invalid."));
    return url;
}

bool NakamaService::serverConfigured() const
{
    static const QRegularExpression keyPattern(QString::fromUtf8("^[0-9a-f]{64}$"));
    // Makes the same two checks as _client but answers false instead of throwing, and creates no
    // client.
    try {
        configuredEndpoint();
    } catch (const NakamaConfigurationException &) {
        return false;
    }
    return keyPattern.match(m_options.serverKey).hasMatch();
}

NakamaClient &NakamaService::_client()
{
    if (m_client)
        return *m_client;
    // Built on first use. When a setting is invalid m_client stays empty, so the next call checks
    // and throws again.
    const QUrl endpoint = configuredEndpoint();
    static const QRegularExpression keyPattern(QString::fromUtf8("^[0-9a-f]{64}$"));
    if (!keyPattern.match(m_options.serverKey).hasMatch())
        throw NakamaConfigurationException(QString::fromUtf8("The Nakama server key build setting is invalid."));
    NakamaClientConfig config;
    QUrl base;
    base.setScheme(endpoint.scheme());
    base.setHost(endpoint.host());
    base.setPort(endpoint.port(endpoint.scheme() == QLatin1String("https") ? 443 : 80));
    config.baseUrl = base;
    config.serverKey = m_options.serverKey.toLatin1();
    config.requestTimeout = m_options.requestTimeout;
    config.deadlineClock = m_options.deadlineClock;
    m_client = std::make_unique<NakamaClient>(config);
    return *m_client;
}

// ---------------------------------------------------------------- sessions

QCoro::Task<BackendSession> NakamaService::ensureGuestSession()
{
    // The service can be destroyed while this coroutine is suspended. After a wait, self has to be
    // tested before any member is touched; the other coroutines here follow the same rule.
    QPointer<NakamaService> self(this);
    // Starts over after the wait, because the sign-out has changed the state that the checks below
    // look at. If the sign-out fails, its exception reaches this caller.
    if (const auto signingOut = m_signOut.running()) {
        co_await signingOut->wait();
        if (!self)
            throw NakamaSessionChangedException();
        co_return co_await ensureGuestSession();
    }
    // Set from the start of a sign-out until its last step. No session is handed out in between,
    // so a failed sign-out has to be repeated first.
    if (m_signOutUnfinished)
        throw NakamaConfigurationException(QString::fromUtf8("Secure sign-out is unfinished. Please retry sign-out."));
    // A sign-in under way decides the session, so callers wait for its result instead of getting
    // the one it is about to replace.
    if (const auto ticket = m_ticket.running())
        co_return co_await ticket->wait();
    // Tested before the expiry time, since a session the server has refused may still look fresh
    // by its own "exp".
    if (m_current && m_identity == SessionIdentity::account && _markedExpired(*m_current))
        throw NakamaSessionExpiredException();
    if (m_current && !m_current->expiresWithin(m_options.clock->nowUtc(), kExpiryMargin))
        co_return BackendSession(*m_current);
    // Run through m_restore, so that a ticket sign-in can wait for it and a sign-out can forget
    // it.
    QCoro::Task<BackendSession> restore = m_restore.run([this]() { return _restoreRefreshOrAuthenticate(); });
    co_return co_await std::move(restore);
}

QCoro::Task<BackendSession> NakamaService::_restoreRefreshOrAuthenticate()
{
    QPointer<NakamaService> self(this);
    const int generation = m_generation;
    // Fetched before the storage is read, so that an invalid build setting fails first.
    NakamaClient *client = &_client();
    std::optional<StoredSession> stored = co_await _restoreSecureSession();
    if (!self)
        throw NakamaSessionChangedException();
    // A session from the legacy place has an unknown identity. It is therefore not held to the
    // account rules below and may give way to a guest sign-in.
    if (!stored) {
        if (auto legacy = m_store->readLegacy())
            stored = StoredSession{*legacy, SessionIdentity::unknown};
    }
    if (m_generation != generation)
        throw NakamaSessionChangedException();
    if (stored && stored->identity == SessionIdentity::account && _markedExpired(stored->session))
        throw NakamaSessionExpiredException();

    // An expired refresh token skips this block even when the access token still has time left.
    // Otherwise the access token is used as it is or refreshed first, depending on the margin.
    if (stored && !stored->session.refreshExpired(m_options.clock->nowUtc())) {
        std::optional<BackendSession> usable;
        std::exception_ptr refreshFailure;
        if (stored->session.expiresWithin(m_options.clock->nowUtc(), kExpiryMargin)) {
            try {
                usable = co_await client->refreshSession(stored->session);
            } catch (...) {
                refreshFailure = std::current_exception();
            }
            if (!self)
                throw NakamaSessionChangedException();
        } else {
            usable = stored->session;
        }
        if (usable) {
            // A refreshed session is kept only if it belongs to the same user and nothing changed
            // meanwhile.
            if (m_generation == generation && usable->userId == stored->session.userId)
                co_return co_await _saveSession(*usable, generation, stored->identity);
            // Not awaited: the caller gets its exception without waiting for the logout.
            _revoke(*usable);
            throw NakamaSessionChangedException();
        }
        // An account that merely could not reach the server is still signed
        // in: report the way there, not an expired sign-in.
        if (stored->identity == SessionIdentity::account && !isServerRefusal(refreshFailure))
            std::rethrow_exception(refreshFailure);
    }
    // Reached when the refresh token has run out or the server refused it. The mark makes later
    // calls fail at once, without asking the server again.
    if (stored && stored->identity == SessionIdentity::account) {
        _markExpired(stored->session);
        throw NakamaSessionExpiredException();
    }
    co_return co_await _authenticateGuest(generation);
}

QCoro::Task<BackendSession> NakamaService::_authenticateGuest(int generation, std::optional<QString> expectedUserId)
{
    QPointer<NakamaService> self(this);
    // A guest device id held by the session store comes first; the installation's id is only the
    // fallback.
    QString deviceId = m_store->guestDeviceId().value_or(QString());
    if (deviceId.isEmpty()) {
        deviceId = co_await m_deviceIds->get();
        if (!self)
            throw NakamaSessionChangedException();
    }
    if (m_generation != generation)
        throw NakamaSessionChangedException();
    QMap<QString, QString> vars;
    vars.insert(QString::fromUtf8("identity"), QString::fromUtf8("guest"));
    // With an expected user the account must not be created: a deleted player then shows as a
    // refusal, not as a fresh account with another id.
    const BackendSession session = co_await _client().authenticateDevice(deviceId, !expectedUserId.has_value(), vars);
    if (!self)
        throw NakamaSessionChangedException();
    if (m_generation == generation && (!expectedUserId || session.userId == *expectedUserId))
        co_return co_await _saveSession(session, generation, SessionIdentity::guest);
    // The session is real but unwanted, so it is ended at the server instead of being left open.
    _revoke(session);
    throw NakamaSessionChangedException();
}

// ---------------------------------------------------------------- ticket sign-in

QCoro::Task<BackendSession> NakamaService::authenticateWithTicket(QString ticket, BeforeSave beforeSave,
                                                                  std::function<bool()> isCurrent)
{
    // Held in m_ticket while it runs, which is how ensureGuestSession finds it and
    // cancelPendingAuthentication lets it go.
    return m_ticket.run([this, ticket, beforeSave, isCurrent]() {
        return _authenticateWithTicket(ticket, beforeSave, isCurrent);
    });
}

bool NakamaService::_attemptIsCurrent(const TicketAttempt &attempt) const
{
    // Any one of these ends the attempt: it finished, the user changed or signed out, the sign-in
    // was cancelled, or the caller's condition no longer holds.
    return attempt.live && attempt.generation == m_generation && attempt.counter == m_authenticationCounter &&
           (!attempt.isCurrent || attempt.isCurrent());
}

QCoro::Task<BackendSession> NakamaService::_authenticateTicketChecked(QString ticket,
                                                                      std::shared_ptr<TicketAttempt> attempt)
{
    QPointer<NakamaService> self(this);
    const BackendSession session = co_await _client().authenticateCustom(ticket, true);
    if (!self)
        throw NakamaSessionChangedException();
    // The check sits inside this coroutine, not after withDeadline, so that it still runs when the
    // waiting side has given up.
    if (!_attemptIsCurrent(*attempt)) {
        _revoke(session);
        throw NakamaSessionChangedException();
    }
    co_return session;
}

QCoro::Task<BackendSession> NakamaService::_authenticateWithTicket(QString ticket, BeforeSave beforeSave,
                                                                   std::function<bool()> isCurrent)
{
    QPointer<NakamaService> self(this);
    auto attempt = std::make_shared<TicketAttempt>();
    attempt->generation = m_generation;
    attempt->counter = m_authenticationCounter;
    attempt->isCurrent = std::move(isCurrent);

    // Only letters, digits, "_" and "-", 40 to 96 of them; anything else is refused before a
    // request is sent.
    static const QRegularExpression ticketPattern(QString::fromUtf8("^[A-Za-z0-9_-]{40,96}$"));
    if (!ticketPattern.match(ticket).hasMatch()) {
        attempt->live = false;
        throw NakamaProtocolException(QString::fromUtf8("Invalid sign-in ticket."));
    }
    // Waits for a running restore, so that the two do not both settle the session. An expired
    // stored sign-in is no obstacle, because this sign-in replaces it; any other failure of the
    // restore fails the sign-in too.
    if (const auto restore = m_restore.running()) {
        std::exception_ptr restoreFailure;
        try {
            co_await restore->wait();
        } catch (const NakamaSessionExpiredException &) {
        } catch (...) {
            restoreFailure = std::current_exception();
        }
        if (restoreFailure) {
            attempt->live = false;
            std::rethrow_exception(restoreFailure);
        }
        if (!self)
            throw NakamaSessionChangedException();
    }
    if (!_attemptIsCurrent(*attempt)) {
        attempt->live = false;
        throw NakamaSessionChangedException();
    }

    std::optional<BackendSession> received;
    std::exception_ptr failure;
    try {
        // A late answer still meets the check inside and is revoked there.
        // Temporaries with destructors are kept out of co_await expressions (g++ 12).
        QCoro::Task<BackendSession> checked = _authenticateTicketChecked(ticket, attempt);
        const std::function<void()> onTimeout;
        const BackendSession session =
            co_await withDeadline<BackendSession>(std::move(checked), m_options.ticketTimeout, onTimeout);
        // Noted before the checks, so that any failure from here on leads to the revocation at the
        // end.
        received = session;
        if (!self)
            throw NakamaSessionChangedException();
        if (!_attemptIsCurrent(*attempt))
            throw NakamaSessionChangedException();
        // This runs while m_ticket still holds the sign-in. Calls made inside it have to use the
        // session passed in, as claimGuest and account with a target do: rpc goes through
        // ensureGuestSession, which would wait for this very sign-in.
        if (beforeSave)
            co_await beforeSave(session);
        if (!self)
            throw NakamaSessionChangedException();
        if (!_attemptIsCurrent(*attempt))
            throw NakamaSessionChangedException();
        // Handed down to the store's write, so the attempt can still be stopped during the save.
        QPointer<NakamaService> guard = self;
        const std::function<bool()> stillCurrent = [guard, attempt]() {
            return guard && guard->_attemptIsCurrent(*attempt);
        };
        const BackendSession stored =
            co_await _saveSession(session, attempt->generation, SessionIdentity::account, stillCurrent);
        // No further check after the save: storing a different user raises m_generation, and the
        // attempt would look outdated because of its own success.
        attempt->live = false;
        co_return stored;
    } catch (...) {
        // Carried out of the handler because co_await is not allowed inside a catch block, and the
        // revocation below needs it.
        failure = std::current_exception();
    }
    attempt->live = false;
    if (received && self)
        co_await _revoke(*received);
    std::rethrow_exception(failure);
}

void NakamaService::cancelPendingAuthentication()
{
    // Only ticket attempts compare this counter, so a cancelled sign-in does not disturb calls
    // running under the present session, as a raised m_generation would.
    ++m_authenticationCounter;
    m_ticket.forget();
}

// ---------------------------------------------------------------- sign-out

QCoro::Task<> NakamaService::signOut()
{
    // A second caller joins the sign-out under way and shares its outcome.
    if (const auto running = m_signOut.running()) {
        co_await running->wait();
        co_return;
    }
    // Raised first, so that everything already waiting drops its result when it resumes, and no
    // save begun under the old value can go through.
    ++m_generation;
    m_signOutUnfinished = true;
    cancelPendingAuthentication();
    m_restore.forget();
    // A retry after a failed sign-out still ends the session that the first
    // attempt took out of use, even though the device no longer stores it.
    const std::optional<BackendSession> previous = m_current ? m_current : m_sessionToEnd;
    // Kept until the last storage step succeeds, which is what a retry finds when m_current is
    // already empty.
    m_sessionToEnd = previous;
    // Cleared before the steps can run, so that nothing treats the session
    // being ended as the one in use.
    m_current.reset();

    // The whole sequence runs as one piece of custody, so another custody operation such as a save
    // does not come between its steps.
    QCoro::Task<> running = m_signOut.run([this, previous]() {
        return m_store->inCustody<void>([this, previous]() { return _signOutStorageSteps(previous); });
    });

    // Emitted after the steps have been started, so that a slot asking for a session meets the
    // sign-out and not the old state.
    emit changed();
    co_await std::move(running);
}

// ---------------------------------------------------------------- user id, lookups

QCoro::Task<std::optional<QString>> NakamaService::localUserId()
{
    QPointer<NakamaService> self(this);
    // This lookup reads only memory and storage and never contacts the server. Unreadable storage,
    // an unfinished sign-out and an empty user id all give no id rather than an error.
    if (m_signOutUnfinished)
        co_return std::nullopt;
    const int generation = m_generation;
    if (m_current)
        co_return QString(m_current->userId);
    std::optional<BackendSession> found;
    try {
        const auto stored = co_await _restoreSecureSession();
        if (!self)
            co_return std::nullopt;
        found = stored ? std::optional(stored->session) : m_store->readLegacy();
    } catch (...) {
        co_return std::nullopt;
    }
    // The state may have moved during the read, so both conditions are tested again before the
    // stored id is trusted.
    if (m_generation != generation || m_signOutUnfinished || !found || found->userId.isEmpty())
        co_return std::nullopt;
    co_return found->userId;
}

QCoro::Task<bool> NakamaService::playerExists(QString userId)
{
    QPointer<NakamaService> self(this);
    QStringList ids;
    ids.append(userId);
    std::function<QCoro::Task<QList<NakamaUser>>(BackendSession)> call = [self, ids](BackendSession session) {
        if (!self)
            throw NakamaSessionChangedException();
        return self->_users(std::move(session), ids);
    };
    QCoro::Task<QList<NakamaUser>> renewing = _callRenewing<QList<NakamaUser>>(std::move(call));
    const QList<NakamaUser> users = co_await std::move(renewing);
    // The answer is searched for the id asked for; a list without it means the player does not
    // exist.
    for (const NakamaUser &user : users) {
        if (user.id == userId)
            co_return true;
    }
    co_return false;
}

QCoro::Task<QList<NakamaUser>> NakamaService::_users(BackendSession session, QStringList ids)
{
    try {
        QCoro::Task<QList<NakamaUser>> lookup = _client().getUsers(std::move(session), std::move(ids));
        co_return co_await std::move(lookup);
    } catch (const NakamaApiException &e) {
        // A refusal with a status code is turned into the exception type that _callRenewing looks
        // at. Without this an expired access token would not lead to a renewal. One without a code
        // passes on unchanged.
        if (e.code())
            throw PlatformRpcException(*e.code(), e.message());
        throw;
    }
}

QCoro::Task<Json> NakamaService::account(std::optional<BackendSession> targetSession)
{
    QPointer<NakamaService> self(this);
    const QString id = QString::fromUtf8("app_platform_account");
    // Without a target the call goes by the session in use and gets the full renewal of
    // _callRenewing.
    if (!targetSession)
        co_return co_await rpc(id);
    std::optional<Json> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> first = _rpc(*targetSession, id, Json::object());
        answer = co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    if (answer)
        co_return std::move(*answer);
    if (!self)
        throw NakamaSessionChangedException();
    // Only a refused access token is worth a refresh; other failures go to the caller as they
    // came.
    if (!isUnauthenticated(failure))
        std::rethrow_exception(failure);
    // The session is not the one in use (a sign-in checks it before storing
    // it), so it is renewed here for this call alone and not stored.
    std::optional<BackendSession> renewed;
    try {
        QCoro::Task<BackendSession> refreshing = _client().refreshSession(*targetSession);
        renewed = co_await std::move(refreshing);
    } catch (...) {
    }
    if (!self)
        throw NakamaSessionChangedException();
    // When the refresh fails as well, the caller gets the first failure, not that of the refresh.
    if (!renewed)
        std::rethrow_exception(failure);
    if (renewed->userId != targetSession->userId)
        throw NakamaSessionChangedException();
    QCoro::Task<Json> second = _rpc(*renewed, id, Json::object());
    co_return co_await std::move(second);
}

QCoro::Task<Json> NakamaService::prepareGuestClaim()
{
    const QString id = QString::fromUtf8("app_platform_prepare_guest_claim");
    co_return co_await rpc(id);
}

QCoro::Task<Json> NakamaService::claimGuest(QString claimToken, QString idempotencyKey, BackendSession session)
{
    Json payload = Json::object();
    payload["claim_token"] = claimToken.toStdString();
    payload["idempotency_key"] = idempotencyKey.toStdString();
    const QString id = QString::fromUtf8("app_platform_claim_guest");
    // Sent once with exactly the session given, without renewal, unlike prepareGuestClaim, which
    // uses the session in use.
    co_return co_await _rpc(session, id, payload);
}

// ---------------------------------------------------------------- RPC

QCoro::Task<Json> NakamaService::_rpc(BackendSession session, QString id, Json payload)
{
    return _rpcText(std::move(session), std::move(id), compactJson(payload));
}

QCoro::Task<Json> NakamaService::_rpcText(BackendSession session, QString id, std::string payloadText,
                                          std::optional<qint64> maxAnswerBytes)
{
    // The server takes the payload as a JSON string holding the JSON text.
    const Json body = std::move(payloadText);
    std::optional<QString> answer;
    try {
        // Serialising the text a second time wraps and escapes it: the payload {"a":1} goes out as
        // "{\"a\":1}".
        answer = co_await _client().rpc(session, id, QByteArray::fromStdString(compactJson(body)), maxAnswerBytes);
    } catch (const NakamaApiException &e) {
        if (e.code())
            throw PlatformRpcException(*e.code(), e.message());
        throw;
    }
    // Callers are promised a JSON object, so a missing payload and one that is not an object both
    // count as protocol failures.
    if (!answer)
        throw NakamaProtocolException(id + QString::fromUtf8(" returned no response."));
    auto decoded = json_util::tryParse(answer->toUtf8());
    if (!decoded || !decoded->is_object())
        throw NakamaProtocolException(id + QString::fromUtf8(" returned an invalid response."));
    co_return std::move(*decoded);
}

bool NakamaService::_userMovedFrom(int generation, const BackendSession &used) const
{
    // New tokens for the same user are no move; a raised generation, no session at all or another
    // user is.
    return m_generation != generation || !m_current || m_current->userId != used.userId;
}

QCoro::Task<Json> NakamaService::rpc(QString id, Json payload)
{
    return _rpcCall(std::move(id), compactJson(payload));
}

QCoro::Task<Json> NakamaService::rpc(QString id, OrderedJson payload)
{
    return _rpcCall(std::move(id), compactJson(payload));
}

QCoro::Task<Json> NakamaService::rpcWithAnswerBound(QString id, Json payload, qint64 maxAnswerBytes)
{
    return _rpcCall(std::move(id), compactJson(payload), maxAnswerBytes);
}

QCoro::Task<Json> NakamaService::_rpcCall(QString id, std::string payload, std::optional<qint64> maxAnswerBytes)
{
    QPointer<NakamaService> self(this);
    // Holds self rather than this, because the call may be made again after waits during which the
    // service can be destroyed. The payload is copied for the same reason: each attempt needs it.
    std::function<QCoro::Task<Json>(BackendSession)> call = [self, id, payload, maxAnswerBytes](BackendSession session) {
        if (!self)
            throw NakamaSessionChangedException();
        return self->_rpcText(std::move(session), id, payload, maxAnswerBytes);
    };
    QCoro::Task<Json> renewing = _callRenewing<Json>(std::move(call));
    co_return co_await std::move(renewing);
}

// Runs call with the session in use and, when the server refuses the access token, up to twice
// more: once with a refreshed session and once with a newly authenticated one. The other failures
// are not retried. After each wait the result counts only if the same user is still in use, so an
// answer never reaches the caller under another user's session.
template<typename T>
QCoro::Task<T> NakamaService::_callRenewing(std::function<QCoro::Task<T>(BackendSession)> call)
{
    QPointer<NakamaService> self(this);
    const BackendSession used = co_await ensureGuestSession();
    if (!self)
        throw NakamaSessionChangedException();
    // Read after ensureGuestSession, which may itself raise the generation while it settles the
    // session.
    const int generation = m_generation;
    std::optional<T> answer;
    std::exception_ptr failure;
    try {
        // Temporaries with destructors are kept out of co_await expressions (g++ 12).
        QCoro::Task<T> first = call(used);
        answer = co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        throw NakamaSessionChangedException();
    if (!failure) {
        if (_userMovedFrom(generation, used))
            throw NakamaSessionChangedException();
        co_return std::move(*answer);
    }
    int code = 0;
    // An exception of another type leaves the coroutine at this rethrow, without a renewal.
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformRpcException &e) {
        code = e.code();
    }
    if (_userMovedFrom(generation, used))
        throw NakamaSessionChangedException();
    if (code != 16)
        std::rethrow_exception(failure);

    const BackendSession renewed = co_await _refreshAfterUnauthenticated(used);
    if (!self || m_generation != generation)
        throw NakamaSessionChangedException();
    // The second attempt may only run for the user of the first; otherwise a request meant for one
    // player would be sent as another.
    if (renewed.userId != used.userId || !m_current || m_current->userId != used.userId)
        throw NakamaSessionChangedException();
    std::optional<T> second;
    std::exception_ptr secondFailure;
    try {
        QCoro::Task<T> again = call(renewed);
        second = co_await std::move(again);
    } catch (...) {
        secondFailure = std::current_exception();
    }
    if (!self || _userMovedFrom(generation, renewed))
        throw NakamaSessionChangedException();
    // An answer that holds no value here means the call failed, and secondFailure is set.
    if (second)
        co_return std::move(*second);
    // Nakama keeps a logged-out session id refused, and a refresh keeps the
    // id: its new tokens fail the same way. That refresh counts as failed.
    if (!isUnauthenticated(secondFailure) || !sameSessionId(renewed, used))
        std::rethrow_exception(secondFailure);
    BackendSession replaced = renewed;
    // If the session in use already has a different id, another call did the replacing and this
    // one takes over its result instead of authenticating again.
    if (m_current && !sameSessionId(*m_current, renewed)) {
        replaced = *m_current; // another call already replaced it
    } else {
        QCoro::Task<BackendSession> again = _authenticateAgain(renewed, generation, nullptr);
        replaced = co_await std::move(again);
        if (!self)
            throw NakamaSessionChangedException();
        // Its refresh side still works at the server: nothing uses it now.
        if (!sameSessionId(replaced, renewed))
            _endAbandoned(renewed);
    }
    if (m_generation != generation || replaced.userId != used.userId || !m_current ||
        m_current->userId != used.userId)
        throw NakamaSessionChangedException();
    // The last attempt: whatever it throws goes to the caller.
    QCoro::Task<T> third = call(replaced);
    T result = co_await std::move(third);
    if (!self || _userMovedFrom(generation, replaced))
        throw NakamaSessionChangedException();
    co_return result;
}

QCoro::Task<BackendSession> NakamaService::_refreshAfterUnauthenticated(BackendSession refused)
{
    QPointer<NakamaService> self(this);
    const int generation = m_generation;
    // Of two calls refused with token A, the first refreshes to B. The second then finds B in use
    // and takes it without another refresh.
    if (m_current && m_current->token != refused.token)
        co_return BackendSession(*m_current);

    std::optional<BackendSession> renewed;
    std::exception_ptr failure;
    try {
        renewed = co_await _client().refreshSession(refused);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        throw NakamaSessionChangedException();
    if (renewed) {
        // A session minted for a state that has passed is ended here, before the failure is
        // reported.
        if (m_generation != generation || renewed->userId != refused.userId) {
            co_await _revoke(*renewed);
            throw NakamaSessionChangedException();
        }
        co_return co_await _saveSession(*renewed, generation, m_identity);
    }
    if (m_generation != generation)
        throw NakamaSessionChangedException();
    // Looked at again because another call may have renewed the session while this refresh was
    // failing.
    if (m_current && m_current->token != refused.token)
        co_return BackendSession(*m_current);
    QCoro::Task<BackendSession> again = _authenticateAgain(refused, generation, failure);
    co_return co_await std::move(again);
}

QCoro::Task<BackendSession> NakamaService::_authenticateAgain(BackendSession refused, int generation,
                                                              std::exception_ptr refreshFailure)
{
    QPointer<NakamaService> self(this);
    // An account is never replaced by a guest: it either keeps its sign-in and passes on the
    // failure, or is marked expired. A null refreshFailure means that the refresh worked but its
    // tokens were refused, and that counts as expired.
    if (m_identity == SessionIdentity::account) {
        // An account that merely could not reach the server is still signed in.
        if (refreshFailure && !isServerRefusal(refreshFailure))
            std::rethrow_exception(refreshFailure);
        _markExpired(refused);
        // The session in use may carry newer tokens of the same server session, so it is marked as
        // well.
        if (m_current && (m_current->token == refused.token || sameSessionId(*m_current, refused)))
            _markExpired(*m_current);
        throw NakamaSessionExpiredException();
    }
    std::optional<BackendSession> again;
    std::exception_ptr authFailure;
    try {
        // Passing the user id makes this a sign-in to the existing account only, and a session of
        // any other user is revoked.
        again = co_await _authenticateGuest(generation, refused.userId);
    } catch (...) {
        authFailure = std::current_exception();
    }
    if (again)
        co_return *again;
    if (!self)
        throw NakamaSessionChangedException();
    std::optional<PlatformRpcException> refusal;
    try {
        // Only a refusal with a code goes further. Anything else, such as a changed session or a
        // network failure, leaves from here as it was thrown.
        std::rethrow_exception(authFailure);
    } catch (const NakamaApiException &e) {
        if (!e.code())
            throw;
        refusal.emplace(*e.code(), e.message());
    }
    // The server no longer knows this player (its account was deleted): a
    // session kept in use would fail every later call the same way.
    if (refusal->code() == kNotFound && m_generation == generation) {
        QCoro::Task<> dropping = _dropDeadSession(refused);
        co_await std::move(dropping);
    }
    throw *refusal;
}

QCoro::Task<> NakamaService::_dropDeadSession(BackendSession dead)
{
    QPointer<NakamaService> self(this);
    if (!m_current || m_current->userId != dead.userId)
        co_return;
    // Memory is cleared before storage, and the raised generation makes operations under way drop
    // their results instead of saving the dead session again.
    ++m_generation;
    m_current.reset();
    m_restore.forget();
    emit changed();
    // Temporaries with destructors are kept out of co_await expressions (g++ 12).
    const QString userId = dead.userId;
    QCoro::Task<> forgetting = m_store->inCustody<void>([this, userId]() { return _forgetStoredSessionOf(userId); });
    co_await std::move(forgetting);
}

QCoro::Task<> NakamaService::_endAbandoned(BackendSession abandoned)
{
    // Goes through custody because it reads and marks revoked sessions in the store.
    return m_store->inCustody<void>([this, abandoned]() { return _endAbandonedInCustody(abandoned); });
}

QCoro::Task<> NakamaService::_endAbandonedInCustody(BackendSession abandoned)
{
    // Once: a session ended here is recorded as given up.
    if (m_store->wasRevoked(abandoned) || !SessionStore::lineage(abandoned) || _cleanupCouldAffectCurrent(abandoned))
        co_return;
    // Its own access token is refused, so the session that replaced it asks.
    if (!m_current || m_current->userId != abandoned.userId)
        co_return;
    // A copy, since m_current may change during the request.
    const BackendSession bearer = *m_current;
    // Marked before the request is sent, so a failed logout is not tried again and the session can
    // no longer be saved.
    m_store->markRevoked(abandoned);
    BackendSession ended = abandoned;
    const QDateTime now = m_options.clock->nowUtc();
    // Tokens that have already run out need no ending; emptied here, they are left out of the
    // request.
    if (ended.expiresAt <= now)
        ended.token.clear();
    if (ended.refreshExpired(now))
        ended.refreshToken.clear();
    // Neither token would end every session of the user.
    if (ended.token.isEmpty() && ended.refreshToken.isEmpty())
        co_return;
    try {
        QCoro::Task<> ending = _client().logoutWith(bearer, ended, m_options.revocationTimeout);
        co_await std::move(ending);
    } catch (...) {
        qCDebug(lcBackend) << "Logout of a guest session given up failed";
    }
}

void NakamaService::_markExpired(const BackendSession &session)
{
    m_expiredKeys.unite(SessionStore::cleanupKeys(session));
}

bool NakamaService::_markedExpired(const BackendSession &session) const
{
    // One shared key is enough, so tokens renewed from a marked session can be recognised when
    // they have a key in common with it.
    return SessionStore::cleanupKeys(session).intersects(m_expiredKeys);
}

// ---------------------------------------------------------------- stored session

QCoro::Task<BackendSession> NakamaService::_saveSession(BackendSession session, int generation,
                                                        SessionIdentity identity, std::function<bool()> stillCurrent)
{
    // Runs in custody, so a save cannot fall between the steps of a sign-out. The arguments are
    // captured by value because the work may start later.
    return m_store->inCustody<BackendSession>([this, session, generation, identity, stillCurrent]() {
        return _saveSessionInCustody(session, generation, identity, stillCurrent);
    });
}

QCoro::Task<BackendSession> NakamaService::_saveSessionInCustody(BackendSession session, int generation,
                                                                 SessionIdentity identity,
                                                                 std::function<bool()> stillCurrent)
{
    QPointer<NakamaService> self(this);
    // Joins the generation check with the caller's own condition. It is tested now and also handed
    // to the store's write.
    std::function<bool()> current = [self, generation, stillCurrent]() {
        return self && self->m_generation == generation && (!stillCurrent || stillCurrent());
    };
    if (!current())
        throw NakamaSessionChangedException();
    // A session already given up must not come back into use, even when its tokens arrive late.
    if (m_store->wasRevoked(session))
        throw NakamaSessionChangedException();
    // Without a refresh token the session could not be restored once its access token ran out.
    if (session.refreshToken.isEmpty())
        throw NakamaProtocolException(QString::fromUtf8("Nakama did not return a refresh token."));

    // Storage comes first: when the write throws, m_current and m_identity keep their former
    // values.
    co_await m_store->write(session, identity, current);
    if (!self)
        throw NakamaSessionChangedException();

    const bool userChanged = !m_current || m_current->userId != session.userId;
    const bool hadSession = m_current.has_value();
    m_identity = identity;
    m_current = session;
    if (userChanged) {
        // A first guest session changes the user from none and leaves the generation alone, so
        // calls waiting for it go on. Replacing a session of another user, or signing in to an
        // account, raises it by one.
        if (hadSession || identity == SessionIdentity::account)
            ++m_generation;
        emit changed();
    }
    co_return session;
}

QCoro::Task<std::optional<NakamaService::StoredSession>> NakamaService::_restoreSecureSession()
{
    QPointer<NakamaService> self(this);
    const int generation = m_generation;
    const std::optional<StoredEnvelope> envelope = co_await m_store->read();
    if (!self || !envelope)
        co_return std::nullopt;
    // Identity is taken over even when the envelope holds no session, but not if the state moved
    // during the read.
    if (m_generation == generation)
        m_identity = envelope->identity;
    if (!envelope->session)
        co_return std::nullopt;
    co_return StoredSession{*envelope->session, envelope->identity};
}

QCoro::Task<> NakamaService::_revoke(BackendSession session)
{
    // Takes custody first. Code that already runs inside custody calls _revokeWithinCustody
    // directly instead.
    return m_store->inCustody<void>([this, session]() { return _revokeWithinCustody(session); });
}

QCoro::Task<> NakamaService::_revokeWithinCustody(BackendSession session)
{
    QPointer<NakamaService> self(this);
    // A session that might share its server side with the one in use is left alone, since ending
    // it could sign out the present user. One without a lineage is left alone too.
    if (_cleanupCouldAffectCurrent(session) || !SessionStore::lineage(session))
        co_return;
    BackendSession ending = session;
    const QDateTime now = m_options.clock->nowUtc();
    // Logout needs an access token the server accepts, so an expired one is renewed first while
    // the refresh token still works. If that fails, the logout is tried with the old tokens.
    if (session.expiresAt < now && !session.refreshExpired(now)) {
        try {
            const BackendSession refreshed =
                co_await _client().refreshSession(session, m_options.revocationTimeout);
            // The renewed tokens are used only if they belong to the same user and the same
            // lineage.
            if (refreshed.userId == session.userId && SessionStore::lineage(refreshed) == SessionStore::lineage(session))
                ending = refreshed;
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    // Asked again because m_current may have changed during the refresh, and ending may now hold
    // other tokens.
    if (_cleanupCouldAffectCurrent(ending) || !SessionStore::lineage(ending))
        co_return;
    m_store->markRevoked(ending);
    try {
        co_await _client().logout(ending, m_options.revocationTimeout);
    } catch (...) {
        qCDebug(lcBackend) << "Logout of a session given up failed";
    }
}

bool NakamaService::_cleanupCouldAffectCurrent(const BackendSession &session) const
{
    if (!m_current)
        return false;
    // A shared key shows that both are the same session. Different users cannot affect each other.
    // For one user with two sessions, a missing lineage on either side means they cannot be told
    // apart, and the answer is yes to be careful.
    if (SessionStore::cleanupKeys(*m_current).intersects(SessionStore::cleanupKeys(session)))
        return true;
    if (m_current->userId != session.userId)
        return false;
    return !SessionStore::lineage(*m_current) || !SessionStore::lineage(session);
}

QCoro::Task<> NakamaService::_forgetStoredSessionOf(QString userId)
{
    // Only the stored session of that user goes: a newer one stays.
    QPointer<NakamaService> self(this);
    std::optional<StoredSession> stored;
    try {
        stored = co_await _restoreSecureSession();
    } catch (...) {
        co_return; // unreadable storage: the next restore meets the same server answer
    }
    if (!self)
        co_return;
    // The read above waited, so the user id decides whether the envelope still belongs to the
    // dropped player.
    if (stored && stored->session.userId == userId) {
        try {
            co_await m_store->removeEnvelope();
        } catch (...) {
            qCDebug(lcBackend) << "Stored session of a deleted player not removed";
        }
        if (!self)
            co_return;
    }
    // The legacy place is checked on its own, since _restoreSecureSession does not look there;
    // otherwise the next restore could find the dead session again.
    const auto legacy = m_store->readLegacy();
    if (legacy && legacy->userId == userId) {
        try {
            m_store->removeLegacy();
        } catch (const PreferencesError &) {
        }
    }
}

QCoro::Task<> NakamaService::_signOutStorageSteps(std::optional<BackendSession> previous)
{
    QPointer<NakamaService> self(this);
    std::optional<BackendSession> toEnd = previous;
    // Nothing was in use, so the session to end is looked up in storage. This has to happen before
    // clear removes it.
    if (!toEnd) {
        const auto stored = co_await _restoreSecureSession();
        if (!self)
            co_return;
        if (stored)
            toEnd = stored->session;
        else
            toEnd = m_store->readLegacy();
    }

    // The device forgets the session before the server is asked to end it. When this throws,
    // m_signOutUnfinished and m_sessionToEnd stay set for a retry.
    co_await m_store->clear();
    if (!self)
        co_return;

    m_identity = SessionIdentity::guest;
    if (toEnd) {
        // Called directly because these steps already hold custody. A failed logout is only logged
        // there, so it does not keep the sign-out from finishing.
        co_await _revokeWithinCustody(*toEnd);
        if (!self)
            co_return;
    }
    // Last of all: from here on ensureGuestSession may hand out sessions again.
    m_signOutUnfinished = false;
    m_sessionToEnd.reset();
}
