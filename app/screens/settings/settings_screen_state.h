#pragma once

#include "services/account/account_deletion_flow.h"
#include "services/account/account_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/shell/feedback_service.h"
#include "links/settings_link.h"
#include "utils/value_list_model.h"
#include "widgets/snack_bar_queue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <optional>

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

// The settings page: theme and feedback switches (kept by their services),
// the account section's choice and actions, the erasure of the gameplay data
// the server keeps, the version line and the link rows. Every message is a
// snack bar shown only while the page still exists.
class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsLink *link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(AccountService *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(FeedbackService *feedback READ feedback WRITE setFeedback NOTIFY togglesChanged)
    Q_PROPERTY(SnackBarQueue *snackBars MEMBER m_snackBars NOTIFY snackBarsChanged)
    // Handed on to the account deletion controls.
    Q_PROPERTY(AppLifecycle *lifecycle MEMBER m_lifecycle NOTIFY lifecycleChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool sfxEnabled READ sfxEnabled NOTIFY togglesChanged)
    Q_PROPERTY(bool hapticsEnabled READ hapticsEnabled NOTIFY togglesChanged)
    // "signedIn", "signIn" or "unavailable".
    Q_PROPERTY(QString accountView READ accountView NOTIFY accountChanged)
    Q_PROPERTY(bool accountBusy READ accountBusy NOTIFY accountChanged)
    Q_PROPERTY(QString accountError READ accountError NOTIFY accountChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(AccountDeletionFlow *deletionFlow READ deletionFlow NOTIFY linkChanged)
    // The theme modes in their shown order, and the palettes in the order of their indices.
    Q_PROPERTY(ValueListModelBase *themeModes READ themeModes CONSTANT)
    Q_PROPERTY(ValueListModelBase *palettes READ palettes CONSTANT)
public:
    explicit SettingsScreenState(QObject *parent = nullptr);

    SettingsLink *link() const { return m_link; }
    void setLink(SettingsLink *link);
    AccountService *account() const { return m_account; }
    void setAccount(AccountService *account);
    FeedbackService *feedback() const { return m_feedback; }
    void setFeedback(FeedbackService *feedback);

    QString version() const { return m_version; }
    bool sfxEnabled() const { return m_feedback && m_feedback->isSfxEnabled(); }
    bool hapticsEnabled() const { return m_feedback && m_feedback->isHapticsEnabled(); }
    QString accountView() const;
    bool accountBusy() const { return m_account && m_account->busy(); }
    QString accountError() const { return m_account ? m_account->errorText() : QString(); }
    bool deleting() const { return m_deleting; }
    AccountDeletionFlow *deletionFlow() const { return m_deletionFlow; }
    // The palettes' labels, in the order of their indices.
    static QStringList paletteLabels();
    ValueListModel<ThemeModeChoice> *themeModes() { return &m_themeModes; }
    ValueListModel<PaletteChoice> *palettes() { return &m_palettes; }

    // Once the page is made: reads the version.
    Q_INVOKABLE void start();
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

    QCoro::Task<bool> deletionSupported();

signals:
    void linkChanged();
    void accountChanged();
    void togglesChanged();
    void snackBarsChanged();
    void lifecycleChanged();
    void versionChanged();
    void deletingChanged();

private:
    QCoro::Task<> _handleSignIn();
    QCoro::Task<> _handleSignOut();
    QCoro::Task<> _deleteGameplayData();
    QCoro::Task<> _launch(QString address);
    // Yes when the server no longer knows the player, no when it does, none
    // when it cannot tell; never throws.
    static QCoro::Task<std::optional<bool>> _deletedPlayerGone(std::shared_ptr<NakamaService> session,
                                                                 QPointer<AccountService> account, QString playerId);

    void showSnack(const QString &message);

    QPointer<SettingsLink> m_link;
    QPointer<AccountService> m_account;
    QPointer<FeedbackService> m_feedback;
    QPointer<SnackBarQueue> m_snackBars;
    QPointer<AppLifecycle> m_lifecycle;
    ValueListModel<ThemeModeChoice> m_themeModes;
    ValueListModel<PaletteChoice> m_palettes;
    QPointer<AccountDeletionFlow> m_deletionFlow;
    QString m_version;
    bool m_deleting = false;
};
