#pragma once

#include "links/settings_link.h"
#include "services/account/account_deletion_flow.h"
#include "services/account/account_service.h"
#include "services/shell/feedback_service.h"
#include "theme/theme_provider.h"
#include "utils/engine_services.h"
#include "utils/value_list_model.h"
#include "widgets/snack_bar_queue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <memory>

class GameplayDataDeletion;
class SettingsAccountActions;
class SettingsAccountDeletion;
class SettingsLinkOpener;

// One of the three theme modes; `mode` is the theme provider's mode index.
struct ThemeModeChoice {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString iconName MEMBER iconName)
    Q_PROPERTY(int mode MEMBER mode)
public:
    QString label;
    QString iconName;
    int mode = 0;
    bool operator==(const ThemeModeChoice &) const = default;
};

// One palette chip; `paletteIndex` is the theme provider's palette index.
struct PaletteChoice {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString iconName MEMBER iconName)
    Q_PROPERTY(int paletteIndex MEMBER paletteIndex)
public:
    QString label;
    QString iconName;
    int paletteIndex = 0;
    bool operator==(const PaletteChoice &) const = default;
};

struct SettingsScreenDeps {
    // None in a build without the game server's session and its services.
    QPointer<SettingsLink> link;
    // None in a build without accounts.
    QPointer<AccountService> account;
    QPointer<FeedbackService> feedback;
    QPointer<ThemeProvider> theme;
};

// The settings page: theme and feedback switches (kept by their services),
// the account section's choice and actions, the erasure of the gameplay data
// the server keeps, the version line and the link rows. Each use case is an
// object of its own; every message is a snack bar shown only while the page
// still exists.
class SettingsScreenState : public QObject, public ResolvedFromEngine<SettingsScreenState, SettingsScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(SnackBarQueue *snackBars MEMBER m_snackBars NOTIFY snackBarsChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    // The theme provider's mode and palette indices.
    Q_PROPERTY(int themeMode READ themeMode NOTIFY themeChanged)
    Q_PROPERTY(int palette READ palette NOTIFY themeChanged)
    Q_PROPERTY(bool sfxEnabled READ sfxEnabled NOTIFY togglesChanged)
    Q_PROPERTY(bool hapticsEnabled READ hapticsEnabled NOTIFY togglesChanged)
    // "signedIn", "signIn" or "unavailable".
    Q_PROPERTY(QString accountView READ accountView NOTIFY accountChanged)
    Q_PROPERTY(bool accountBusy READ accountBusy NOTIFY accountChanged)
    Q_PROPERTY(QString accountError READ accountError NOTIFY accountChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    // "Delete gameplay data" is offered only where a game server can take it.
    Q_PROPERTY(bool gameplayDeletionOffered READ gameplayDeletionOffered CONSTANT)
    // Why it is not offered; empty where it is.
    Q_PROPERTY(QString gameplayDeletionUnavailableText READ gameplayDeletionUnavailableText CONSTANT)
    Q_PROPERTY(AccountDeletionFlow *deletionFlow READ deletionFlow CONSTANT)
    // The theme modes in their shown order, and the palettes in the order of their indices.
    Q_PROPERTY(ValueListModelBase *themeModes READ themeModes CONSTANT)
    Q_PROPERTY(ValueListModelBase *palettes READ palettes CONSTANT)
public:
    explicit SettingsScreenState(QObject *parent = nullptr);
    ~SettingsScreenState() override;

    static SettingsScreenDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    QString version() const { return m_version; }
    int themeMode() const { return deps().theme->modeIndex(); }
    int palette() const { return deps().theme->paletteIndex(); }
    bool sfxEnabled() const { return deps().feedback->isSfxEnabled(); }
    bool hapticsEnabled() const { return deps().feedback->isHapticsEnabled(); }
    QString accountView() const;
    bool accountBusy() const;
    QString accountError() const;
    bool deleting() const;
    bool gameplayDeletionOffered() const;
    QString gameplayDeletionUnavailableText() const;
    AccountDeletionFlow *deletionFlow() const;
    // The palettes' labels, in the order of their indices.
    static QStringList paletteLabels();
    ValueListModel<ThemeModeChoice> *themeModes() { return &m_themeModes; }
    ValueListModel<PaletteChoice> *palettes() { return &m_palettes; }

    // Once the page is made: reads the version.
    Q_INVOKABLE void start();
    Q_INVOKABLE void chooseThemeMode(int mode);
    Q_INVOKABLE void choosePalette(int palette);
    Q_INVOKABLE void setSfxEnabled(bool enabled);
    Q_INVOKABLE void setHapticsEnabled(bool enabled);
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void signOut();
    // Hands the deletion gate its support check and the tile what follows a
    // deletion (both found by type below the given items).
    Q_INVOKABLE void attachDeletion(QObject *gate, QObject *tile);
    // After the confirmation dialog answered "Delete server data".
    Q_INVOKABLE void deleteGameplayData();
    Q_INVOKABLE void openAppFeedback();
    // "merch", "privacy", "terms" or "support".
    Q_INVOKABLE void openLink(const QString &which);

signals:
    void accountChanged();
    void themeChanged();
    void togglesChanged();
    void snackBarsChanged();
    void versionChanged();
    void deletingChanged();

private:
    void showSnack(const QString &message);

    QPointer<SnackBarQueue> m_snackBars;
    ValueListModel<ThemeModeChoice> m_themeModes;
    ValueListModel<PaletteChoice> m_palettes;
    std::unique_ptr<SettingsLinkOpener> m_links;
    // None without an account service.
    std::unique_ptr<SettingsAccountActions> m_accountActions;
    // None without the settings link.
    std::unique_ptr<SettingsAccountDeletion> m_accountDeletion;
    std::unique_ptr<GameplayDataDeletion> m_gameplayDeletion;
    QString m_version;
};
