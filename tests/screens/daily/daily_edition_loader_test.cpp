// Loading the day's learning edition against the game server's daily and
// learning RPCs: a load that crosses UTC midnight, a build without the sync
// or the learning service, an edition kept to the retained one, no load
// while suspended, the practice loader's checks and the rollover's interval.
#include "screens/daily/daily_edition_loader.h"

#include "services/learning/published_learning_service.h"
#include "support/discover_releases.h"
#include "support/learning_world.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QString kDaily = QStringLiteral("tamsel_daily_challenge");

// The world's clock starts at noon UTC on 2026-01-15, the date in the answer below. The rollover
// checks of twelve hours rest on that.
class DailyEditionLoaderTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The release is published and the day's answer is made from the same release. The answer
        // only binds an edition; the loader gets the edition itself from the learning service, and
        // the two must match.
        world.content.publishLearning(release);
        const OrderedJson learning = discover_releases::dailyLearning(release, "2026-01-15");
        world.content.setAnswer(kDaily, {{"available", true}, {"challenge_date", "2026-01-15"}, {"question_id", 101},
                                         {"question", Json(release.snapshotEntry(101).at("question"))},
                                         {"daily_learning", Json(learning)},
                                         {"forum_sections", Json(LearningReleaseFixture::forumSections())}});
    }
    // A fresh set is returned for each call, so a test can take out one service without changing
    // what other loaders get.
    DailyEditionLoader::Parts parts()
    {
        return {.contentSync = world.sync, .learning = world.learning, .lifecycle = world.lifecycle,
                .clock = world.clock};
    }
    // It returns false if the load is still running after ten seconds, so callers assert on it
    // instead of going on with half a result.
    static bool settle(DailyEditionLoader &loader) { return spinUntil([&] { return !loader.loading(); }, 10000); }

    LearningWorld world;
    LearningReleaseFixture release = discover_releases::daily();
};

} // namespace

TEST_F(DailyEditionLoaderTest, TodaysEditionAndWhatAMissingServiceLeaves)
{
    struct Case {
        const char *name;
        bool sync;
        bool learning;
        bool shown;
        bool failed;
        int requests;
    };
    const Case cases[] = {
        {"both services", true, true, true, false, 1},
        // The server is never asked: no edition, and nothing went wrong.
        {"no sync service", false, true, false, false, 0},
        // The day binds an edition nobody can load.
        {"no learning service", true, false, false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DailyEditionLoader::Parts given = parts();
        if (!c.sync)
            given.contentSync = nullptr;
        if (!c.learning)
            given.learning = nullptr;
        DailyEditionLoader loader(given);
        // The world is shared by all the cases, so requests are counted from here and not from
        // zero.
        const int before = world.content.calls(kDaily);
        // Nothing is retained, so start() has to begin a load.
        loader.start(std::nullopt);
        ASSERT_TRUE(settle(loader));
        EXPECT_EQ(loader.edition().has_value(), c.shown);
        EXPECT_EQ(loader.failed(), c.failed);
        EXPECT_EQ(world.content.calls(kDaily), before + c.requests);
        if (c.shown) {
            EXPECT_EQ(loader.edition()->binding.factId, QStringLiteral("b12"));
        }
        // Fetching the binding needs the sync service alone, so it also works in the case without
        // the learning service. It comes after the count because it sends a request of its own.
        EXPECT_EQ(waitForTask(loader.fetchBinding()).has_value(), c.sync);
    }
}

TEST_F(DailyEditionLoaderTest, ALoadThatCrossesUtcMidnightFails)
{
    // One minute remains until the day changes.
    world.clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(23, 59), Qt::UTC));
    DailyEditionLoader loader(parts());
    QSignalSpy changes(&loader, &DailyEditionLoader::changed);
    loader.load();
    EXPECT_TRUE(loader.loading());
    // The day turns while the server is asked.
    world.clock->advance(std::chrono::minutes(2));
    ASSERT_TRUE(settle(loader));
    EXPECT_TRUE(loader.failed());
    EXPECT_FALSE(loader.edition().has_value());
    // Two signals are expected for the whole load, so the turn of the day must not add one of its
    // own.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(DailyEditionLoaderTest, ARetainedEditionIsShownAndKeptTo)
{
    DailyEditionLoader first(parts());
    first.start(std::nullopt);
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(first.edition().has_value());
    // This is a copy, kept apart from the first loader and handed to the second as an edition
    // retained from earlier.
    const std::optional<DailyLearningEdition> today = first.edition();

    // Today's: shown at once, with the rollover set and no request.
    const int before = world.content.calls(kDaily);
    DailyEditionLoader retained(parts());
    retained.start(today);
    // No event loop runs between start() and these checks, so the edition must be taken over
    // within the call.
    EXPECT_FALSE(retained.loading());
    EXPECT_TRUE(retained.edition().has_value());
    // From noon to midnight UTC is 12 hours, or 43,200,000 milliseconds. The timer is needed even
    // without a load, or the edition would stay past its day.
    EXPECT_EQ(retained.rolloverMs(), 12LL * 3600 * 1000);
    EXPECT_EQ(world.content.calls(kDaily), before);
    // A reload finds the same edition and takes it.
    retained.load();
    ASSERT_TRUE(settle(retained));
    EXPECT_TRUE(retained.edition().has_value());
    EXPECT_FALSE(retained.failed());
    EXPECT_EQ(world.content.calls(kDaily), before + 1);

    // Another release's edition of the same day is not the retained one.
    LearningReleaseFixture revised = discover_releases::daily("1.2.4");
    world.content.publishLearning(revised);
    world.content.setAnswer(kDaily, {{"available", true}, {"challenge_date", "2026-01-15"}, {"question_id", 101},
                                     {"question", Json(revised.snapshotEntry(101).at("question"))},
                                     {"daily_learning", Json(discover_releases::dailyLearning(revised, "2026-01-15"))},
                                     {"forum_sections", Json(LearningReleaseFixture::forumSections())}});
    retained.load();
    ASSERT_TRUE(settle(retained));
    EXPECT_TRUE(retained.failed());
    // The retained edition is removed as well: after a mismatch neither the old nor the new one is
    // shown.
    EXPECT_FALSE(retained.edition().has_value());
}

TEST_F(DailyEditionLoaderTest, NothingLoadsWhileSuspended)
{
    DailyEditionLoader loader(parts());
    loader.start(std::nullopt);
    ASSERT_TRUE(settle(loader));
    // The generation rises with each load that starts, so an unchanged number shows that none was
    // begun, not even one that ended early.
    const quint64 generation = loader.generation();
    const int before = world.content.calls(kDaily);

    loader.suspend();
    // The value -1 means that no rollover is pending; a timer left running would start a load at
    // midnight.
    EXPECT_EQ(loader.rolloverMs(), -1);
    // The task ends without sending anything, so awaiting it does not hang while the loader is
    // suspended.
    waitForTask(loader.reload());
    // Coming back from the inactive state is the other way a load could be set off, and it must be
    // ignored too.
    world.lifecycle->setState(AppLifecycleState::inactive);
    world.lifecycle->setState(AppLifecycleState::resumed);
    EXPECT_EQ(loader.generation(), generation);
    // Suspending stops new loads but keeps the edition already shown.
    EXPECT_TRUE(loader.edition().has_value());

    loader.resume();
    loader.load();
    // Resuming and loading together raise the number by one, not two.
    EXPECT_EQ(loader.generation(), generation + 1);
    ASSERT_TRUE(settle(loader));
    EXPECT_TRUE(loader.edition().has_value());
    // The count was taken before the suspension, so a single request also proves that the reload
    // and the return to the app sent none.
    EXPECT_EQ(world.content.calls(kDaily), before + 1);
    EXPECT_EQ(loader.rolloverMs(), 12LL * 3600 * 1000);
}

TEST_F(DailyEditionLoaderTest, ThePracticeLoaderChecksTheDayEachTime)
{
    DailyEditionLoader loader(parts());
    loader.start(std::nullopt);
    ASSERT_TRUE(settle(loader));
    ASSERT_TRUE(loader.edition().has_value());
    const PracticeSource::Loader practice = loader.practiceLoader(loader.edition()->binding);

    // The id passed in is not used: the fact b12 comes from the binding the loader was made with.
    const FactPractice today = waitForTask(practice(QStringLiteral("ignored"), 0));
    EXPECT_EQ(today.fact.id, QStringLiteral("b12"));
    ASSERT_EQ(today.questions.size(), 1);
    EXPECT_EQ(today.questions[0]->id, 101);

    DailyEditionLoader::Parts withoutLearning = parts();
    withoutLearning.learning = nullptr;
    DailyEditionLoader bare(withoutLearning);
    // Without the learning service the practice loader throws, while fetchEdition() below answers
    // the same lack with an empty result. Callers have to handle the two differently.
    EXPECT_THROW(waitForTask(bare.practiceLoader(loader.edition()->binding)(QStringLiteral("b12"), 1)), StateError);
    EXPECT_FALSE(waitForTask(bare.fetchEdition(loader.edition()->binding)).has_value());

    // The function made earlier is called again a day later. It checks the date on each call and
    // not when it is made, so yesterday's binding is now refused.
    world.clock->advance(std::chrono::hours(24));
    EXPECT_THROW(waitForTask(practice(QStringLiteral("b12"), 1)), StateError);
}

TEST(DailyEditionRollover, FiresAtTheNextUtcMidnight)
{
    struct Case {
        const char *name;
        QDateTime now;
        qint64 ms;
    };
    // Most cases are plain distances, such as 23:30 to midnight being 1,800,000 milliseconds. The
    // last one is 01:00 on the 16th at two hours east, which is 23:00 UTC on the 15th: the answer
    // is one hour, where counting in local time would give 23.
    const Case cases[] = {
        {"noon", QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), 12LL * 3600 * 1000},
        {"a second before", QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59), Qt::UTC), 1000},
        {"end of a month", QDateTime(QDate(2026, 1, 31), QTime(23, 0), Qt::UTC), 3600 * 1000},
        {"end of a year", QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC), 1800 * 1000},
        {"a local time east of UTC", QDateTime(QDate(2026, 1, 16), QTime(1, 0), QTimeZone(3600 * 2)),
         QDateTime(QDate(2026, 1, 15), QTime(23, 0), Qt::UTC).msecsTo(QDateTime(QDate(2026, 1, 16), QTime(0, 0), Qt::UTC))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DailyEditionLoader::msUntilNextUtcMidnight(c.now), c.ms);
    }
}
