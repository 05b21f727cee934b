#pragma once

#include "utils/clock.h"
#include "utils/json_util.h"
#include "utils/random_source.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class PreferencesStore;

enum class AccountDeletionOutcome { deleted, notFinished, otherAccount, stillOnServer, unavailable, noneStarted };

// The text the deletion tile shows for an outcome.
QString accountDeletionMessage(AccountDeletionOutcome outcome);

// True only when the build information says "capabilities" ->
// "account_deletion" is exactly true.
bool accountDeletionSupported(const Json &buildInfo);

// What the flow is handed by the screen that hosts it.
struct AccountDeletionCallbacks {
    // "app_platform_complete_deletion" with the given payload.
    std::function<QCoro::Task<Json>(Json)> completeDeletion;
    std::function<QCoro::Task<std::optional<QString>>()> localUserId;
    // Opens the page in the system browser; true when it opened.
    std::function<QCoro::Task<bool>(QUrl)> openPage;
    // True: the server no longer knows the player; false: it still does;
    // none: it cannot tell.
    std::function<QCoro::Task<std::optional<bool>>(QString)> playerGone;
};

// Deleting the account: the identity provider's deletion page in the system
// browser, a request kept on the device while the user is there, and the
// game server's completion when the user comes back. The request stays
// pending until a final answer or 30 minutes.
class AccountDeletionFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that hosts it")
    Q_PROPERTY(bool available READ available CONSTANT)
public:
    static constexpr const char *kRequestKey = "account_deletion_request";
    static constexpr const char *kStartedKey = "account_deletion_started_ms";
    static constexpr const char *kPlayerKey = "account_deletion_player";

    // `origin` is the identity provider's origin (a build setting).
    AccountDeletionFlow(AccountDeletionCallbacks callbacks, QString origin, std::shared_ptr<PreferencesStore> preferences,
                        std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random, QObject *parent = nullptr);

    bool available() const;
    QCoro::Task<bool> start();
    QUrl pageFor(const QString &requestId) const;
    std::optional<QString> pendingRequest();
    QCoro::Task<AccountDeletionOutcome> finish();
    QCoro::Task<std::optional<AccountDeletionOutcome>> finishIfPending();

private:
    void _forget();
    QCoro::Task<AccountDeletionOutcome> _settleAfterRefusal();

    AccountDeletionCallbacks m_callbacks;
    QString m_origin;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<RandomSource> m_random;
};
