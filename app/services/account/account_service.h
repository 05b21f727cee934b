#pragma once

#include "services/account/desktop_oidc_callback_io.h"
#include "services/account/nakama_ticket_client.h"
#include "services/account/system_browser_oidc_client.h"
#include "services/backend/backend_session.h"
#include "utils/clock.h"
#include "utils/joinable_operation.h"
#include "utils/json_util.h"
#include "utils/random_source.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

class ChannelRegistry;
class NakamaService;

// What is known about the account behind the game-server session in use.
enum class PlatformAccountKind {
    unknown,     // nothing known yet, and while a sign-out runs
    unavailable, // this build offers no account sign-in
    guest,       // a guest account
    recoverable, // an account signed in at the identity provider
};

struct PlatformAccountSnapshot {
    PlatformAccountKind kind = PlatformAccountKind::unknown;
    bool operator==(const PlatformAccountSnapshot &) const = default;
};

// The stages of one sign-in, in the order they run.
enum class AccountSignInStage { account, authorization, guestPreparation, ticket, session, guestTransfer };

// The text an attempt leaves in AccountService::error when it fails in `stage`.
QString accountSignInStageText(AccountSignInStage stage);

struct PreparedGuestClaim {
    QString claimToken; // 64 lower-case hexadecimal digits
};

// The answer of "app_platform_account"; NakamaProtocolException otherwise.
PlatformAccountSnapshot parsePlatformAccount(const Json &answer);
// The answer of "app_platform_prepare_guest_claim", read at `nowUtc`.
PreparedGuestClaim parsePreparedGuestClaim(const Json &answer, const QDateTime &nowUtc);
// Whether the answer of "app_platform_claim_guest" is one we accept.
bool validGuestClaimResult(const Json &answer);

// How the account service reaches the identity provider and the browser.
struct AccountServiceOptions {
    // The build's sign-in redirect; empty: this build offers no sign-in.
    QString redirectUri;
    DesktopOidcSettings oidc;
    DesktopOidcCallbackLimits callbackLimits;
    // Where the browser is asked to open the sign-in page.
    std::shared_ptr<ChannelRegistry> channels;
    // Both required: the composition root passes the system ones.
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    // The account-status and guest-claim calls, each.
    std::chrono::milliseconds rpcLimit{15000};
    std::chrono::milliseconds ticketLimit{8000};

    static AccountServiceOptions fromBuild(std::shared_ptr<ChannelRegistry> channels);
};

// The only owner of the signed-in account: its kind, whether an account
// operation runs, the text of the last failure and two counters that grow
// whenever the account may have changed under someone who waited. Loads the
// kind from the game server, signs in in stages (browser, guest claim,
// ticket, account session), signs out, and abandons a running sign-in.
class AccountService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    // "unknown", "unavailable", "guest" or "recoverable".
    Q_PROPERTY(QString kind READ kindName NOTIFY kindChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool signInConfigured READ signInConfigured CONSTANT)
    Q_PROPERTY(qint64 generation READ generation NOTIFY generationChanged)
    Q_PROPERTY(qint64 signInAttempt READ signInAttempt NOTIFY signInAttemptChanged)
public:
    AccountService(std::shared_ptr<NakamaService> session, AccountServiceOptions options, QObject *parent = nullptr);
    ~AccountService() override;

    const PlatformAccountSnapshot &snapshot() const { return m_snapshot; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    qint64 generation() const { return m_generation; }
    qint64 signInAttempt() const { return m_signInAttempt; }
    bool signedIn() const { return m_snapshot.kind == PlatformAccountKind::recoverable && !m_busy; }
    bool signInConfigured() const { return !m_options.redirectUri.isEmpty(); }
    bool isDisposed() const { return m_disposed; }
    QString kindName() const;
    QString errorText() const { return m_error.value_or(QString()); }

    // Never fails.
    QCoro::Task<> initialize();
    QCoro::Task<PlatformAccountSnapshot> refresh();
    QCoro::Task<> signIn();
    QCoro::Task<> signOut();
    void cancelSignIn();
    void dispose();

signals:
    // Notifying listeners emits the signals of the values that moved since
    // the last notification.
    void kindChanged();
    void busyChanged();
    void errorChanged();
    void signedInChanged();
    void generationChanged();
    void signInAttemptChanged();

private:
    friend class AccountServiceProbe; // tests read fresh idempotency keys
    struct Attempt;

    QString _randomIdempotencyKey();
    void notifyListeners();
    QCoro::Task<PlatformAccountSnapshot> _loadAccount();
    QCoro::Task<> _signIn();
    QCoro::Task<> _runSignIn(std::shared_ptr<Attempt> attempt);
    QCoro::Task<> _beforeSave(std::shared_ptr<Attempt> attempt, BackendSession session);
    QCoro::Task<PlatformAccountKind> _accountKindOf(BackendSession session);
    void _requireAttempt(const Attempt &attempt) const;
    QCoro::Task<> _signOut();
    void _cancelAuthorization();

    std::shared_ptr<NakamaService> _sessionService;
    AccountServiceOptions m_options;
    std::shared_ptr<SystemBrowserOidcAuthorizationClient> _authorizationClient;
    std::unique_ptr<HttpNakamaTicketClient> _ticketClient;
    PlatformAccountSnapshot m_snapshot;
    bool m_busy = false;
    std::optional<QString> m_error;
    JoinableOperation<PlatformAccountSnapshot> _pendingLoad;
    JoinableOperation<void> _pendingSignIn;
    qint64 m_generation = 0;
    qint64 m_signInAttempt = 0;
    bool m_disposed = false;
    JoinableOperation<void> _pendingSignOut;
    // What listeners last heard.
    struct Notified {
        PlatformAccountKind kind = PlatformAccountKind::unknown;
        bool busy = false;
        std::optional<QString> error;
        bool signedIn = false;
        qint64 generation = 0;
        qint64 signInAttempt = 0;
    };
    Notified m_notified;
};
