#include "widgets/daily/daily_challenge_card_state.h"

#include <QSet>

#include "message_channel.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/content/question_service.h"
#include "services/progress/stats_service.h"
#include "services/storage/asset_store.h"
#include "models/quiz/answer_judge.h"
#include "services/storage/preferences_store.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/memory_secure_storage.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

const QString kDaily = QStringLiteral("tamsel_daily_challenge");
const QString kAnswer = QStringLiteral("tamsel_challenge_answer");
const QString kStats = QStringLiteral("tamsel_challenge_stats");

class DailyCardTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        assets->put(QStringLiteral("assets/questions.json"),
                    jsonBytes(OrderedJson::array({questionJson(7), questionJson(8), questionJson(9)})));
        NakamaServiceOptions o;
        o.endpoint = server.endpoint();
        o.serverKey = server.serverKey();
        o.allowPlainLoopback = true;
        o.requestTimeout = std::chrono::milliseconds(1000);
        o.preferences = preferences;
        o.secureStore = std::make_shared<SecureStore>(channels);
        o.clock = clock;
        o.random = std::make_shared<SeededRandom>(3);
        auto deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure());
        session = std::make_shared<NakamaService>(deviceIds, o);
        ContentSyncOptions syncOptions;
        syncOptions.preferences = preferences;
        syncOptions.clock = clock;
        syncOptions.cacheFolder = folder.path() + QStringLiteral("/data");
        sync = std::make_shared<ContentSyncService>(session, syncOptions);
        stats = std::make_shared<StatsService>(preferences, clock);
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
        state.setLink(link.get());
    }

    Json dailyAnswer(qint64 id, bool carry) const
    {
        Json answer = {{"available", true}, {"challenge_date", "2026-01-15"}, {"question_id", id}};
        if (carry)
            answer["question"] = Json(questionJson(id));
        return answer;
    }
    bool load()
    {
        state.reload();
        return spinUntil([&] { return state.view() != QStringLiteral("loading"); });
    }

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
    DailyChallengeCardState state;
};

TEST_F(DailyCardTest, ServerChallengeIsAnsweredOnceAndShowsTheCommunityCount)
{
    content.setAnswer(kDaily, dailyAnswer(42, true));
    content.setAnswer(kAnswer, {{"ok", true}});
    content.setAnswer(kStats, {{"total_answers", 12}});
    ASSERT_TRUE(load());
    EXPECT_EQ(state.view(), QStringLiteral("available"));
    EXPECT_FALSE(state.practice());
    EXPECT_EQ(state.question().id(), 42);

    const Question &question = *state.question().get();
    state.answer(AnswerJudge::judge(question, GivenAnswer::choice(0)));
    ASSERT_TRUE(spinUntil([&] { return state.answered() && !state.loadingStats(); }));
    EXPECT_EQ(state.totalAnswers(), 12);
    EXPECT_EQ(state.communityLine(), QStringLiteral("12 people answered today. Nice one!"));
    // A second answer is refused.
    state.answer(AnswerJudge::judge(question, GivenAnswer::choice(1)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.answerCorrect());
    EXPECT_EQ(content.calls(kAnswer), 1);
    EXPECT_EQ(content.payloads(kAnswer).first(),
              Json({{"challenge_date", "2026-01-15"}, {"question_id", 42}, {"choice_index", 0}}));

    state.done();
    ASSERT_TRUE(spinUntil([&] { return state.view() == QStringLiteral("completed"); }));
    EXPECT_EQ(state.completedLine(), QStringLiteral("Come back tomorrow."));
    EXPECT_EQ(waitForTask(stats->getDailyChallengeData()).lastCompletedDate, QStringLiteral("2026-01-15"));

    // Completed today: a new card makes no request.
    const int before = content.calls(kDaily);
    DailyChallengeCardState again;
    again.setLink(link.get());
    again.reload();
    ASSERT_TRUE(spinUntil([&] { return again.view() != QStringLiteral("loading"); }));
    EXPECT_EQ(again.view(), QStringLiteral("completed"));
    EXPECT_EQ(content.calls(kDaily), before);
}

TEST_F(DailyCardTest, WithoutTheServerThePracticeQuestionSendsNoAnswer)
{
    content.setReply(kDaily, RpcReply::error(14, QStringLiteral("unavailable")));
    ASSERT_TRUE(load());
    EXPECT_EQ(state.view(), QStringLiteral("available"));
    EXPECT_TRUE(state.practice());
    const Question &question = *state.question().get();
    state.answer(AnswerJudge::judge(question, GivenAnswer::choice(1)));
    ASSERT_TRUE(spinUntil([&] { return state.answered() && !state.loadingStats(); }));
    EXPECT_EQ(content.calls(kAnswer), 0);
    EXPECT_EQ(content.calls(kStats), 0);
    EXPECT_EQ(state.totalAnswers(), -1);
    EXPECT_FALSE(state.communityLine().isEmpty());
}

TEST_F(DailyCardTest, ARefusedAnswerFetchesNoCount)
{
    content.setAnswer(kDaily, dailyAnswer(42, true));
    content.setAnswer(kAnswer, {{"ok", false}});
    ASSERT_TRUE(load());
    state.answer(AnswerJudge::judge(*state.question().get(), GivenAnswer::choice(2)));
    ASSERT_TRUE(spinUntil([&] { return state.answered() && !state.loadingStats(); }));
    EXPECT_EQ(content.calls(kStats), 0);
    EXPECT_EQ(state.totalAnswers(), -1);
}

TEST_F(DailyCardTest, AnEmptyBankOfflineOffersTryAgain)
{
    assets->put(QStringLiteral("assets/questions.json"), jsonBytes(OrderedJson::array()));
    content.setReply(kDaily, RpcReply::error(14, QStringLiteral("unavailable")));
    ASSERT_TRUE(load());
    EXPECT_EQ(state.view(), QStringLiteral("unavailable"));
    content.setAnswer(kDaily, dailyAnswer(42, true));
    ASSERT_TRUE(load());
    EXPECT_EQ(state.view(), QStringLiteral("available"));
}

TEST(DailyCommunityLine, CountsAndSeededPhrases)
{
    EXPECT_EQ(DailyChallengeCardState::communityLineFor(2, true, 1), QStringLiteral("2 people answered today. Nice one!"));
    EXPECT_EQ(DailyChallengeCardState::communityLineFor(5, false, 1),
              QStringLiteral("5 people answered today. Fresh question tomorrow."));

    // Without a count above one, the seed picks a phrase of the matching set,
    // the same one for the same seed, and over many seeds every phrase.
    struct Case {
        std::optional<qint64> count;
        bool correct;
        QStringList phrases;
    } cases[] = {
        {std::nullopt, true, {"Nice one!", "Got it!", "Spot on.", "Solid call."}},
        {0, false, {"Better luck tomorrow!", "No worries. Tomorrow's a new one.", "Close call.",
                    "Tough one. There's always tomorrow."}},
        {1, true, {"You're the first to answer today. Nice one!", "First answer of the day, and you got it right.",
                   "You kicked off today's challenge. Spot on."}},
        {1, false, {"You're the first to try today's challenge. Tough one!", "First in. Better luck on tomorrow's.",
                    "You were the trailblazer today. Catch the next one.",
                    "First to answer today. The streak's all yours to start."}},
    };
    for (const Case &c : cases) {
        QSet<QString> seen;
        for (qint64 seed = 0; seed < 64; ++seed) {
            const QString line = DailyChallengeCardState::communityLineFor(c.count, c.correct, seed);
            EXPECT_TRUE(c.phrases.contains(line)) << line.toStdString();
            seen.insert(line);
        }
        EXPECT_EQ(seen.size(), c.phrases.size()) << c.phrases.first().toStdString();
        const QString first = DailyChallengeCardState::communityLineFor(c.count, c.correct, 4711);
        DailyChallengeCardState::communityLineFor(c.count, !c.correct, 17);
        EXPECT_EQ(DailyChallengeCardState::communityLineFor(c.count, c.correct, 4711), first);
    }
}

} // namespace
