#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

class AccountService;
class ChannelRegistry;
class Clock;
class ContentSyncService;
class NakamaService;
class NotificationService;
class PreferencesStore;
class RandomSource;
class UserFeedbackLauncher;

// What the settings screen needs beyond its account, feedback and theme
// services, in one piece: the game-server session (build information,
// deletion RPCs), the account service, the gameplay-data erasure, the
// notification registration, the preferences, the external-address opener
// and what the account deletion flow is built from.
class SettingsLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    struct Parts {
        std::shared_ptr<NakamaService> session;
        std::shared_ptr<AccountService> account;
        std::shared_ptr<ContentSyncService> contentSync;
        std::shared_ptr<NotificationService> notifications;
        std::shared_ptr<PreferencesStore> preferences;
        std::shared_ptr<UserFeedbackLauncher> launcher;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random;
        // The identity provider's origin, where account deletion happens.
        QString deletionOrigin;
    };

    explicit SettingsLink(Parts parts, QObject *parent = nullptr) : QObject(parent), m_parts(std::move(parts)) {}

    const Parts &parts() const { return m_parts; }

private:
    Parts m_parts;
};
