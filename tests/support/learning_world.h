#pragma once

// The learning service as the app composes it, over a loopback game server
// whose learning RPCs the test scripts, with a URL launcher channel that
// answers as the test says; handed to the learning pages' states in one link.

#include "channel_names.h"
#include "message_channel.h"
#include "links/learning_link.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/learning/published_learning_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/preferences_store.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/memory_secure_storage.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}
QT_END_NAMESPACE

struct LearningWorld {
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage{channels};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<DeviceIdService> deviceIds
        = std::make_shared<DeviceIdService>(preferences, std::make_shared<SeededRandom>(99));
    QTemporaryDir folder;
    std::shared_ptr<NakamaService> session;
    std::shared_ptr<ContentSyncService> sync;
    std::shared_ptr<PublishedLearningService> learning;
    std::unique_ptr<LearningLink> link;
    // Addresses the launcher was asked to open, and whether it opens them.
    QStringList launched;
    bool launcherOpens = true;
    // What the learning pages observe of the app's state (the Daily card reloads on resume).
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);

    LearningWorld()
    {
        NakamaServiceOptions o;
        o.endpoint = server.endpoint();
        o.serverKey = server.serverKey();
        o.allowPlainLoopback = true;
        o.requestTimeout = std::chrono::milliseconds(3000);
        o.preferences = preferences;
        o.secureStore = std::make_shared<SecureStore>(channels);
        o.clock = clock;
        o.random = std::make_shared<SeededRandom>(3);
        session = std::make_shared<NakamaService>(deviceIds, o);
        ContentSyncOptions syncOptions;
        syncOptions.preferences = preferences;
        syncOptions.clock = clock;
        syncOptions.cacheFolder = folder.path();
        sync = std::make_shared<ContentSyncService>(session, syncOptions);
        channels->setHandler(QString::fromLatin1(Channels::urlLauncher),
                             [this](QString, QVariant arguments) -> QCoro::Task<QVariant> {
                                 launched << arguments.toMap().value(QStringLiteral("url")).toString();
                                 co_return launcherOpens;
                             });
        restart();
    }

    // A new learning service over the same stores, as after a restart.
    void restart(std::shared_ptr<AnalyticsService> analytics = {})
    {
        learning = std::make_shared<PublishedLearningService>(sync, preferences);
        link = std::make_unique<LearningLink>(LearningLink::Parts{
            .learning = learning,
            .launcher = std::make_shared<UserFeedbackLauncher>(channels),
            .analytics = std::move(analytics),
            .lifecycle = lifecycle,
            .questions = nullptr,
            .contentSync = sync,
            .clock = clock,
        });
    }
    // A link without the learning service.
    std::unique_ptr<LearningLink> linkWithoutService() const
    {
        return std::make_unique<LearningLink>(LearningLink::Parts{
            .learning = nullptr, .launcher = nullptr, .analytics = nullptr, .lifecycle = nullptr, .questions = nullptr});
    }

    void manifestFails()
    {
        content.setReply(QStringLiteral("tamsel_content_manifest"), FakeGameServer::RpcReply::error(13, QStringLiteral("down")));
    }
};
