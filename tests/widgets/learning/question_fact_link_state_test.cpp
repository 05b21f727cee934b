// The question fact link over a loopback game server serving a learning
// release: shown only for a question that exactly one current reviewed fact
// lists, unchanged since the release's snapshot of it.
#include "widgets/learning/question_fact_link_state.h"

#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "links/sources_link.h"
#include "services/learning/published_learning_service.h"
#include "services/storage/preferences_store.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include "message_channel.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/learning_release_fixture.h"
#include "support/memory_secure_storage.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

// The chain behind a link, built from the bottom up: session, content sync, learning service, then
// the SourcesLink that the tests hand to a state. Members are constructed in the order they are
// declared, so the clock must stand before the server, the server before the content RPCs, and the
// channels before the storage.
struct LinkWorld {
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage{channels};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<DeviceIdService> deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure());
    QTemporaryDir folder;
    std::shared_ptr<PublishedLearningService> learning;
    std::unique_ptr<SourcesLink> link;

    LinkWorld()
    {
        NakamaServiceOptions o;
        o.endpoint = server.endpoint();
        o.serverKey = server.serverKey();
        o.allowPlainLoopback = true;
        o.requestTimeout = std::chrono::milliseconds(5000);
        o.preferences = preferences;
        o.secureStore = std::make_shared<SecureStore>(channels);
        // Server, session and content sync share one clock, so none of them sees a different time
        // from the others.
        o.clock = clock;
        o.random = std::make_shared<SeededRandom>(3);
        auto session = std::make_shared<NakamaService>(deviceIds, o);
        ContentSyncOptions syncOptions;
        syncOptions.preferences = preferences;
        syncOptions.clock = clock;
        // A fresh folder for each world keeps a release cached by one test from being found by the
        // next.
        syncOptions.cacheFolder = folder.path();
        auto sync = std::make_shared<ContentSyncService>(session, syncOptions);
        learning = std::make_shared<PublishedLearningService>(sync, preferences);
        // Only the learning service is set; the other parts keep their defaults.
        link = std::make_unique<SourcesLink>(SourcesLink::Parts{.learning = learning});
    }
};

} // namespace

TEST(QuestionFactLinkState, ShowsOnlyTheOneReviewedFactOfAnUnchangedQuestion)
{
    LinkWorld world;
    LearningReleaseFixture release;
    // This fact lists 103 as well, for the case of a question with two facts, where no single one
    // could be linked.
    release.addFact(LearningReleaseFixture::fact("calcium", 1, {103}));
    world.content.publishLearning(release);

    struct Case {
        const char *name;
        QuestionPtr question;
        QString fact;
    };
    // Question 101 comes twice: as the release knows it, it leads to "b12", but with another
    // explanation it gets no link, so a matching id is not enough. An empty fact means that no
    // link is expected.
    const Case cases[] = {
        {"listed by one fact", makeQuestion(101), QStringLiteral("b12")},
        {"listed by another", makeQuestion(102), QStringLiteral("iron")},
        {"changed since the snapshot", makeQuestion(101, {{"explanation", "Because, really."}}), {}},
        {"listed by two facts", makeQuestion(103), {}},
        {"in no fact", makeQuestion(999), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case, so a link found in one cannot be mistaken for the result of
        // the next. The world and its release are shared.
        QuestionFactLinkState state;
        state.setDeps({.sources = world.link.get()});
        state.setQuestion(QuestionRef(c.question));
        if (c.fact.isEmpty()) {
            // Wait for the release itself, then see that no link came of it.
            waitForTask(world.learning->load());
            // The load being done does not mean the state has reacted to it. Pending events are
            // run first, as the check below would otherwise pass simply because nothing had
            // happened yet.
            QCoreApplication::processEvents();
            EXPECT_FALSE(state.available());
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return state.available(); }, 15000));
        EXPECT_EQ(state.factId(), c.fact);
        EXPECT_EQ(state.revision(), 1);
        EXPECT_EQ(state.releaseVersion(), QStringLiteral("1.2.3"));

        // The spy is attached once the link is there, so it counts just the two calls of open().
        // Each call emits its own request, carrying the fact, its revision as a double and the
        // release version.
        QSignalSpy requested(&state, &QuestionFactLinkState::openRequested);
        state.open();
        state.open();
        ASSERT_EQ(requested.size(), 2);
        EXPECT_EQ(requested.at(0).at(0).toString(), c.fact);
        EXPECT_EQ(requested.at(0).at(1).toDouble(), 1.0);
        EXPECT_EQ(requested.at(0).at(2).toString(), QStringLiteral("1.2.3"));
    }
}

TEST(QuestionFactLinkState, NoReleaseOrNoLearningServiceShowsNothing)
{
    LinkWorld world;
    // The error is set before the question, so no load can reach the server ahead of it.
    world.content.setReply(QStringLiteral("tamsel_content_manifest"), RpcReply::error(13, QStringLiteral("down")));
    QuestionFactLinkState failed;
    failed.setDeps({.sources = world.link.get()});
    failed.setQuestion(QuestionRef(makeQuestion(101)));
    // Waits for the load to end and proves that it ended in a failure, so the missing link below
    // is not just a load still under way.
    EXPECT_NE(failureOf(world.learning->load()), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(failed.available());
    QSignalSpy requested(&failed, &QuestionFactLinkState::openRequested);
    // Without a link, open() has no fact to name and emits nothing.
    failed.open();
    EXPECT_TRUE(requested.isEmpty());

    // Empty parts mean no learning service at all. There is no load to wait for, so the state is
    // checked at once.
    SourcesLink without{SourcesLink::Parts{}};
    QuestionFactLinkState none;
    none.setDeps({.sources = &without});
    none.setQuestion(QuestionRef(makeQuestion(101)));
    EXPECT_FALSE(none.available());
}

TEST(QuestionFactLinkState, AnotherQuestionDropsTheLinkOfTheOneBefore)
{
    LinkWorld world;
    world.content.publishLearning(LearningReleaseFixture());
    QuestionFactLinkState state;
    state.setDeps({.sources = world.link.get()});
    state.setQuestion(QuestionRef(makeQuestion(101)));
    ASSERT_TRUE(spinUntil([&] { return state.available(); }, 15000));

    // The next question's load starts with no link and ends with its own.
    state.setQuestion(QuestionRef(makeQuestion(999)));
    // No events are run between setting the question and this check, so the old link must be gone
    // by the time setQuestion returns. Otherwise the fact of 101 could be opened under question
    // 999.
    EXPECT_FALSE(state.available());
    // Set without waiting for 999, whose lookup may still be pending; whatever comes of that must
    // not stand in for the answer to 102. Checking for "iron" also tells the new link from a
    // leftover "b12".
    state.setQuestion(QuestionRef(makeQuestion(102)));
    ASSERT_TRUE(spinUntil([&] { return state.available(); }, 15000));
    EXPECT_EQ(state.factId(), QStringLiteral("iron"));
}
