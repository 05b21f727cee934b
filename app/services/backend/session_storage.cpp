// The steps of the session service that touch the stored session: the
// envelope in the encrypted store and the older form in the preferences, the
// commit of a new session with its rollback, the revocation of sessions given
// up, and the storage steps of a sign-out. All of them run on the custody chain.
#include "services/backend/nakama_service.h"

#include "utils/canonical_json.h"
#include "utils/log.h"

#include <QPointer>

namespace {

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

// `error` must not be null, as rethrowing a null exception_ptr is undefined; the caller asks only
// after a failure was caught.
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

} // namespace

// ---------------------------------------------------------------- stored session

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
    // Asked again after each suspension, because a sign-out or another sign-in may run meanwhile.
    // `self` is tested first so that a destroyed service is not read; an empty `stillCurrent` adds
    // no condition.
    auto current = [self, generation, stillCurrent]() {
        return self && self->m_generation == generation && (!stillCurrent || stillCurrent());
    };
    if (!current())
        throw NakamaSessionChangedException();
    const QSet<QString> keys = _sessionCleanupKeys(session);
    // A session that shares a token or a lineage with one already given up must not come back into
    // storage, for instance from an answer that arrives late.
    if (keys.intersects(m_revokedCleanupKeys))
        throw NakamaSessionChangedException();
    // Without a lineage nobody can tell whether this session descends from a revoked one, so one
    // earlier revocation for the same user is enough to refuse it.
    if (!_sessionLineages(session) && m_revokedUserDigests.contains(contentDigest(session.userId)))
        throw NakamaSessionChangedException();
    if (session.refreshToken.isEmpty())
        throw NakamaProtocolException(QString::fromUtf8("Nakama did not return a refresh token."));

    const QString envelopeKey = QString::fromLatin1(kEnvelopeKey);
    // Kept for _rollback, which puts this text back if the commit fails half way.
    std::optional<QString> previous = co_await m_options.secureStore->read(envelopeKey);
    if (!self)
        throw NakamaSessionChangedException();
    // With no envelope, the older token pair is rewritten as one. The commit removes that pair
    // further down, so a rollback could not bring the session back without this copy.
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
    // The exact text matters: _rollback compares it with what the store holds to recognise this
    // write.
    const QString written = json_util::toQString(envelope.dump());

    // A handler may not contain co_await, so the exception is carried out of the catch block and
    // the rollback is awaited below.
    std::exception_ptr failure;
    try {
        co_await m_options.secureStore->write(envelopeKey, written);
        // The write suspends, so the session may have been superseded while it ran. Throwing here
        // sends control to the rollback instead of leaving a stale envelope behind.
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
        // A superseded commit keeps its own exception type, so callers can tell it from broken
        // storage; other failures become the storage message.
        if (isSessionChanged(failure) || !self)
            throw NakamaSessionChangedException();
        throw NakamaConfigurationException(storageUnavailable());
    }

    // Both flags are taken before m_current is replaced. From generation 4, a first guest session
    // leaves it at 4 but emits `changed`; a first account session, or a switch to another user,
    // makes it 5. A refresh for the same user does neither.
    const bool userChanged = !m_current || m_current->userId != session.userId;
    const bool hadSession = m_current.has_value();
    m_identity = identity;
    m_current = session;
    if (userChanged) {
        if (hadSession || identity == SessionIdentity::account)
            ++m_generation;
        // Emitted last, so that directly connected slots already see the new session, identity and
        // generation.
        emit changed();
    }
    co_return session;
}

// Best effort: errors are swallowed, so the caller reports the failure that led here and not one
// from the undo.
QCoro::Task<> NakamaService::_rollback(QString written, std::optional<QString> previous)
{
    // Only undo our own write; anything else found there is left alone.
    try {
        const QString key = QString::fromLatin1(kEnvelopeKey);
        const std::optional<QString> now = co_await m_options.secureStore->read(key);
        if (now != written)
            co_return;
        // No previous text means the store held no envelope before, so undoing the write is a
        // removal.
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
    // Taken before the read suspends, so that a restore overtaken by a user change can be
    // recognised below.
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
    // A store that cannot be read is an error, while an absent or malformed envelope is an empty
    // result. Merging the two would make broken storage look like a device that has no session.
    if (!readable)
        throw NakamaConfigurationException(storageUnavailable());
    if (!text)
        co_return std::nullopt;
    const auto envelope = json_util::tryParse(text->toUtf8());
    // Two members are the tokens alone, three add the identity; any other count is not taken for
    // an envelope.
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
    // Set only if the generation held still, or an old envelope would relabel a newer session. It
    // happens before the tokens are decoded, so the identity is kept even when they yield no
    // session.
    if (m_generation == generation)
        m_identity = identity;
    const auto session = BackendSession::fromTokens(*token, *refresh);
    if (!session)
        co_return std::nullopt;
    co_return StoredSession{*session, identity};
}

// Missing, undecodable and unreadable values all count as no legacy session, so this never throws
// to its callers.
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

// For callers already on the custody chain, such as the sign-out steps; others go through _revoke.
// The session is ended at the server only if that cannot touch the one in use, and a failure there
// is not reported.
QCoro::Task<> NakamaService::_revokeWithinCustody(BackendSession session)
{
    QPointer<NakamaService> self(this);
    if (_cleanupCouldAffectCurrent(session) || !_sessionLineages(session))
        co_return;
    BackendSession ending = session;
    const QDateTime now = m_options.clock->nowUtc();
    // An expired access token is renewed first, so that the logout has a live one to present. If
    // the refresh token has expired too, the logout is tried with the session as it is.
    if (session.expiresAt < now && !session.refreshExpired(now)) {
        try {
            const BackendSession refreshed =
                co_await _client().refreshSession(session, m_options.revocationTimeout);
            // The renewed session stands in only when user and lineage match; otherwise the logout
            // could end a different session from the one given up.
            if (refreshed.userId == session.userId && _sessionLineages(refreshed) == _sessionLineages(session))
                ending = refreshed;
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    // Asked a second time because m_current may have changed during the refresh, and `ending` may
    // now hold other tokens.
    if (_cleanupCouldAffectCurrent(ending) || !_sessionLineages(ending))
        co_return;
    // Recorded before the logout is awaited, so the keys are already refused while the request is
    // under way, and stay refused if it fails.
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
    // Any shared key is decisive: the same token, or different tokens of one lineage.
    if (_sessionCleanupKeys(*m_current).intersects(_sessionCleanupKeys(session)))
        return true;
    if (m_current->userId != session.userId)
        return false;
    // Same user but no shared key: two known lineages are then surely different, and cleanup may
    // go on. If either is unknown they might be the same, so the answer errs towards yes.
    return !_sessionLineages(*m_current) || !_sessionLineages(session);
}

// Gives one digest that names the login behind both tokens, or nothing unless each carries the
// session's user and the same non-empty `tid`. Tokens with uid "u1" and tid "t1" give the digest
// of ["u1","t1"]; if the refresh token says "t2", there is no lineage.
std::optional<QString> NakamaService::_sessionLineages(const BackendSession &session)
{
    std::optional<QString> lineage;
    for (const QString *token : {&session.token, &session.refreshToken}) {
        // Bounds the work of decoding: a token of 32768 characters is still read, one of 32769 is
        // not.
        if (token->isEmpty() || token->size() > 32768)
            return std::nullopt;
        const auto claims = decodeTokenClaims(*token);
        if (!claims)
            return std::nullopt;
        const auto uid = json_util::optQString(*claims, "uid");
        const auto tid = json_util::optString(*claims, "tid");
        if (!uid || *uid != session.userId || !tid || tid->empty())
            return std::nullopt;
        // Hashing a JSON array keeps the border between the two values: "a" with "bc" and "ab"
        // with "c" would run together if simply joined.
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
    // The lineage lets a session match its refreshed successor, whose token digests differ.
    if (const auto lineage = _sessionLineages(session))
        keys.insert(*lineage);
    return keys;
}

// ---------------------------------------------------------------- sign-out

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
    if (stored && stored->session.userId == userId) {
        try {
            co_await m_options.secureStore->remove(QString::fromLatin1(kEnvelopeKey));
        } catch (...) {
            qCDebug(lcStorage) << "Stored session of a deleted player not removed";
        }
        if (!self)
            co_return;
    }
    // Checked on its own, whatever the envelope held, since the older form may still carry this
    // user's tokens.
    const auto legacy = _restoreLegacySession();
    if (legacy && legacy->userId == userId) {
        try {
            m_options.preferences->remove(QString::fromLatin1(kLegacyTokenKey));
            m_options.preferences->remove(QString::fromLatin1(kLegacyRefreshKey));
        } catch (const PreferencesError &) {
        }
    }
}

QCoro::Task<> NakamaService::_signOutStorageSteps(std::optional<BackendSession> previous)
{
    QPointer<NakamaService> self(this);
    // The tokens must be found before the deletion below, which would leave nothing to revoke at
    // the server. If the store cannot be read, the exception ends the sign-out with nothing
    // deleted.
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
    // Stops before the guest id is replaced and before the two closing resets, so the sign-out
    // does not count as finished.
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
    // 32 bytes become 44 base64url characters, padding included, so the id is 50 characters long
    // with its prefix.
    const QString guestDevice = QString::fromUtf8("guest-") + QString::fromLatin1(seed.toBase64(QByteArray::Base64UrlEncoding));
    try {
        m_options.preferences->setString(QString::fromLatin1(kGuestDeviceKey), guestDevice);
    } catch (const PreferencesError &) {
        throw NakamaConfigurationException(QString::fromUtf8("Guest identity storage could not be updated."));
    }

    m_identity = SessionIdentity::guest;
    // The server comes after the local steps. _revokeWithinCustody swallows a failed logout, so an
    // unreachable server does not keep the device signed in.
    if (toEnd) {
        co_await _revokeWithinCustody(*toEnd);
        if (!self)
            co_return;
    }
    // Reached only when each storage step succeeded; an exception above leaves both members as
    // they were.
    m_signOutUnfinished = false;
    m_sessionToEnd.reset();
}
