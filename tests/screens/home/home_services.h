/*
 * Builds a working set of quiz, stats, feedback and analytics objects over one in-memory store,
 * one asset store and one fake clock, so what a test records through one can reach the others.
 * Members are initialised in declaration order and later ones take earlier ones, so that order
 * must be kept. The constructor then adds the question bank, and `played` reads back the sounds
 * the recording channel caught.
 */
#pragma once

#include "links/analytics_link.h"
#include "message_channel.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "services/shell/feedback_service.h"
#include "services/shell/notification_service.h"
#include "services/shell/tab_controller_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/analytics_fixtures.h"
#include "support/question_fixtures.h"
#include "support/recording_audio_channel.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/random_source.h"

// The real services the home screen's parts work with, over an in-memory
// store and a bank of history questions; sounds and analytics events are
// recorded.
struct HomeServices {
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory(
        {{QStringLiteral("sfx/tap.wav"), "RIFF"}, {QStringLiteral("sfx/streak_freeze.wav"), "RIFF"}});
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    // Takes the same registry as `feedback` below, which is how that service's sounds end up
    // recorded here.
    RecordingAudioChannel audio{channels};
    // Each user of randomness gets its own seeded source, so extra draws in one do not shift
    // another's sequence.
    std::shared_ptr<QuestionService> questions
        = std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3));
    std::shared_ptr<ScoreService> scores = std::make_shared<ScoreService>(store, clock);
    std::shared_ptr<StatsService> stats = std::make_shared<StatsService>(store, clock);
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    // Creation is a task, so it is run to its end here; `store`, `sink` and `clock` must already
    // be built.
    std::shared_ptr<AnalyticsService> analyticsService
        = waitForTask(AnalyticsService::create(
            {.preferences = store, .sink = sink, .clock = clock, .random = std::make_shared<SeededRandom>(7)}));
    AnalyticsLink analytics{analyticsService};
    FeedbackService feedback{store, std::make_shared<SeededRandom>(1), nullptr, assets, channels};
    StatsProvider statsProvider{std::make_shared<NotificationService>(store), stats, clock};
    QuizProvider quizProvider{questions, scores, stats, {}, clock, std::make_shared<SeededRandom>(5)};
    TabControllerService tabs;

    HomeServices()
    {
        // `questions` already holds this asset store, but the bank only goes in now, so nothing
        // may load questions before this body has run.
        OrderedJson bank = OrderedJson::array();
        for (qint64 id = 1; id <= 12; ++id)
            bank.push_back(questionJson(id, {{"category", "history"}}));
        assets->put(QStringLiteral("assets/questions.json"), jsonBytes(bank));
    }

    // The assets played so far, once at least `count` were.
    QStringList played(int count)
    {
        // The result of the wait is not checked: if too few sounds came, the list is just shorter,
        // and `value(0)` on an empty one gives an empty string.
        spinUntil([&] { return audio.plays().size() >= count; });
        QStringList assets;
        QStringList names;
        for (const RecordingAudioChannel::Call &call : audio.plays())
            names << call.arguments.value(QStringLiteral("asset")).toString();
        return names;
    }
};
