#pragma once

#include "services/backend/backend_session.h"
#include "utils/serial_queue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PreferencesStore;
class RandomSource;
class SecureStore;

enum class SessionIdentity { unknown, guest, account };

// The stored envelope as read: its identity even when its tokens no longer
// make a session.
struct StoredEnvelope {
    SessionIdentity identity = SessionIdentity::unknown;
    std::optional<BackendSession> session;
};

// Where the game-server session is kept on the device: the envelope in the
// encrypted store, the older clear-text form in the preferences (read, moved
// into the envelope, removed), the guest device id a sign-out replaces, and
// the record of sessions given up, so that none of them is stored again.
// Steps that change what is stored run one after another on its custody
// chain. Failures are the session service's exceptions with their texts.
class SessionStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kEnvelopeKey = "nakama_session_v2";
    static constexpr const char *kLegacyTokenKey = "nakama_session_token_v1";
    static constexpr const char *kLegacyRefreshKey = "nakama_refresh_token_v1";
    static constexpr const char *kGuestDeviceKey = "nakama_guest_device_v1";

    SessionStore(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<SecureStore> secureStore,
                 std::shared_ptr<RandomSource> random, QObject *parent = nullptr);
    ~SessionStore() override;

    // Runs `step` after every step queued before it; a failed step does not
    // hold up the next.
    template<typename T>
    QCoro::Task<T> inCustody(std::function<QCoro::Task<T>()> step)
    {
        return m_custody.enqueue<T>(std::move(step));
    }

    // The envelope; none when there is none or it is malformed. Throws
    // NakamaConfigurationException when the encrypted store cannot be read.
    QCoro::Task<std::optional<StoredEnvelope>> read();
    // The older form; none when it is incomplete or unreadable.
    std::optional<BackendSession> readLegacy() const;
    // Writes the envelope and removes the older form; on a failure puts back
    // what was there. Throws NakamaSessionChangedException when `stillCurrent`
    // turns false on the way, NakamaConfigurationException when storage fails.
    QCoro::Task<> write(BackendSession session, SessionIdentity identity, std::function<bool()> stillCurrent);
    // Removes the envelope; throws what the encrypted store throws.
    QCoro::Task<> removeEnvelope();
    // Removes the older form; throws PreferencesError.
    void removeLegacy();
    // The sign-out's storage: removes both forms and gives the next guest a
    // device id of its own. Throws NakamaConfigurationException naming the
    // step that failed.
    QCoro::Task<> clear();

    // The guest device id a sign-out left; none before the first sign-out.
    std::optional<QString> guestDeviceId() const;

    // Whether `session` (or, when its lineage is unknown, its user) was given up.
    bool wasRevoked(const BackendSession &session) const;
    void markRevoked(const BackendSession &session);

    // The digest of the user and token id both tokens name; none when they
    // disagree or either lacks one.
    static std::optional<QString> lineage(const BackendSession &session);
    // The digests by which a given-up session is recognised again.
    static QSet<QString> cleanupKeys(const BackendSession &session);

private:
    QCoro::Task<> rollback(QString written, std::optional<QString> previous);

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<SecureStore> m_secureStore;
    std::shared_ptr<RandomSource> m_random;
    SerialQueue m_custody;
    QSet<QString> m_revokedCleanupKeys;
    QSet<QString> m_revokedUserDigests;
};
