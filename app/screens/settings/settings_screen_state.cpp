#include "settings_screen_state.h"

#include "config/app_platform_config.h"
#include "services/account/account_exceptions.h"
#include "services/backend/nakama_exceptions.h"
#include "services/backend/nakama_service.h"
#include "services/backend/rpc_error.h"
#include "services/content/content_sync_service.h"
#include "services/shell/notification_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/preferences_store.h"
#include "settings_links.h"
#include "theme/tamsel_palette.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "widgets/account/account_deletion_states.h"

namespace {

constexpr int kSnackMs = 4000;

} // namespace

void SettingsScreenState::setLink(SettingsLink *link)
{
    if (m_link == link)
        return;
    m_link = link;
    delete m_deletionFlow.data();
    m_deletionFlow = nullptr;
    if (link) {
        const SettingsLink::Parts &parts = link->parts();
        std::shared_ptr<NakamaService> session = parts.session;
        QPointer<AccountService> account(parts.account.get());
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
                co_return co_await _deletedPlayerGone(session, account, std::move(playerId));
            },
        };
        m_deletionFlow = new AccountDeletionFlow(std::move(callbacks), parts.deletionOrigin, parts.preferences,
                                                 parts.clock, parts.random, this);
    }
    emit linkChanged();
}

void SettingsScreenState::setAccount(AccountService *account)
{
    if (m_account == account)
        return;
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    if (account) {
        for (auto signal : {&AccountService::kindChanged, &AccountService::busyChanged, &AccountService::errorChanged})
            connect(account, signal, this, &SettingsScreenState::accountChanged);
    }
    emit accountChanged();
}

void SettingsScreenState::setFeedback(FeedbackService *feedback)
{
    if (m_feedback == feedback)
        return;
    m_feedback = feedback;
    emit togglesChanged();
}

QString SettingsScreenState::accountView() const
{
    if (!m_account)
        return QStringLiteral("unavailable");
    const PlatformAccountKind kind = m_account->snapshot().kind;
    if (kind == PlatformAccountKind::recoverable)
        return QStringLiteral("signedIn");
    if (m_account->signInConfigured() && kind != PlatformAccountKind::unavailable)
        return QStringLiteral("signIn");
    return QStringLiteral("unavailable");
}

SettingsScreenState::SettingsScreenState(QObject *parent) : QObject(parent)
{
    // Theme mode indices: system 0, light 1, dark 2.
    m_themeModes.setItems({
        {QStringLiteral("System"), QStringLiteral("settings_brightness"), 0},
        {QStringLiteral("Dark"), QStringLiteral("dark_mode"), 2},
        {QStringLiteral("Light"), QStringLiteral("light_mode"), 1},
    });
    static const QStringList icons{QStringLiteral("eco"), QStringLiteral("verified"), QStringLiteral("water"),
                                   QStringLiteral("landscape")};
    const QStringList labels = paletteLabels();
    QList<PaletteChoice> palettes;
    for (int index = 0; index < labels.size(); ++index)
        palettes.append(PaletteChoice{labels.at(index), icons.value(index), index});
    m_palettes.setItems(std::move(palettes));
}

QStringList SettingsScreenState::paletteLabels()
{
    QStringList labels;
    for (int index = 0; index < kPaletteCount; ++index)
        labels.append(paletteLabel(static_cast<TamselPalette>(index)));
    return labels;
}

void SettingsScreenState::start()
{
    // The package information of this build is fixed when it is made.
    m_version = AppPlatformConfig::appVersion();
    emit versionChanged();
}

void SettingsScreenState::setSfxEnabled(bool enabled)
{
    if (!m_feedback)
        return;
    m_feedback->setSfxEnabled(enabled);
    emit togglesChanged();
}

void SettingsScreenState::setHapticsEnabled(bool enabled)
{
    if (!m_feedback)
        return;
    m_feedback->setHapticsEnabled(enabled);
    emit togglesChanged();
}

void SettingsScreenState::showSnack(const QString &message)
{
    if (m_snackBars)
        m_snackBars->show(message, QString(), kSnackMs);
}

void SettingsScreenState::signIn()
{
    QPointer<SettingsScreenState> self(this);
    startGuarded("settings sign-in", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_handleSignIn();
    });
}

void SettingsScreenState::signOut()
{
    QPointer<SettingsScreenState> self(this);
    startGuarded("settings sign-out", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_handleSignOut();
    });
}

QCoro::Task<> SettingsScreenState::_handleSignIn()
{
    QPointer<SettingsScreenState> self(this);
    QPointer<AccountService> account = m_account;
    if (!account)
        co_return;
    bool cancelled = false;
    bool failed = false;
    try {
        co_await account->signIn();
    } catch (const AccountSignInCancelledException &) {
        cancelled = true;
    } catch (const std::exception &error) {
        qCDebug(lcAccount) << "Sign-in from the settings failed:" << error.what();
        failed = true;
    }
    if (!self || cancelled)
        co_return;
    if (!failed) {
        self->showSnack(QStringLiteral("Signed in."));
        co_return;
    }
    const QString text = account ? account->errorText() : QString();
    self->showSnack(text.isEmpty() ? QStringLiteral("Sign-in did not complete. Please try again.") : text);
}

QCoro::Task<> SettingsScreenState::_handleSignOut()
{
    QPointer<SettingsScreenState> self(this);
    QPointer<AccountService> account = m_account;
    if (!account)
        co_return;
    bool failed = false;
    try {
        co_await account->signOut();
    } catch (const std::exception &error) {
        qCDebug(lcAccount) << "Sign-out from the settings failed:" << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    if (!failed) {
        self->showSnack(QStringLiteral("Signed out."));
        co_return;
    }
    const QString text = account ? account->errorText() : QString();
    self->showSnack(text.isEmpty() ? QStringLiteral("Sign-out did not complete. Please try again.") : text);
}

QCoro::Task<std::optional<bool>> SettingsScreenState::_deletedPlayerGone(std::shared_ptr<NakamaService> session,
                                                                         QPointer<AccountService> account,
                                                                         QString playerId)
{
    bool retry = false;
    try {
        const bool exists = co_await session->playerExists(playerId);
        co_return !exists;
    } catch (const NakamaSessionExpiredException &) {
        retry = true;
    } catch (const PlatformRpcException &error) {
        const RpcFailure failure = decodeRpcFailure(RpcFamily::identity, error);
        retry = failure.cause == QStringLiteral("unauthenticated");
    } catch (const std::exception &error) {
        qCDebug(lcAccount) << "Player check failed:" << error.what();
    }
    if (!retry)
        co_return std::nullopt;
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

QCoro::Task<bool> SettingsScreenState::deletionSupported()
{
    if (!m_link)
        co_return false;
    std::shared_ptr<NakamaService> session = m_link->parts().session;
    const Json info = co_await session->rpc(QStringLiteral("app_platform_build_info"));
    co_return accountDeletionSupported(info);
}

void SettingsScreenState::attachDeletion(QObject *gate, QObject *tile)
{
    QPointer<SettingsScreenState> self(this);
    auto *gateState = gate ? gate->findChild<AccountDeletionGateState *>() : nullptr;
    if (gateState) {
        gateState->setIsSupported([self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->deletionSupported();
        });
    }
    auto *tileState = tile ? tile->findChild<AccountDeletionTileState *>() : nullptr;
    if (tileState) {
        QPointer<AccountService> account = m_account;
        tileState->setOnDeleted([account]() -> QCoro::Task<> {
            if (account && account->snapshot().kind == PlatformAccountKind::recoverable)
                co_await account->signOut();
        });
    }
}

void SettingsScreenState::deleteGameplayData()
{
    if (m_deleting || !m_link)
        return;
    m_deleting = true;
    emit deletingChanged();
    QPointer<SettingsScreenState> self(this);
    startGuarded("gameplay data deletion", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_deleteGameplayData();
    });
}

QCoro::Task<> SettingsScreenState::_deleteGameplayData()
{
    QPointer<SettingsScreenState> self(this);
    // Held here, so the deletion finishes on the device after the page went.
    const SettingsLink::Parts parts = m_link ? m_link->parts() : SettingsLink::Parts{};
    if (!parts.contentSync) {
        m_deleting = false;
        emit deletingChanged();
        co_return;
    }
    bool deleted = false;
    try {
        deleted = co_await parts.contentSync->deleteRemoteGameplayData();
    } catch (const std::exception &error) {
        qCDebug(lcContent) << "Gameplay data deletion failed:" << error.what();
    }
    if (deleted) {
        try {
            if (parts.notifications)
                co_await parts.notifications->markRemoteDataDeleted();
            parts.preferences->remove(QStringLiteral("lb_opted_in_v1"));
            parts.preferences->remove(QStringLiteral("lb_display_name_v1"));
        } catch (const std::exception &error) {
            qCDebug(lcContent).noquote() << "Local post-deletion cleanup failed: " << error.what();
        }
    }
    if (!self)
        co_return;
    self->m_deleting = false;
    emit self->deletingChanged();
    self->showSnack(deleted ? QStringLiteral("Gameplay data deleted. Your account was kept.")
                            : QStringLiteral("Could not delete server data. Please try again."));
}

void SettingsScreenState::openAppFeedback()
{
    if (!m_link || !m_link->parts().launcher)
        return;
    QPointer<SettingsScreenState> self(this);
    std::shared_ptr<UserFeedbackLauncher> launcher = m_link->parts().launcher;
    const QString version = m_version;
    startGuarded("app feedback mail", [self, launcher, version]() -> QCoro::Task<> {
        const bool opened = co_await launcher->openAppFeedback(version);
        if (!opened && self)
            self->showSnack(QStringLiteral("Could not open your email app."));
    });
}

void SettingsScreenState::openLink(const QString &which)
{
    const QString address = settingsLinkAddress(which, m_version);
    if (address.isEmpty())
        return;
    QPointer<SettingsScreenState> self(this);
    startGuarded("settings link", [self, address]() -> QCoro::Task<> {
        if (self)
            co_await self->_launch(address);
    });
}

QCoro::Task<> SettingsScreenState::_launch(QString address)
{
    QPointer<SettingsScreenState> self(this);
    bool opened = false;
    if (m_link && m_link->parts().launcher) {
        std::shared_ptr<UserFeedbackLauncher> launcher = m_link->parts().launcher;
        try {
            opened = co_await launcher->launchExternal(address);
        } catch (const std::exception &error) {
            qCDebug(lcShell) << "Opening a settings link failed:" << error.what();
        }
    }
    if (!opened && self)
        self->showSnack(settingsLinkFailureText(address));
}
