/*
 * Connects the account deletion flow to the game server session, the account service and the
 * external launcher through callbacks. attach() gives the gate a support check based on the
 * server's build information, and gives the tile a sign-out to run after a deletion. playerGone()
 * asks the server whether the player still exists and keeps "cannot tell" apart from yes and no.
 */
#include "settings_account_deletion.h"

#include "services/account/account_deletion_flow.h"
#include "services/account/account_service.h"
#include "services/backend/nakama_exceptions.h"
#include "services/backend/nakama_service.h"
#include "services/backend/rpc_error.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/log.h"
#include "widgets/account/account_deletion_states.h"

SettingsAccountDeletion::SettingsAccountDeletion(const SettingsLink::Parts &parts, QObject *parent)
    : QObject(parent), m_session(parts.session), m_account(parts.account.get())
{
    // The callbacks hold the session and launcher themselves instead of reaching them through this
    // object. The account is only watched, so it can turn null.
    std::shared_ptr<NakamaService> session = parts.session;
    QPointer<AccountService> account = m_account;
    std::shared_ptr<UserFeedbackLauncher> launcher = parts.launcher;
    AccountDeletionCallbacks callbacks{
        .completeDeletion = [session](Json payload) -> QCoro::Task<Json> {
            co_return co_await session->rpc(QStringLiteral("app_platform_complete_deletion"), std::move(payload));
        },
        .localUserId = [session]() -> QCoro::Task<std::optional<QString>> {
            co_return co_await session->localUserId();
        },
        .openPage = [launcher](QUrl page) -> QCoro::Task<bool> {
            co_return co_await launcher->launchExternal(page.toString(QUrl::FullyEncoded));
        },
        .playerGone = [session, account](QString playerId) -> QCoro::Task<std::optional<bool>> {
            co_return co_await playerGone(session, account, std::move(playerId));
        },
    };
    // Owned through the Qt parent, so the raw pointer needs no delete.
    m_flow = new AccountDeletionFlow(std::move(callbacks), parts.deletionOrigin, parts.preferences, parts.clock,
                                     parts.random, this);
}

QCoro::Task<bool> SettingsAccountDeletion::supported()
{
    // The local copy keeps the session alive during the wait even if this object is destroyed. An
    // error from the call is not caught here and reaches the caller.
    std::shared_ptr<NakamaService> session = m_session;
    const Json info = co_await session->rpc(QStringLiteral("app_platform_build_info"));
    co_return accountDeletionSupported(info);
}

void SettingsAccountDeletion::attach(AccountDeletionGateState *gate, AccountDeletionTileState *tile)
{
    if (gate) {
        QPointer<SettingsAccountDeletion> self(this);
        gate->setIsSupported([self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->supported();
        });
    }
    if (tile) {
        QPointer<AccountService> account = m_account;
        tile->setOnDeleted([account]() -> QCoro::Task<> {
            // Other account kinds are left as they are, and so is everything if the service has
            // gone.
            if (account && account->snapshot().kind == PlatformAccountKind::recoverable)
                co_await account->signOut();
        });
    }
}

QCoro::Task<std::optional<bool>> SettingsAccountDeletion::playerGone(std::shared_ptr<NakamaService> session,
                                                                     QPointer<AccountService> account,
                                                                     QString playerId)
{
    // C++ does not allow co_await inside a catch handler, so the handlers only set this flag and
    // the sign-out waits until after them.
    bool retry = false;
    try {
        const bool exists = co_await session->playerExists(playerId);
        co_return !exists;
    } catch (const NakamaSessionExpiredException &) {
        retry = true;
    } catch (const PlatformRpcException &error) {
        const RpcFailure failure = decodeRpcFailure(RpcFamily::identity, error);
        // Any other RPC failure says nothing about the session, so it ends as none without a
        // sign-out.
        retry = failure.cause == QStringLiteral("unauthenticated");
    } catch (const std::exception &error) {
        qCDebug(lcAccount) << "Player check failed:" << error.what();
    }
    if (!retry)
        co_return std::nullopt;
    // A failure in the sign-out or in this second check ends as none, so the server is asked at
    // most twice. Without an account service the check is just repeated.
    try {
        if (account)
            co_await account->signOut();
        const bool exists = co_await session->playerExists(playerId);
        co_return !exists;
    } catch (const std::exception &error) {
        qCDebug(lcAccount) << "Player check after signing out failed:" << error.what();
    }
    co_return std::nullopt;
}
