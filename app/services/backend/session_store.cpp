/*
 * Keeps one session on the device as a JSON envelope in the secure store, and reads or clears an
 * older token pair in the preferences. A write remembers what was stored, replaces it, drops the
 * older pair and rolls back if it fails or is superseded. Clearing removes both forms and then
 * picks a new guest device id. Apart from storage, the object remembers digests of revoked
 * sessions in memory; write() does not consult them, so a caller has to ask wasRevoked() first.
 */
#include "services/backend/session_store.h"

#include "services/backend/nakama_exceptions.h"
#include "services/storage/preferences_store.h"
#include "services/storage/secure_store.h"
#include "utils/canonical_json.h"
#include "utils/compact_json.h"
#include "utils/json_util.h"
#include "utils/random_source.h"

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

SessionStore::SessionStore(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<SecureStore> secureStore,
                           std::shared_ptr<RandomSource> random, QObject *parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_secureStore(std::move(secureStore)),
      m_random(std::move(random))
{
}

SessionStore::~SessionStore() = default;

// ---------------------------------------------------------------- reading

QCoro::Task<std::optional<StoredEnvelope>> SessionStore::read()
{
    QPointer<SessionStore> self(this);
    std::optional<QString> text;
    bool readable = true;
    // The failure is only noted here, so that a store object destroyed during the read ends
    // quietly with an empty result instead of an exception.
    try {
        text = co_await m_secureStore->read(QString::fromLatin1(kEnvelopeKey));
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
    // The size check with the `identity` check below admits exactly two shapes: both tokens, or
    // both tokens and an identity.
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
    StoredEnvelope stored;
    if (identityValue == "account")
        stored.identity = SessionIdentity::account;
    else if (identityValue == "guest")
        stored.identity = SessionIdentity::guest;
    // Tokens that yield no session still give an envelope, so the caller learns the stored
    // identity; an empty result means that no well-formed envelope was found.
    stored.session = BackendSession::fromTokens(*token, *refresh);
    co_return stored;
}

// The older form has no identity member, which is why write() labels it "unknown" when it turns
// the pair into an envelope.
std::optional<BackendSession> SessionStore::readLegacy() const
{
    try {
        const auto token = m_preferences->getString(QString::fromLatin1(kLegacyTokenKey));
        const auto refresh = m_preferences->getString(QString::fromLatin1(kLegacyRefreshKey));
        if (!token || !refresh)
            return std::nullopt;
        return BackendSession::fromTokens(*token, *refresh);
    } catch (...) {
        return std::nullopt;
    }
}

// Errors from the preferences reach the caller here, unlike in readLegacy.
std::optional<QString> SessionStore::guestDeviceId() const
{
    return m_preferences->getString(QString::fromLatin1(kGuestDeviceKey));
}

// ---------------------------------------------------------------- writing

QCoro::Task<> SessionStore::write(BackendSession session, SessionIdentity identity,
                                  std::function<bool()> stillCurrent)
{
    QPointer<SessionStore> self(this);
    // The store object's life is checked before the caller's predicate; without a predicate, being
    // alive is enough.
    auto current = [self, stillCurrent]() { return self && (!stillCurrent || stillCurrent()); };

    const QString envelopeKey = QString::fromLatin1(kEnvelopeKey);
    // Outside the try block below: if this read fails, nothing has been written and there is
    // nothing to roll back, so the error passes on as it is.
    std::optional<QString> previous = co_await m_secureStore->read(envelopeKey);
    if (!self)
        throw NakamaSessionChangedException();
    // Gives the rollback something to restore for a device that still has only the older pair,
    // which removeLegacy() may already have deleted by then.
    if (!previous) {
        const auto legacyToken = m_preferences->getString(QString::fromLatin1(kLegacyTokenKey));
        const auto legacyRefresh = m_preferences->getString(QString::fromLatin1(kLegacyRefreshKey));
        if (legacyToken && legacyRefresh) {
            OrderedJson legacy;
            legacy["token"] = legacyToken->toStdString();
            legacy["refresh_token"] = legacyRefresh->toStdString();
            legacy["identity"] = "unknown";
            previous = json_util::toQString(compactJson(legacy));
        }
    }
    if (!current())
        throw NakamaSessionChangedException();

    OrderedJson envelope;
    envelope["token"] = session.token.toStdString();
    envelope["refresh_token"] = session.refreshToken.toStdString();
    envelope["identity"] = identityText(identity);
    const QString written = json_util::toQString(compactJson(envelope));

    std::exception_ptr failure;
    try {
        co_await m_secureStore->write(envelopeKey, written);
        // The caller's predicate may have turned false during the write; the envelope just stored
        // is then undone.
        if (!current())
            throw NakamaSessionChangedException();
        // Only after the envelope is in place, so that the tokens are not missing from both stores
        // at once.
        removeLegacy();
        if (!current())
            throw NakamaSessionChangedException();
    } catch (...) {
        failure = std::current_exception();
    }
    // Handled outside the catch block, where co_await is allowed.
    if (failure) {
        if (self)
            co_await rollback(written, previous);
        if (isSessionChanged(failure) || !self)
            throw NakamaSessionChangedException();
        throw NakamaConfigurationException(storageUnavailable());
    }
}

// Failures are dropped on purpose: write() is already about to throw, and its reason is the one
// that counts.
QCoro::Task<> SessionStore::rollback(QString written, std::optional<QString> previous)
{
    // Only undo our own write; anything else found there is left alone.
    try {
        const QString key = QString::fromLatin1(kEnvelopeKey);
        const std::optional<QString> now = co_await m_secureStore->read(key);
        if (now != written)
            co_return;
        if (previous)
            co_await m_secureStore->write(key, *previous);
        else
            co_await m_secureStore->remove(key);
    } catch (...) {
    }
}

QCoro::Task<> SessionStore::removeEnvelope()
{
    co_await m_secureStore->remove(QString::fromLatin1(kEnvelopeKey));
}

void SessionStore::removeLegacy()
{
    m_preferences->remove(QString::fromLatin1(kLegacyTokenKey));
    m_preferences->remove(QString::fromLatin1(kLegacyRefreshKey));
}

QCoro::Task<> SessionStore::clear()
{
    QPointer<SessionStore> self(this);
    bool deleted = true;
    try {
        co_await removeEnvelope();
    } catch (...) {
        deleted = false;
    }
    if (!self)
        co_return;
    // If the envelope could not be removed, the older pair and the guest id stay untouched, and a
    // repeated call starts again from the top.
    if (!deleted)
        throw NakamaConfigurationException(storageUnavailable());

    try {
        removeLegacy();
    } catch (const PreferencesError &) {
        throw NakamaConfigurationException(QString::fromUtf8("Previous session storage could not be cleared."));
    }

    // Every guest after a sign-out is a new user at the server.
    const QByteArray seed = m_random->bytes(32);
    // The base64url alphabet with its padding is plain ASCII, so the Latin-1 conversion loses
    // nothing.
    const QString guestDevice = QString::fromUtf8("guest-") + QString::fromLatin1(seed.toBase64(QByteArray::Base64UrlEncoding));
    try {
        m_preferences->setString(QString::fromLatin1(kGuestDeviceKey), guestDevice);
    } catch (const PreferencesError &) {
        throw NakamaConfigurationException(QString::fromUtf8("Guest identity storage could not be updated."));
    }
}

// ---------------------------------------------------------------- sessions given up

bool SessionStore::wasRevoked(const BackendSession &session) const
{
    // Catches the same token as well as a refreshed one, since both sessions then share the
    // lineage key.
    if (cleanupKeys(session).intersects(m_revokedCleanupKeys))
        return true;
    // The user digest counts only for a session without a lineage. A user with one revoked session
    // can therefore sign in again, as long as the new tokens show a lineage of their own.
    return !lineage(session) && m_revokedUserDigests.contains(contentDigest(session.userId));
}

// Entries are only added, so a session stays revoked for the life of this object.
void SessionStore::markRevoked(const BackendSession &session)
{
    m_revokedCleanupKeys.unite(cleanupKeys(session));
    m_revokedUserDigests.insert(contentDigest(session.userId));
}

// Both tokens must name session.userId and agree on `tid`; one token that is empty, oversized or
// undecodable leaves the session without a lineage.
std::optional<QString> SessionStore::lineage(const BackendSession &session)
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
        const QString value = contentDigest(compactJson(Json::array({uid->toStdString(), *tid})));
        // Compares the refresh token's digest with the access token's; on the first pass `lineage`
        // is still empty.
        if (lineage && *lineage != value)
            return std::nullopt;
        lineage = value;
    }
    return lineage;
}

// Two sessions are treated as related when these sets intersect. After a refresh with new tokens
// but the same uid and tid, both token digests differ and only the lineage key still matches.
QSet<QString> SessionStore::cleanupKeys(const BackendSession &session)
{
    QSet<QString> keys{contentDigest(session.token)};
    if (!session.refreshToken.isEmpty())
        keys.insert(contentDigest(session.refreshToken));
    if (const auto found = lineage(session))
        keys.insert(*found);
    return keys;
}
