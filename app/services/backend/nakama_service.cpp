#include "services/backend/nakama_service.h"

#include "config/build_config.h"
#include "message_channel.h"
#include "utils/canonical_json.h"
#include "services/backend/device_id_service.h"
#include "utils/deadline.h"
#include "services/network/http_client.h"
#include "utils/service_locator.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr std::chrono::seconds kExpiryMargin{120};

QString storageUnavailable()
{
    return QString::fromUtf8("Encrypted device session storage is unavailable.");
}

const char *identityText(SessionIdentity identity)
{
    switch (identity) {
    case SessionIdentity::guest: return "guest";
    case SessionIdentity::account: return "account";
    case SessionIdentity::unknown: break;
    }
    return "unknown";
}

bool isLoopbackHost(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSessionChanged(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NakamaSessionChangedException &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Runs a held operation to its end: the holder forgets it (when it still
// holds this one) before its waiters hear the outcome, so a waiter that
// starts again starts afresh.
template<typename T>
QCoro::Task<> driveHeld(QCoro::Task<T> task, Completion<T> completion, QPointer<QObject> owner,
                        std::function<void()> forget)
{
    Completion<T> inner;
    co_await completeFrom<T>(std::move(task), inner);
    if (owner)
        forget();
    try {
        if constexpr (std::is_void_v<T>) {
            co_await inner.wait();
            completion.setValue();
        } else {
            completion.setValue(co_await inner.wait());
        }
    } catch (...) {
        completion.setError(std::current_exception());
    }
}

} // namespace

bool isServerRefusal(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NakamaApiException &e) {
        const int status = e.httpStatus();
        return status >= 400 && status < 500 && status != 408 && status != 429;
    } catch (...) {
        return false;
    }
}

struct NakamaService::TicketAttempt {
    bool live = true;
    int generation = 0;
    int counter = 0;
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
    requireService(m_options.preferences, "PreferencesStore");
    requireService(m_options.secureStore, "SecureStore");
    if (!m_options.clock)
        m_options.clock = Clock::system();
    if (!m_options.random)
        m_options.random = RandomSource::secure();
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

NakamaClient &NakamaService::_client()
{
    if (m_client)
        return *m_client;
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
    m_client = std::make_unique<NakamaClient>(config);
    return *m_client;
}

// ---------------------------------------------------------------- sessions

QCoro::Task<BackendSession> NakamaService::ensureGuestSession()
{
    QPointer<NakamaService> self(this);
    if (m_signOut) {
        const Completion<void> signingOut = m_signOut->completion;
        co_await signingOut.wait();
        if (!self)
            throw NakamaSessionChangedException();
        co_return co_await ensureGuestSession();
    }
    if (m_signOutUnfinished)
        throw NakamaConfigurationException(QString::fromUtf8("Secure sign-out is unfinished. Please retry sign-out."));
    if (m_ticket) {
        const Completion<BackendSession> ticket = m_ticket->completion;
        co_return co_await ticket.wait();
    }
    if (m_current && !m_current->expiresWithin(m_options.clock->nowUtc(), kExpiryMargin))
        co_return BackendSession(*m_current);
    if (m_restore) {
        const Completion<BackendSession> restore = m_restore->completion;
        co_return co_await restore.wait();
    }
    const quint64 id = ++m_nextOperationId;
    const Completion<BackendSession> restore;
    m_restore = InFlight<BackendSession>{id, restore};
    // May finish (and be forgotten) before it returns.
    driveHeld<BackendSession>(_restoreRefreshOrAuthenticate(), restore, this, [this, id]() {
        if (m_restore && m_restore->id == id)
            m_restore.reset();
    });
    co_return co_await restore.wait();
}

QCoro::Task<BackendSession> NakamaService::_restoreRefreshOrAuthenticate()
{
    QPointer<NakamaService> self(this);
    const int generation = m_generation;
    NakamaClient *client = &_client();
    std::optional<StoredSession> stored = co_await _restoreSecureSession();
    if (!self)
        throw NakamaSessionChangedException();
    if (!stored) {
        if (auto legacy = _restoreLegacySession())
            stored = StoredSession{*legacy, SessionIdentity::unknown};
    }
    if (m_generation != generation)
        throw NakamaSessionChangedException();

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
            if (m_generation == generation && usable->userId == stored->session.userId)
                co_return co_await _saveSession(*usable, generation, stored->identity);
            _revoke(*usable);
            throw NakamaSessionChangedException();
        }
        // An account that merely could not reach the server is still signed
        // in: report the way there, not an expired sign-in.
        if (stored->identity == SessionIdentity::account && !isServerRefusal(refreshFailure))
            std::rethrow_exception(refreshFailure);
    }
    if (stored && stored->identity == SessionIdentity::account)
        throw NakamaSessionExpiredException();
    co_return co_await _authenticateGuest(generation);
}

QCoro::Task<BackendSession> NakamaService::_authenticateGuest(int generation, std::optional<QString> expectedUserId)
{
    QPointer<NakamaService> self(this);
    QString deviceId = m_options.preferences->getString(QString::fromLatin1(kGuestDeviceKey)).value_or(QString());
    if (deviceId.isEmpty()) {
        deviceId = co_await m_deviceIds->get();
        if (!self)
            throw NakamaSessionChangedException();
    }
    if (m_generation != generation)
        throw NakamaSessionChangedException();
    QMap<QString, QString> vars;
    vars.insert(QString::fromUtf8("identity"), QString::fromUtf8("guest"));
    const BackendSession session = co_await _client().authenticateDevice(deviceId, !expectedUserId.has_value(), vars);
    if (!self)
        throw NakamaSessionChangedException();
    if (m_generation == generation && (!expectedUserId || session.userId == *expectedUserId))
        co_return co_await _saveSession(session, generation, SessionIdentity::guest);
    _revoke(session);
    throw NakamaSessionChangedException();
}

// ---------------------------------------------------------------- ticket sign-in

QCoro::Task<BackendSession> NakamaService::authenticateWithTicket(QString ticket, BeforeSave beforeSave,
                                                                  std::function<bool()> isCurrent)
{
    if (m_ticket) {
        const Completion<BackendSession> running = m_ticket->completion;
        co_return co_await running.wait();
    }
    const quint64 id = ++m_nextOperationId;
    const Completion<BackendSession> running;
    m_ticket = InFlight<BackendSession>{id, running};
    driveHeld<BackendSession>(_authenticateWithTicket(std::move(ticket), std::move(beforeSave), std::move(isCurrent)),
                              running, this, [this, id]() {
                                  if (m_ticket && m_ticket->id == id)
                                      m_ticket.reset();
                              });
    co_return co_await running.wait();
}

bool NakamaService::_attemptIsCurrent(const TicketAttempt &attempt) const
{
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

    static const QRegularExpression ticketPattern(QString::fromUtf8("^[A-Za-z0-9_-]{40,96}$"));
    if (!ticketPattern.match(ticket).hasMatch()) {
        attempt->live = false;
        throw NakamaProtocolException(QString::fromUtf8("Invalid sign-in ticket."));
    }
    if (m_restore) {
        const Completion<BackendSession> restore = m_restore->completion;
        std::exception_ptr restoreFailure;
        try {
            co_await restore.wait();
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
        received = session;
        if (!self)
            throw NakamaSessionChangedException();
        if (!_attemptIsCurrent(*attempt))
            throw NakamaSessionChangedException();
        if (beforeSave)
            co_await beforeSave(session);
        if (!self)
            throw NakamaSessionChangedException();
        if (!_attemptIsCurrent(*attempt))
            throw NakamaSessionChangedException();
        QPointer<NakamaService> guard = self;
        const std::function<bool()> stillCurrent = [guard, attempt]() {
            return guard && guard->_attemptIsCurrent(*attempt);
        };
        const BackendSession stored =
            co_await _saveSession(session, attempt->generation, SessionIdentity::account, stillCurrent);
        attempt->live = false;
        co_return stored;
    } catch (...) {
        failure = std::current_exception();
    }
    attempt->live = false;
    if (received && self)
        co_await _revoke(*received);
    std::rethrow_exception(failure);
}

void NakamaService::cancelPendingAuthentication()
{
    ++m_authenticationCounter;
    m_ticket.reset();
}

// ---------------------------------------------------------------- sign-out

QCoro::Task<> NakamaService::signOut()
{
    if (m_signOut) {
        const Completion<void> running = m_signOut->completion;
        co_await running.wait();
        co_return;
    }
    ++m_generation;
    m_signOutUnfinished = true;
    cancelPendingAuthentication();
    m_restore.reset();
    // A retry after a failed sign-out still ends the session that the first
    // attempt took out of use, even though the device no longer stores it.
    const std::optional<BackendSession> previous = m_current ? m_current : m_sessionToEnd;
    m_sessionToEnd = previous;
    // Cleared before the steps can run, so that nothing treats the session
    // being ended as the one in use.
    m_current.reset();

    const quint64 id = ++m_nextOperationId;
    const Completion<void> running;
    m_signOut = InFlight<void>{id, running};
    driveHeld<void>(_withCustody<void>([this, previous]() { return _signOutStorageSteps(previous); }), running, this,
                    [this, id]() {
                        if (m_signOut && m_signOut->id == id)
                            m_signOut.reset();
                    });

    emit changed();
    co_await running.wait();
}

QCoro::Task<> NakamaService::_signOutStorageSteps(std::optional<BackendSession> previous)
{
    QPointer<NakamaService> self(this);
    std::optional<BackendSession> toEnd = previous;
    if (!toEnd) {
        const auto stored = co_await _restoreSecureSession();
        if (!self)
            co_return;
        if (stored)
            toEnd = stored->session;
        else
            toEnd = _restoreLegacySession();
    }

    bool deleted = true;
    try {
        co_await m_options.secureStore->remove(QString::fromLatin1(kEnvelopeKey));
    } catch (...) {
        deleted = false;
    }
    if (!self)
        co_return;
    if (!deleted)
        throw NakamaConfigurationException(storageUnavailable());

    try {
        m_options.preferences->remove(QString::fromLatin1(kLegacyTokenKey));
        m_options.preferences->remove(QString::fromLatin1(kLegacyRefreshKey));
    } catch (const PreferencesError &) {
        throw NakamaConfigurationException(QString::fromUtf8("Previous session storage could not be cleared."));
    }

    // Every guest after a sign-out is a new user at the server.
    const QByteArray seed = m_options.random->bytes(32);
    const QString guestDevice = QString::fromUtf8("guest-") + QString::fromLatin1(seed.toBase64(QByteArray::Base64UrlEncoding));
    try {
        m_options.preferences->setString(QString::fromLatin1(kGuestDeviceKey), guestDevice);
    } catch (const PreferencesError &) {
        throw NakamaConfigurationException(QString::fromUtf8("Guest identity storage could not be updated."));
    }

    m_identity = SessionIdentity::guest;
    if (toEnd) {
        co_await _revokeWithinCustody(*toEnd);
        if (!self)
            co_return;
    }
    m_signOutUnfinished = false;
    m_sessionToEnd.reset();
}

// ---------------------------------------------------------------- user id, lookups

QCoro::Task<std::optional<QString>> NakamaService::localUserId()
{
    QPointer<NakamaService> self(this);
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
        found = stored ? std::optional(stored->session) : _restoreLegacySession();
    } catch (...) {
        co_return std::nullopt;
    }
    if (m_generation != generation || m_signOutUnfinished || !found || found->userId.isEmpty())
        co_return std::nullopt;
    co_return found->userId;
}

QCoro::Task<bool> NakamaService::playerExists(QString userId)
{
    QPointer<NakamaService> self(this);
    const BackendSession session = co_await ensureGuestSession();
    if (!self)
        throw NakamaSessionChangedException();
    QList<NakamaUser> users;
    QStringList ids;
    ids.append(userId);
    try {
        users = co_await _client().getUsers(session, ids);
    } catch (const NakamaApiException &e) {
        if (e.code())
            throw PlatformRpcException(*e.code(), e.message());
        throw;
    }
    for (const NakamaUser &user : users) {
        if (user.id == userId)
            co_return true;
    }
    co_return false;
}

QCoro::Task<Json> NakamaService::account(std::optional<BackendSession> targetSession)
{
    const QString id = QString::fromUtf8("app_platform_account");
    if (targetSession)
        co_return co_await _rpc(*targetSession, id, Json::object());
    co_return co_await rpc(id);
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
    co_return co_await _rpc(session, id, payload);
}

// ---------------------------------------------------------------- RPC

QCoro::Task<Json> NakamaService::_rpc(BackendSession session, QString id, Json payload)
{
    // The server takes the payload as a JSON string holding the JSON text.
    const Json body = payload.dump();
    std::optional<QString> answer;
    try {
        answer = co_await _client().rpc(session, id, QByteArray::fromStdString(body.dump()));
    } catch (const NakamaApiException &e) {
        if (e.code())
            throw PlatformRpcException(*e.code(), e.message());
        throw;
    }
    if (!answer)
        throw NakamaProtocolException(id + QString::fromUtf8(" returned no response."));
    auto decoded = json_util::tryParse(answer->toUtf8());
    if (!decoded || !decoded->is_object())
        throw NakamaProtocolException(id + QString::fromUtf8(" returned an invalid response."));
    co_return std::move(*decoded);
}

bool NakamaService::_userMovedFrom(int generation, const BackendSession &used) const
{
    return m_generation != generation || !m_current || m_current->userId != used.userId;
}

QCoro::Task<Json> NakamaService::rpc(QString id, Json payload)
{
    QPointer<NakamaService> self(this);
    const BackendSession used = co_await ensureGuestSession();
    if (!self)
        throw NakamaSessionChangedException();
    const int generation = m_generation;
    std::optional<Json> answer;
    std::exception_ptr failure;
    try {
        answer = co_await _rpc(used, id, payload);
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
    if (renewed.userId != used.userId || !m_current || m_current->userId != used.userId)
        throw NakamaSessionChangedException();
    Json second = co_await _rpc(renewed, id, std::move(payload));
    if (!self || _userMovedFrom(generation, renewed))
        throw NakamaSessionChangedException();
    co_return second;
}

QCoro::Task<BackendSession> NakamaService::_refreshAfterUnauthenticated(BackendSession refused)
{
    QPointer<NakamaService> self(this);
    const int generation = m_generation;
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
        if (m_generation != generation || renewed->userId != refused.userId) {
            co_await _revoke(*renewed);
            throw NakamaSessionChangedException();
        }
        co_return co_await _saveSession(*renewed, generation, m_identity);
    }
    if (m_generation != generation)
        throw NakamaSessionChangedException();
    if (m_current && m_current->token != refused.token)
        co_return BackendSession(*m_current);
    if (m_identity == SessionIdentity::account) {
        if (!isServerRefusal(failure))
            std::rethrow_exception(failure);
        throw NakamaSessionExpiredException();
    }
    co_return co_await _authenticateGuest(generation, refused.userId);
}

// ---------------------------------------------------------------- storage

template<typename T>
QCoro::Task<T> NakamaService::_withCustody(std::function<QCoro::Task<T>()> step)
{
    return m_custody.enqueue<T>(std::move(step));
}

QCoro::Task<BackendSession> NakamaService::_saveSession(BackendSession session, int generation,
                                                        SessionIdentity identity, std::function<bool()> stillCurrent)
{
    return _withCustody<BackendSession>([this, session, generation, identity, stillCurrent]() {
        return _saveSessionInCustody(session, generation, identity, stillCurrent);
    });
}

QCoro::Task<BackendSession> NakamaService::_saveSessionInCustody(BackendSession session, int generation,
                                                                 SessionIdentity identity,
                                                                 std::function<bool()> stillCurrent)
{
    QPointer<NakamaService> self(this);
    auto current = [self, generation, stillCurrent]() {
        return self && self->m_generation == generation && (!stillCurrent || stillCurrent());
    };
    if (!current())
        throw NakamaSessionChangedException();
    const QSet<QString> keys = _sessionCleanupKeys(session);
    if (keys.intersects(m_revokedCleanupKeys))
        throw NakamaSessionChangedException();
    if (!_sessionLineages(session) && m_revokedUserDigests.contains(contentDigest(session.userId)))
        throw NakamaSessionChangedException();
    if (session.refreshToken.isEmpty())
        throw NakamaProtocolException(QString::fromUtf8("Nakama did not return a refresh token."));

    const QString envelopeKey = QString::fromLatin1(kEnvelopeKey);
    std::optional<QString> previous = co_await m_options.secureStore->read(envelopeKey);
    if (!self)
        throw NakamaSessionChangedException();
    if (!previous) {
        const auto legacyToken = m_options.preferences->getString(QString::fromLatin1(kLegacyTokenKey));
        const auto legacyRefresh = m_options.preferences->getString(QString::fromLatin1(kLegacyRefreshKey));
        if (legacyToken && legacyRefresh) {
            OrderedJson legacy;
            legacy["token"] = legacyToken->toStdString();
            legacy["refresh_token"] = legacyRefresh->toStdString();
            legacy["identity"] = "unknown";
            previous = json_util::toQString(legacy.dump());
        }
    }
    if (!current())
        throw NakamaSessionChangedException();

    OrderedJson envelope;
    envelope["token"] = session.token.toStdString();
    envelope["refresh_token"] = session.refreshToken.toStdString();
    envelope["identity"] = identityText(identity);
    const QString written = json_util::toQString(envelope.dump());

    std::exception_ptr failure;
    try {
        co_await m_options.secureStore->write(envelopeKey, written);
        if (!current())
            throw NakamaSessionChangedException();
        m_options.preferences->remove(QString::fromLatin1(kLegacyTokenKey));
        m_options.preferences->remove(QString::fromLatin1(kLegacyRefreshKey));
        if (!current())
            throw NakamaSessionChangedException();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self)
            co_await _rollback(written, previous);
        if (isSessionChanged(failure) || !self)
            throw NakamaSessionChangedException();
        throw NakamaConfigurationException(storageUnavailable());
    }

    const bool userChanged = !m_current || m_current->userId != session.userId;
    const bool hadSession = m_current.has_value();
    m_identity = identity;
    m_current = session;
    if (userChanged) {
        if (hadSession || identity == SessionIdentity::account)
            ++m_generation;
        emit changed();
    }
    co_return session;
}

QCoro::Task<> NakamaService::_rollback(QString written, std::optional<QString> previous)
{
    // Only undo our own write; anything else found there is left alone.
    try {
        const QString key = QString::fromLatin1(kEnvelopeKey);
        const std::optional<QString> now = co_await m_options.secureStore->read(key);
        if (now != written)
            co_return;
        if (previous)
            co_await m_options.secureStore->write(key, *previous);
        else
            co_await m_options.secureStore->remove(key);
    } catch (...) {
    }
}

QCoro::Task<std::optional<NakamaService::StoredSession>> NakamaService::_restoreSecureSession()
{
    QPointer<NakamaService> self(this);
    const int generation = m_generation;
    std::optional<QString> text;
    bool readable = true;
    try {
        text = co_await m_options.secureStore->read(QString::fromLatin1(kEnvelopeKey));
    } catch (...) {
        readable = false;
    }
    if (!self)
        co_return std::nullopt;
    if (!readable)
        throw NakamaConfigurationException(storageUnavailable());
    if (!text)
        co_return std::nullopt;
    const auto envelope = json_util::tryParse(text->toUtf8());
    if (!envelope || !envelope->is_object() || envelope->size() < 2 || envelope->size() > 3)
        co_return std::nullopt;
    const auto token = json_util::optQString(*envelope, "token");
    const auto refresh = json_util::optQString(*envelope, "refresh_token");
    if (!token || !refresh)
        co_return std::nullopt;
    // Any third member is read as the identity; an unknown one counts as "unknown".
    if (envelope->size() == 3 && !envelope->contains("identity"))
        co_return std::nullopt;
    const auto identityValue = json_util::optString(*envelope, "identity");
    SessionIdentity identity = SessionIdentity::unknown;
    if (identityValue == "account")
        identity = SessionIdentity::account;
    else if (identityValue == "guest")
        identity = SessionIdentity::guest;
    if (m_generation == generation)
        m_identity = identity;
    const auto session = BackendSession::fromTokens(*token, *refresh);
    if (!session)
        co_return std::nullopt;
    co_return StoredSession{*session, identity};
}

std::optional<BackendSession> NakamaService::_restoreLegacySession() const
{
    try {
        const auto token = m_options.preferences->getString(QString::fromLatin1(kLegacyTokenKey));
        const auto refresh = m_options.preferences->getString(QString::fromLatin1(kLegacyRefreshKey));
        if (!token || !refresh)
            return std::nullopt;
        return BackendSession::fromTokens(*token, *refresh);
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<> NakamaService::_revoke(BackendSession session)
{
    return _withCustody<void>([this, session]() { return _revokeWithinCustody(session); });
}

QCoro::Task<> NakamaService::_revokeWithinCustody(BackendSession session)
{
    QPointer<NakamaService> self(this);
    if (_cleanupCouldAffectCurrent(session) || !_sessionLineages(session))
        co_return;
    BackendSession ending = session;
    const QDateTime now = m_options.clock->nowUtc();
    if (session.expiresAt < now && !session.refreshExpired(now)) {
        try {
            const BackendSession refreshed =
                co_await _client().refreshSession(session, m_options.revocationTimeout);
            if (refreshed.userId == session.userId && _sessionLineages(refreshed) == _sessionLineages(session))
                ending = refreshed;
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    if (_cleanupCouldAffectCurrent(ending) || !_sessionLineages(ending))
        co_return;
    m_revokedCleanupKeys.unite(_sessionCleanupKeys(ending));
    m_revokedUserDigests.insert(contentDigest(ending.userId));
    try {
        co_await _client().logout(ending, m_options.revocationTimeout);
    } catch (...) {
    }
}

bool NakamaService::_cleanupCouldAffectCurrent(const BackendSession &session) const
{
    if (!m_current)
        return false;
    if (_sessionCleanupKeys(*m_current).intersects(_sessionCleanupKeys(session)))
        return true;
    if (m_current->userId != session.userId)
        return false;
    return !_sessionLineages(*m_current) || !_sessionLineages(session);
}

std::optional<QString> NakamaService::_sessionLineages(const BackendSession &session)
{
    std::optional<QString> lineage;
    for (const QString *token : {&session.token, &session.refreshToken}) {
        if (token->isEmpty() || token->size() > 32768)
            return std::nullopt;
        const auto claims = decodeTokenClaims(*token);
        if (!claims)
            return std::nullopt;
        const auto uid = json_util::optQString(*claims, "uid");
        const auto tid = json_util::optString(*claims, "tid");
        if (!uid || *uid != session.userId || !tid || tid->empty())
            return std::nullopt;
        const QString value = contentDigest(Json::array({uid->toStdString(), *tid}).dump());
        if (lineage && *lineage != value)
            return std::nullopt;
        lineage = value;
    }
    return lineage;
}

QSet<QString> NakamaService::_sessionCleanupKeys(const BackendSession &session)
{
    QSet<QString> keys{contentDigest(session.token)};
    if (!session.refreshToken.isEmpty())
        keys.insert(contentDigest(session.refreshToken));
    if (const auto lineage = _sessionLineages(session))
        keys.insert(*lineage);
    return keys;
}
