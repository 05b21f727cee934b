/*
 * Joins the settings page to its services: takeDeps builds one helper object per use case, wires
 * their messages to the snack bars, and the getters then read live from services and helpers.
 * Calls from the page are forwarded to whichever helper or service owns the action. Helpers for
 * accounts and deletion exist only when their service or link was found, so the methods that use
 * them test for null first. The version read in start is handed on to the mail and link rows, so
 * start has to run before those are used.
 */
#include "settings_screen_state.h"

#include "config/app_platform_config.h"
#include "gameplay_data_deletion.h"
#include "services/backend/nakama_service.h"
#include "settings_account_actions.h"
#include "settings_account_deletion.h"
#include "settings_link_opener.h"
#include "theme/tamsel_palette.h"
#include "widgets/account/account_deletion_states.h"

namespace {

constexpr int kSnackMs = 4000;

} // namespace

SettingsScreenState::SettingsScreenState(QObject *parent) : QObject(parent)
{
    // Theme mode indices: system 0, light 1, dark 2.
    m_themeModes.setItems({
        {QStringLiteral("System"), QStringLiteral("settings_brightness"), 0},
        {QStringLiteral("Dark"), QStringLiteral("dark_mode"), 2},
        {QStringLiteral("Light"), QStringLiteral("light_mode"), 1},
    });
    // Icons are matched to palettes by position. A palette beyond the fourth would get an empty
    // icon name, because value() returns a default for an index out of range.
    static const QStringList icons{QStringLiteral("eco"), QStringLiteral("verified"), QStringLiteral("water"),
                                   QStringLiteral("landscape")};
    const QStringList labels = paletteLabels();
    QList<PaletteChoice> palettes;
    for (int index = 0; index < labels.size(); ++index)
        palettes.append(PaletteChoice{labels.at(index), icons.value(index), index});
    m_palettes.setItems(std::move(palettes));
}

// Defined here because the header only forward-declares the helper classes, and unique_ptr needs
// their complete types to delete them.
SettingsScreenState::~SettingsScreenState() = default;

SettingsScreenDeps SettingsScreenState::resolveDeps(ServiceLocator &services)
{
    // The pointers end up in QPointers, which own nothing, so the services must be kept alive
    // elsewhere. The two optional ones are looked up with find and tested before use; feedback and
    // theme are used without a test.
    return {
        .link = services.find<SettingsLink>().get(),
        .account = services.find<AccountService>().get(),
        .feedback = services.get<FeedbackService>().get(),
        .theme = services.get<ThemeProvider>().get(),
    };
}

void SettingsScreenState::takeDeps()
{
    connect(deps().theme, &ThemeProvider::choiceChanged, this, &SettingsScreenState::themeChanged);
    const auto say = [this](const QString &message) { showSnack(message); };
    const SettingsLink *link = deps().link;
    // The opener is made even without a link, with a null launcher, which is why openAppFeedback
    // and openLink can use m_links without a null test.
    m_links = std::make_unique<SettingsLinkOpener>(link ? link->parts().launcher : nullptr);
    connect(m_links.get(), &SettingsLinkOpener::said, this, say);
    if (AccountService *account = deps().account) {
        // Three signals of the service feed the one accountChanged, since the view, busy flag and
        // error text all share it as their notifier.
        for (auto signal : {&AccountService::kindChanged, &AccountService::busyChanged, &AccountService::errorChanged})
            connect(account, signal, this, &SettingsScreenState::accountChanged);
        m_accountActions = std::make_unique<SettingsAccountActions>(*account);
        connect(m_accountActions.get(), &SettingsAccountActions::said, this, say);
    }
    // Both deletions draw on the services carried by the link, so without it neither exists:
    // deletionFlow returns null and gameplayDeletionOffered returns false.
    if (link) {
        const SettingsLink::Parts &parts = link->parts();
        m_accountDeletion = std::make_unique<SettingsAccountDeletion>(parts);
        m_gameplayDeletion = std::make_unique<GameplayDataDeletion>(GameplayDataDeletion::Parts{
            .contentSync = parts.contentSync,
            .notifications = parts.notifications,
            .preferences = parts.preferences,
        });
        connect(m_gameplayDeletion.get(), &GameplayDataDeletion::deletingChanged, this,
                &SettingsScreenState::deletingChanged);
        connect(m_gameplayDeletion.get(), &GameplayDataDeletion::said, this, say);
    }
    // The connections above report only later changes, so one emit of each makes bindings read the
    // current values now.
    emit accountChanged();
    emit themeChanged();
    emit togglesChanged();
}

QString SettingsScreenState::accountView() const
{
    const AccountService *account = deps().account;
    if (!account)
        return QStringLiteral("unavailable");
    // A recoverable account is tested first, so it shows as signed in even where sign-in is not
    // configured. Any other kind except unavailable leads to the sign-in choice, but only with
    // sign-in configured.
    const PlatformAccountKind kind = account->snapshot().kind;
    if (kind == PlatformAccountKind::recoverable)
        return QStringLiteral("signedIn");
    if (account->signInConfigured() && kind != PlatformAccountKind::unavailable)
        return QStringLiteral("signIn");
    return QStringLiteral("unavailable");
}

bool SettingsScreenState::accountBusy() const
{
    return deps().account && deps().account->busy();
}

QString SettingsScreenState::accountError() const
{
    return deps().account ? deps().account->errorText() : QString();
}

bool SettingsScreenState::deleting() const
{
    return m_gameplayDeletion && m_gameplayDeletion->deleting();
}

bool SettingsScreenState::gameplayDeletionOffered() const
{
    const SettingsLink *link = deps().link;
    // A link alone is not enough: its session must exist and have a server configured. The
    // unavailable text and deleteGameplayData rely on this same test, so the three agree.
    return m_gameplayDeletion && link->parts().session && link->parts().session->serverConfigured();
}

QString SettingsScreenState::gameplayDeletionUnavailableText() const
{
    if (gameplayDeletionOffered())
        return {};
    return QStringLiteral("Deleting gameplay data needs a connection to the game server, and this version of Tamsel "
                          "isn’t connected to one.");
}

AccountDeletionFlow *SettingsScreenState::deletionFlow() const
{
    return m_accountDeletion ? m_accountDeletion->flow() : nullptr;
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

void SettingsScreenState::chooseThemeMode(int mode)
{
    // Nothing is emitted here: the provider's choiceChanged is connected to themeChanged and
    // brings the new value back to the page.
    deps().theme->setMode(mode);
}

void SettingsScreenState::choosePalette(int palette)
{
    deps().theme->setPalette(palette);
}

void SettingsScreenState::setSfxEnabled(bool enabled)
{
    // No change signal of the feedback service is connected, so the setters emit togglesChanged
    // themselves, also when the value stays the same.
    deps().feedback->setSfxEnabled(enabled);
    emit togglesChanged();
}

void SettingsScreenState::setHapticsEnabled(bool enabled)
{
    deps().feedback->setHapticsEnabled(enabled);
    emit togglesChanged();
}

void SettingsScreenState::showSnack(const QString &message)
{
    // The page supplies the queue as a property; until it is set, or once it is destroyed,
    // messages are dropped.
    if (m_snackBars)
        m_snackBars->show(message, QString(), kSnackMs);
}

void SettingsScreenState::signIn()
{
    if (m_accountActions)
        m_accountActions->signIn();
}

void SettingsScreenState::signOut()
{
    if (m_accountActions)
        m_accountActions->signOut();
}

void SettingsScreenState::attachDeletion(QObject *gate, QObject *tile)
{
    if (!m_accountDeletion)
        return;
    // findChild searches the descendants at any depth but not the item itself. A missing item or
    // state is passed on as null.
    m_accountDeletion->attach(gate ? gate->findChild<AccountDeletionGateState *>() : nullptr,
                              tile ? tile->findChild<AccountDeletionTileState *>() : nullptr);
}

void SettingsScreenState::deleteGameplayData()
{
    // Tested again here so that a call while the deletion is not offered has no effect.
    if (gameplayDeletionOffered())
        m_gameplayDeletion->start();
}

void SettingsScreenState::openAppFeedback()
{
    m_links->openAppFeedback(m_version);
}

void SettingsScreenState::openLink(const QString &which)
{
    m_links->openLink(which, m_version);
}
