/*
 * Wires a loopback game server, a guest session and a content sync into the parts a settings link
 * is built from. Member initialisers build the clock first, then the server on it and the content
 * RPCs on the server; the constructor body then makes the session and hands it to the sync. The
 * parts carry those same shared objects, so a test that moves the clock or edits the preferences
 * reaches the link as well.
 */
#pragma once

#include "links/settings_link.h"
#include "message_channel.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/shell/notification_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/preferences_store.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/loopback_session.h"
#include "support/memory_secure_storage.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QTemporaryDir>

// The settings' server side over loopback: the game server with its content
// RPCs, a guest session and the content sync, and the link parts made of
// them (no account).
struct SettingsWorld {
    SettingsWorld()
    {
        const NakamaServiceOptions o
            = loopbackSessionOptions(server, preferences, channels, clock);
        session = std::make_shared<NakamaService>(std::make_shared<DeviceIdService>(preferences, RandomSource::secure()), o);
        ContentSyncOptions syncOptions;
        syncOptions.preferences = preferences;
        syncOptions.clock = clock;
        syncOptions.cacheFolder = folder.path() + QStringLiteral("/data");
        sync = std::make_shared<ContentSyncService>(session, syncOptions);
    }

    // The notification service, launcher and random source are new on each call, the last with the
    // same seed. The rest is shared with this world, which has to outlive the link because the
    // server and the cache folder live here.
    SettingsLink::Parts parts()
    {
        return {
            .session = session,
            .account = nullptr,
            .contentSync = sync,
            .notifications = std::make_shared<NotificationService>(preferences),
            .preferences = preferences,
            .launcher = std::make_shared<UserFeedbackLauncher>(channels),
            .clock = clock,
            .random = std::make_shared<SeededRandom>(4),
            .deletionOrigin = QStringLiteral("https://id.example"),
        };
    }

    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage{channels};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    QTemporaryDir folder;
    std::shared_ptr<NakamaService> session;
    std::shared_ptr<ContentSyncService> sync;
};
