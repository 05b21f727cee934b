#pragma once

#include <QObject>
#include <qqmlregistration.h>

#include <memory>

class AnalyticsService;
class ContentSyncService;
class DeviceIdService;
class PreferencesStore;
class UserFeedbackLauncher;

// What the question feedback row needs, handed to QML in one piece: the vote
// RPC, the install's device id, the analytics event, the e-mail launcher and
// the store of confirmed votes.
class QuestionFeedbackLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    struct Parts {
        std::shared_ptr<ContentSyncService> contentSync;
        std::shared_ptr<DeviceIdService> deviceIds;
        std::shared_ptr<AnalyticsService> analytics;
        std::shared_ptr<UserFeedbackLauncher> launcher;
        std::shared_ptr<PreferencesStore> preferences;
    };

    explicit QuestionFeedbackLink(Parts parts, QObject *parent = nullptr);

    const Parts &parts() const { return m_parts; }

private:
    Parts m_parts;
};
