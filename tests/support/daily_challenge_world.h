/*
 * Builds a complete daily-challenge setup as the struct is constructed. Member initialisers create
 * the clock, server and stores; the constructor then loads the questions, puts the session on the
 * server, the sync on the session and the stats on the preferences, and hands them to the link.
 * The server, session, sync, stats, questions and link are given one FakeClock, so moving it moves
 * time for the whole setup.
 */
#pragma once

// The daily challenge's services as the app composes them, over a loopback
// game server whose daily RPCs the test scripts and a bank of questions 7, 8
// and 9, handed to the card in one link.

#include "links/daily_challenge_link.h"
#include "message_channel.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/content/question_service.h"
#include "services/progress/stats_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/loopback_session.h"
#include "support/memory_secure_storage.h"
#include "support/question_fixtures.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QTemporaryDir>

#include <memory>

struct DailyChallengeWorld {
    static constexpr const char *kDaily = "tamsel_daily_challenge";
    static constexpr const char *kAnswer = "tamsel_challenge_answer";
    static constexpr const char *kStats = "tamsel_challenge_stats";

    // Noon UTC on the date that dailyAnswer writes as a literal, so the two change together.
    // Declaration order matters from here on: server is built from clock, content from server and
    // storage from channels.
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage{channels};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory({});
    QTemporaryDir folder;
    std::shared_ptr<NakamaService> session;
    std::shared_ptr<ContentSyncService> sync;
    std::shared_ptr<StatsService> stats;
    std::unique_ptr<DailyChallengeLink> link;

    DailyChallengeWorld()
    {
        assets->put(QStringLiteral("assets/questions.json"),
                    jsonBytes(OrderedJson::array({questionJson(7), questionJson(8), questionJson(9)})));
        const NakamaServiceOptions o
            = loopbackSessionOptions(server, preferences, channels, clock);
        // The session and the link share this one object, so both ask the same place for the
        // device id.
        auto deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure());
        session = std::make_shared<NakamaService>(deviceIds, o);
        ContentSyncOptions syncOptions;
        syncOptions.preferences = preferences;
        syncOptions.clock = clock;
        // The temporary folder is deleted with the struct; being declared before sync, it is
        // destroyed after the struct's hold on sync ends.
        syncOptions.cacheFolder = folder.path() + QStringLiteral("/data");
        sync = std::make_shared<ContentSyncService>(session, syncOptions);
        stats = std::make_shared<StatsService>(preferences, clock);
        // Designated initialisers must follow the order in which Parts declares its fields. The
        // fixed seed 5 makes the random draws repeat from run to run.
        link = std::make_unique<DailyChallengeLink>(DailyChallengeLink::Parts{
            .stats = stats,
            .statsProvider = nullptr,
            .questions = std::make_shared<QuestionService>(assets, preferences, clock,
                                                           std::make_shared<SeededRandom>(5)),
            .contentSync = sync,
            .deviceIds = deviceIds,
            .feedback = nullptr,
            .analytics = nullptr,
            .clock = clock,
            .launcher = nullptr,
        });
    }

    // The server's answer naming question `id` for today; `carry` puts the
    // question itself in it.
    static Json dailyAnswer(qint64 id, bool carry)
    {
        Json answer = {{"available", true}, {"challenge_date", "2026-01-15"}, {"question_id", id}};
        // The bank holds 7, 8 and 9, so dailyAnswer(7, false) names a question found there, while
        // an id such as 12 without carry names one the bank lacks.
        if (carry)
            answer["question"] = Json(questionJson(id));
        return answer;
    }
};
