// Finding the day's challenge against the game server's daily RPC and a
// small bank: the question the answer carries, the one it names from the
// bank, the offline practice question, a day already completed, an empty
// bank offline, and a load a newer one took over.
#include "widgets/daily/daily_challenge_loader.h"

#include "support/daily_challenge_world.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

const QString kDaily = QString::fromLatin1(DailyChallengeWorld::kDaily);

// The "is this load still current" check that load() asks for, in the form for a load that nothing
// replaces.
std::function<bool()> always()
{
    return [] { return true; };
}

} // namespace

TEST(DailyChallengeLoader, TheServersQuestionOrElseTheDaysPractice)
{
    // For a practice case the question field is not compared, so its 0 is just a filler. The
    // missing challengeDate is compared, and marks a question that belongs to no server challenge.
    struct Case {
        const char *name;
        std::function<void(DailyChallengeWorld &)> script;
        qint64 question;
        bool practice;
        std::optional<QString> challengeDate;
    };
    // The flag of dailyAnswer() says whether the question itself is sent along. Id 42 is outside
    // the 7, 8 and 9 accepted for practice, so it shows the carried question was used, while 8
    // comes with its id alone and has to be looked up.
    const Case cases[] = {
        {"carried in the answer",
         [](DailyChallengeWorld &w) { w.content.setAnswer(kDaily, DailyChallengeWorld::dailyAnswer(42, true)); }, 42,
         false, QStringLiteral("2026-01-15")},
        {"named, found in the bank",
         [](DailyChallengeWorld &w) { w.content.setAnswer(kDaily, DailyChallengeWorld::dailyAnswer(8, false)); }, 8,
         false, QStringLiteral("2026-01-15")},
        {"server down",
         [](DailyChallengeWorld &w) { w.content.setReply(kDaily, RpcReply::error(14, QStringLiteral("unavailable"))); },
         0, true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case, so that neither a scripted reply nor stored data reaches the next
        // one.
        DailyChallengeWorld world;
        c.script(world);
        const DailyChallengeLoader loader(world.link->parts());
        const std::optional<DailyChallengeToday> today = waitForTask(loader.load({}, always()));
        ASSERT_TRUE(today.has_value());
        ASSERT_NE(today->question, nullptr);
        EXPECT_EQ(today->practice, c.practice);
        // Any of the three bank questions will do, so the test does not depend on how the day's
        // pick is made.
        if (c.practice) {
            EXPECT_TRUE(QList<qint64>({7, 8, 9}).contains(today->question->id)) << today->question->id;
        } else {
            EXPECT_EQ(today->question->id, c.question);
        }
        EXPECT_EQ(today->challengeDate, c.challengeDate);
    }
}

TEST(DailyChallengeLoader, ACompletedDayAsksTheServerNothing)
{
    DailyChallengeWorld world;
    // The completion has to be stored before the load, which reads the record first and can then
    // stop without a request.
    waitForTask(world.stats->completeDailyChallenge(QStringLiteral("2026-01-15"), true));
    const DailyChallengeLoader loader(world.link->parts());
    // Stands for what the card was showing before. Both fields are set so that the checks below
    // can see them cleared: question 9 becomes null and practice becomes false.
    DailyChallengeToday shown;
    shown.question = makeQuestion(9);
    shown.practice = true;
    const std::optional<DailyChallengeToday> today = waitForTask(loader.load(shown, always()));
    ASSERT_TRUE(today.has_value());
    EXPECT_EQ(today->data.lastCompletedDate, QStringLiteral("2026-01-15"));
    EXPECT_EQ(today->data.streak, 1);
    EXPECT_EQ(today->question, nullptr);
    EXPECT_FALSE(today->practice);
    EXPECT_EQ(world.content.calls(kDaily), 0);
}

TEST(DailyChallengeLoader, AnEmptyBankOfflineLeavesNoQuestion)
{
    DailyChallengeWorld world;
    world.assets->put(QStringLiteral("assets/questions.json"), jsonBytes(OrderedJson::array()));
    world.content.setReply(kDaily, RpcReply::error(14, QStringLiteral("unavailable")));
    const DailyChallengeLoader loader(world.link->parts());
    DailyChallengeToday shown;
    // A question is already on show, so the null result below proves that the old one is not kept
    // when neither the server nor the bank has one. Practice also turns from false to true.
    shown.question = makeQuestion(9);
    const std::optional<DailyChallengeToday> today = waitForTask(loader.load(shown, always()));
    ASSERT_TRUE(today.has_value());
    EXPECT_TRUE(today->practice);
    EXPECT_EQ(today->question, nullptr);
}

TEST(DailyChallengeLoader, ALoadANewerOneTookOverGivesNothing)
{
    DailyChallengeWorld world;
    world.content.setAnswer(kDaily, DailyChallengeWorld::dailyAnswer(42, true));
    const DailyChallengeLoader loader(world.link->parts());
    // Current for the record, taken over while the server is asked.
    int asked = 0;
    // The first check returns true and later ones false. The load gets past reading the record,
    // sends its request and is found outdated afterwards. The single call counted below confirms
    // that it stopped after the request and not before it.
    const std::optional<DailyChallengeToday> today = waitForTask(loader.load({}, [&asked] { return ++asked == 1; }));
    EXPECT_FALSE(today.has_value());
    EXPECT_EQ(world.content.calls(kDaily), 1);
}
