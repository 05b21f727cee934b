#pragma once

#include "links/settings_link.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AccountDeletionFlow;
class AccountDeletionGateState;
class AccountDeletionTileState;
class AccountService;
class NakamaService;

// The account deletion of the settings page: the flow made from the game
// server's session and the identity provider's origin, the check whether
// the server supports deletion, and the sign-out that follows a deletion.
class SettingsAccountDeletion : public QObject {
    Q_OBJECT
public:
    explicit SettingsAccountDeletion(const SettingsLink::Parts &parts, QObject *parent = nullptr);

    AccountDeletionFlow *flow() const { return m_flow; }
    // Whether the server's build information offers account deletion.
    QCoro::Task<bool> supported();
    // Hands the gate its support check and the tile what follows a deletion.
    void attach(AccountDeletionGateState *gate, AccountDeletionTileState *tile);

    // Yes when the server no longer knows the player, no when it does, none
    // when it cannot tell; never throws. A refused session is signed out and
    // asked once more.
    static QCoro::Task<std::optional<bool>> playerGone(std::shared_ptr<NakamaService> session,
                                                       QPointer<AccountService> account, QString playerId);

private:
    std::shared_ptr<NakamaService> m_session;
    QPointer<AccountService> m_account;
    AccountDeletionFlow *m_flow = nullptr;
};
