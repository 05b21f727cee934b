#pragma once

#include <QObject>
#include <qqmlregistration.h>

#include <memory>

class AnalyticsService;
class Clock;
class ContentSyncService;
class DeviceIdService;
class FeedbackService;
class QuestionService;
class ShareCardService;
class StatsProvider;
class StatsService;
class UserFeedbackLauncher;

// What the daily challenge card reaches, handed to QML in one piece.
class DailyChallengeLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    struct Parts {
        std::shared_ptr<StatsService> stats;
        std::shared_ptr<StatsProvider> statsProvider;
        std::shared_ptr<QuestionService> questions;
        std::shared_ptr<ContentSyncService> contentSync;
        std::shared_ptr<DeviceIdService> deviceIds;
        std::shared_ptr<FeedbackService> feedback;
        std::shared_ptr<AnalyticsService> analytics;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<UserFeedbackLauncher> launcher;
        std::shared_ptr<ShareCardService> shareCards;
    };
    explicit DailyChallengeLink(Parts parts, QObject *parent = nullptr) : QObject(parent), m_parts(std::move(parts)) {}
    const Parts &parts() const { return m_parts; }

private:
    Parts m_parts;
};
