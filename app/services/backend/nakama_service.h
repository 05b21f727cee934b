#pragma once

#include "services/backend/backend_session.h"
#include "services/backend/nakama_client.h"
#include "services/backend/nakama_exceptions.h"
#include "services/backend/rpc_error.h"
#include "services/backend/session_store.h"
#include "services/storage/secure_store.h"
#include "utils/clock.h"
#include "utils/joinable_operation.h"
#include "utils/json_util.h"
#include "services/storage/preferences_store.h"
#include "utils/random_source.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DeviceIdService;

// Where the service finds its server, its stores and its time. `fromBuild`
// gives the build's server; the two stores are required, a null clock or
// random source is the system's.
struct NakamaServiceOptions {
    QString endpoint;
    QString serverKey;
    // Lets a plain-HTTP endpoint on a loopback address through; for tests.
    bool allowPlainLoopback = false;
    std::chrono::milliseconds requestTimeout{30000};
    std::chrono::milliseconds ticketTimeout{15000};
    std::chrono::milliseconds revocationTimeout{8000};
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<SecureStore> secureStore;
    // Both required: the composition root passes the system ones.
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    // What the requests' deadlines run on; none: the system's. Apart from
    // `clock`, so that a test may fix the session's time and keep real deadlines.
    std::shared_ptr<Clock> deadlineClock;

    static NakamaServiceOptions fromBuild();
};

// The only owner of the game-server session: guest by device id, account by
// sign-in ticket, restore, refresh, revocation, sign-out, and the RPC wrapper.
// `changed` fires only when the session's user changes and when a sign-out
// begins.
class NakamaService : public QObject {
    Q_OBJECT
public:
    using BeforeSave = std::function<QCoro::Task<>(BackendSession)>;

    NakamaService(std::shared_ptr<DeviceIdService> deviceIds, NakamaServiceOptions options,
                  QObject *parent = nullptr);
    ~NakamaService() override;

    QUrl configuredEndpoint() const;
    // The build names a usable server (an endpoint and a server key); false
    // in an offline build, whose calls can only fail.
    bool serverConfigured() const;

    // A session that does not expire within the next 120 seconds.
    QCoro::Task<BackendSession> ensureGuestSession();
    const std::optional<BackendSession> &currentSession() const { return m_current; }

    QCoro::Task<Json> rpc(QString id, Json payload = Json::object());
    // The same, with the payload's members sent in their own order.
    QCoro::Task<Json> rpc(QString id, OrderedJson payload);
    // The same, for an answer that may be larger than the usual bound, up to
    // `maxAnswerBytes`; a larger one fails with HttpError::TooLarge.
    QCoro::Task<Json> rpcWithAnswerBound(QString id, Json payload, qint64 maxAnswerBytes);

    QCoro::Task<BackendSession> authenticateWithTicket(QString ticket, BeforeSave beforeSave,
                                                       std::function<bool()> isCurrent);
    void cancelPendingAuthentication();
    QCoro::Task<> signOut();

    QCoro::Task<std::optional<QString>> localUserId();
    QCoro::Task<bool> playerExists(QString userId);
    QCoro::Task<Json> account(std::optional<BackendSession> targetSession = std::nullopt);
    QCoro::Task<Json> prepareGuestClaim();
    QCoro::Task<Json> claimGuest(QString claimToken, QString idempotencyKey, BackendSession session);

    int generation() const { return m_generation; }
    SessionIdentity identity() const { return m_identity; }
    bool signOutUnfinished() const { return m_signOutUnfinished; }

signals:
    void changed();

private:
    struct TicketAttempt;
    struct StoredSession {
        BackendSession session;
        SessionIdentity identity;
    };

    NakamaClient &_client();
    QCoro::Task<BackendSession> _restoreRefreshOrAuthenticate();
    QCoro::Task<BackendSession> _authenticateGuest(int generation, std::optional<QString> expectedUserId = std::nullopt);
    QCoro::Task<BackendSession> _authenticateWithTicket(QString ticket, BeforeSave beforeSave,
                                                        std::function<bool()> isCurrent);
    QCoro::Task<BackendSession> _authenticateTicketChecked(QString ticket, std::shared_ptr<TicketAttempt> attempt);
    bool _attemptIsCurrent(const TicketAttempt &attempt) const;

    QCoro::Task<Json> _rpc(BackendSession session, QString id, Json payload);
    QCoro::Task<Json> _rpcText(BackendSession session, QString id, std::string payloadText,
                               std::optional<qint64> maxAnswerBytes = std::nullopt);
    QCoro::Task<Json> _rpcCall(QString id, std::string payloadText, std::optional<qint64> maxAnswerBytes = std::nullopt);
    // Runs `call` with the session in use; when the server refuses that
    // session (code 16), renews it once and calls again, dropping the answer
    // when the session's user changed meanwhile.
    template<typename T>
    QCoro::Task<T> _callRenewing(std::function<QCoro::Task<T>(BackendSession)> call);
    QCoro::Task<QList<NakamaUser>> _users(BackendSession session, QStringList ids);
    QCoro::Task<BackendSession> _refreshAfterUnauthenticated(BackendSession refused);
    // After the server refused `refused` for good: an account's sign-in has
    // expired; a guest authenticates again by its device id.
    QCoro::Task<BackendSession> _authenticateAgain(BackendSession refused, int generation,
                                                   std::exception_ptr refreshFailure);
    QCoro::Task<> _dropDeadSession(BackendSession dead);
    // A guest session given up for a fresh device sign-in of the same user:
    // ended at the server with the session that replaced it, best effort.
    QCoro::Task<> _endAbandoned(BackendSession abandoned);
    QCoro::Task<> _endAbandonedInCustody(BackendSession abandoned);
    // An account session the server no longer renews: later calls ask for a
    // sign-in at once instead of trying it again.
    void _markExpired(const BackendSession &session);
    bool _markedExpired(const BackendSession &session) const;
    bool _userMovedFrom(int generation, const BackendSession &used) const;

    // The stored session, through the store's custody chain.
    QCoro::Task<BackendSession> _saveSession(BackendSession session, int generation, SessionIdentity identity,
                                             std::function<bool()> stillCurrent = {});
    QCoro::Task<BackendSession> _saveSessionInCustody(BackendSession session, int generation,
                                                      SessionIdentity identity, std::function<bool()> stillCurrent);
    QCoro::Task<std::optional<StoredSession>> _restoreSecureSession();
    QCoro::Task<> _revoke(BackendSession session);
    QCoro::Task<> _revokeWithinCustody(BackendSession session);
    bool _cleanupCouldAffectCurrent(const BackendSession &session) const;
    QCoro::Task<> _signOutStorageSteps(std::optional<BackendSession> previous);
    QCoro::Task<> _forgetStoredSessionOf(QString userId);

    std::shared_ptr<DeviceIdService> m_deviceIds;
    NakamaServiceOptions m_options;
    std::unique_ptr<NakamaClient> m_client;
    std::unique_ptr<SessionStore> m_store;
    std::optional<BackendSession> m_current;
    SessionIdentity m_identity = SessionIdentity::unknown;
    int m_generation = 0;
    int m_authenticationCounter = 0;
    JoinableOperation<BackendSession> m_restore;
    JoinableOperation<BackendSession> m_ticket;
    JoinableOperation<void> m_signOut;
    bool m_signOutUnfinished = false;
    std::optional<BackendSession> m_sessionToEnd;
    QSet<QString> m_expiredKeys;
};

// Whether a failed refresh was the server saying no (the session is over)
// rather than the way there failing (no connection, time-out, 5xx).
bool isServerRefusal(std::exception_ptr error);
