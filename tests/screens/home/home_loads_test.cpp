/*
 * Exercises the loads behind the home screen against fakes that record each call by name. Loads
 * run side by side with startAll, in sequence with loadInOrder, or as a smaller set after play,
 * and their results are kept in HomeLoads and announced by signals. The start functions return at
 * once, so the tests spin until a value or call appears, while the tasks are awaited directly.
 */
#include "screens/home/home_loads.h"

#include "play_data_fakes.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(HomeLoads, LoadsFillEveryValue)
{
    PlayDataFakes fakes;
    fakes.scores = {ScoreRecord{QStringLiteral("all"), 7, 10, fakes.clock->nowLocal()}};
    fakes.counts = {CategoryCount{QStringLiteral("nutrition"), 12}};
    fakes.dailyId = 5;
    // No served question is set here, so the preview has to find id 5 in the bank, and the
    // neighbour 4 shows that it goes by id and not by position.
    fakes.bank = {makeQuestion(4), makeQuestion(5)};
    fakes.weakIds = idsUpTo(3);
    HomeLoads loads(fakes.data());
    loads.startAll();
    ASSERT_TRUE(spinUntil([&] { return loads.weakSpotCount() == 3 && loads.dailyPreview().has_value(); }));
    EXPECT_EQ(loads.scores().size(), 1);
    EXPECT_EQ(loads.categoryCounts().size(), 1);
    EXPECT_EQ(loads.dailyPreview(), QStringLiteral("Question 5?"));
    EXPECT_TRUE(fakes.calls.contains(QStringLiteral("weak 99")));
}

// Failing loads keep what they had; the preview falls back to none.
TEST(HomeLoads, FailingLoadsKeepTheirValues)
{
    PlayDataFakes fakes;
    fakes.scores = {ScoreRecord{QStringLiteral("all"), 7, 10, fakes.clock->nowLocal()}};
    fakes.weakIds = idsUpTo(4);
    fakes.dailyId = 5;
    // The served question has the daily id 5, so its own text is used for the preview.
    fakes.served = makeQuestion(5, {{"question", "Served?"}});
    HomeLoads loads(fakes.data());
    loads.startAll();
    ASSERT_TRUE(spinUntil([&] { return loads.weakSpotCount() == 4 && loads.dailyPreview().has_value(); }));
    EXPECT_EQ(loads.dailyPreview(), QStringLiteral("Served?"));
    EXPECT_FALSE(fakes.calls.contains(QStringLiteral("bank"))) << "the served question saves reading the bank";

    fakes.failing = true;
    fakes.calls.clear();
    loads.startAll();
    // The kept values do not change on failure and cannot signal the end, so the test waits for
    // the recorded calls and then lets the remaining events run.
    ASSERT_TRUE(spinUntil([&] { return fakes.calls.size() >= 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.scores().size(), 1);
    EXPECT_EQ(loads.weakSpotCount(), 4);
    EXPECT_FALSE(loads.dailyPreview().has_value()) << "any failure of the preview leaves none";
}

TEST(HomeLoads, DailyPreviewFromTheBankOrNone)
{
    struct Case {
        std::optional<qint64> id;
        std::optional<QString> text;
    };
    // The served question is number 3 and matches none of these ids. Id 7 is therefore looked up
    // in the bank, 99 is found nowhere, and without an id there is nothing to look up.
    for (const Case &c : {Case{7, QStringLiteral("Question 7?")}, Case{99, std::nullopt}, Case{std::nullopt, std::nullopt}}) {
        PlayDataFakes fakes;
        fakes.dailyId = c.id;
        fakes.served = makeQuestion(3);
        fakes.bank = {makeQuestion(6), makeQuestion(7)};
        HomeLoads loads(fakes.data());
        waitForTask(loads.loadDailyPreview());
        EXPECT_EQ(loads.dailyPreview(), c.text);
    }
}

TEST(HomeLoads, WeakSpotBadgeStopsAt99)
{
    PlayDataFakes fakes;
    fakes.weakIds = idsUpTo(120);
    HomeLoads loads(fakes.data());
    // 120 weak spots are available, but the load asks with a limit of 99, seen elsewhere as "weak
    // 99", and the count ends there.
    waitForTask(loads.loadWeakSpotCount());
    EXPECT_EQ(loads.weakSpotCount(), 99);
}

// After a round the scores and the weak spots are read again; after the
// weak-spots review the count first, then the scores.
TEST(HomeLoads, WhatIsReadAgainAfterPlay)
{
    PlayDataFakes fakes;
    HomeLoads loads(fakes.data());
    fakes.weakIds = idsUpTo(2);
    loads.startAfterRound();
    ASSERT_TRUE(spinUntil([&] { return loads.weakSpotCount() == 2; }));
    // The exact list also proves that a round does not read the category counts or the daily
    // question again.
    EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("scores"), QStringLiteral("weak 99")}));

    fakes.calls.clear();
    fakes.weakIds = idsUpTo(1);
    // Created after the first reload, so it counts only the signal of the second.
    QSignalSpy scores(&loads, &HomeLoads::scoresChanged);
    loads.startAfterWeakSpots();
    // The scores come last in this sequence, so their signal means that the count has been read
    // too.
    ASSERT_TRUE(spinUntil([&] { return scores.size() == 1; }));
    EXPECT_EQ(loads.weakSpotCount(), 1);
    EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("weak 99"), QStringLiteral("scores")}));
}

// A refresh's steps run one after another; the first failure ends them.
TEST(HomeLoads, InOrderStopsAtTheFirstFailure)
{
    PlayDataFakes fakes;
    fakes.dailyId = 1;
    HomeLoads loads(fakes.data());
    waitForTask(loads.loadInOrder());
    // The order is part of the contract: the sync comes before the daily id is read, and the bank
    // is opened only after that, as no served question is set.
    EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("scores"), QStringLiteral("counts"), QStringLiteral("sync"),
                                        QStringLiteral("daily"), QStringLiteral("bank"), QStringLiteral("weak 99")}));

    fakes.calls.clear();
    fakes.failing = true;
    // Unlike the started loads, this task passes the failure on to its caller. As the scores come
    // first, none of the later steps is called.
    EXPECT_THROW(waitForTask(loads.loadInOrder()), std::runtime_error);
    EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("scores")});
}

// Each load notifies only what it changed.
TEST(HomeLoads, OnlyChangesNotify)
{
    PlayDataFakes fakes;
    fakes.weakIds = idsUpTo(2);
    fakes.dailyId = 3;
    fakes.served = makeQuestion(3);
    HomeLoads loads(fakes.data());
    QSignalSpy weak(&loads, &HomeLoads::weakSpotCountChanged);
    QSignalSpy preview(&loads, &HomeLoads::dailyPreviewChanged);
    waitForTask(loads.loadWeakSpotCount());
    // The first load moves the count to 2 and notifies. The second reads 2 again, so the spy stays
    // at one.
    waitForTask(loads.loadWeakSpotCount());
    EXPECT_EQ(weak.size(), 1) << "an unchanged count does not notify";
    waitForTask(loads.loadDailyPreview());
    waitForTask(loads.loadDailyPreview());
    EXPECT_EQ(preview.size(), 1) << "an unchanged preview does not notify";
}
