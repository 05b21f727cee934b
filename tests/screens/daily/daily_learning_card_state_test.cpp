// The Daily learning card against the game server's daily and learning RPCs:
// today's edition, no edition, the daily request or the learning release
// failing, a retained edition, the edition page, the practice of the day's
// fact and the discussion it links to; the midnight rollover and resume.
#include "screens/daily/daily_learning_card_state.h"

#include "support/discover_releases.h"
#include "support/learning_world.h"
#include "support/log_capture.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Runs a DailyLearningCardState over a LearningWorld, whose scripted game server answers the daily
// request and serves the learning release, and checks what the card shows, signals and requests.
// The fixture publishes one release with a matching daily answer; started() then wires a card,
// starts it and waits until its load has ended. Tests change the server's script, the clock or the
// lifecycle around that point, and several count daily requests to tell a reload from a card left
// alone. The world lives as long as the test, so a changed script also applies to cards made later
// in it.
const QString kDaily = QStringLiteral("tamsel_daily_challenge");
const QString kToday = QStringLiteral("2026-01-15");

// The daily challenge answer binding `release`'s fact "b12" for `date`.
Json dailyAnswer(LearningReleaseFixture release, const QString &date = kToday,
                 const std::string &discussionState = "")
{
    // One day serves both the learning binding and challenge_date, so the two parts of the answer
    // agree.
    const std::string day = date.toStdString();
    OrderedJson learning = discover_releases::dailyLearning(release, day);
    const OrderedJson sections = LearningReleaseFixture::forumSections();
    // With an empty state the learning JSON keeps what dailyLearning() gave it, which the card
    // reports as "unavailable".
    if (!discussionState.empty())
        learning["discussion"] = LearningReleaseFixture::discussion(discussionState, learning, sections);
    // The question is copied from the release's own entry 101, so question_id, the question and
    // the release agree.
    return {{"available", true}, {"challenge_date", day}, {"question_id", 101},
            {"question", Json(release.snapshotEntry(101).at("question"))}, {"daily_learning", Json(learning)},
            {"forum_sections", Json(sections)}};
}

class DailyLearningCardTest : public ::testing::Test {
public:
    void SetUp() override
    {
        world.content.publishLearning(release);
        world.content.setAnswer(kDaily, dailyAnswer(release));
    }

    // `retained` stays the caller's. The tests keep the handle on their stack and declare it
    // before the card, so that it outlives the card.
    std::unique_ptr<DailyLearningCardState> started(DailyEditionHandle *retained = nullptr)
    {
        auto card = std::make_unique<DailyLearningCardState>();
        // The dependencies and the retained edition are set before start(), which begins the first
        // load. The card gets plain pointers to fixture members and so must be gone before the
        // fixture is.
        card->setDeps({.learning = world.link.get(), .forum = &noForum, .clock = &clock});
        card->setRetained(retained);
        card->start();
        settle(*card);
        return card;
    }
    static void settle(DailyLearningCardState &card)
    {
        // Spins the event loop, without which no reply would arrive. A timeout is recorded as a
        // failure but does not stop the test.
        EXPECT_TRUE(spinUntil([&] { return !card.loading(); }, 10000));
    }

    // Declared before the two links below, because both are built from its clock.
    LearningWorld world;
    ClockLink clock{world.clock};
    // A build without a forum.
    ForumLink noForum{ForumLink::Parts{.clock = world.clock}};
    LearningReleaseFixture release = discover_releases::daily();
};

} // namespace

TEST_F(DailyLearningCardTest, TodaysEditionNoneAndFailures)
{
    struct Case {
        const char *name;
        std::function<void(DailyLearningCardTest &)> script;
        bool shown;
        bool failed;
    };
    // A day without an edition and a failed daily request end alike, with nothing shown and no
    // failure. The card reports a failure once an edition is bound but its release cannot be
    // loaded or does not match.
    const Case cases[] = {
        {"edition today", [](DailyLearningCardTest &) {}, true, false},
        {"none today", [](DailyLearningCardTest &t) { t.world.content.setAnswer(kDaily, {{"available", false}}); },
         false, false},
        {"daily request fails",
         [](DailyLearningCardTest &t) { t.world.content.setReply(kDaily, FakeGameServer::RpcReply::error(13, "down")); },
         false, false},
        {"learning release offline", [](DailyLearningCardTest &t) { t.world.manifestFails(); }, false, true},
        {"binding of another release",
         [](DailyLearningCardTest &t) {
             // The answer binds release 9.9.9 while the server still publishes the fixture's own,
             // so the binding cannot be matched.
             t.world.content.setAnswer(kDaily, dailyAnswer(discover_releases::daily("9.9.9")));
         },
         false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LearningWorld &w = world;
        // The world is shared by all passes of the loop, so each case first publishes the release
        // and sets the daily answer anew, then applies its own script.
        w.content.publishLearning(release);
        w.content.setAnswer(kDaily, dailyAnswer(release));
        c.script(*this);
        auto card = started();
        EXPECT_EQ(card->hasEdition(), c.shown);
        EXPECT_EQ(card->failed(), c.failed);
        EXPECT_FALSE(card->loading());
        if (c.shown) {
            const DailyEditionTexts &texts = *card->texts();
            EXPECT_EQ(texts.factId(), QStringLiteral("b12"));
            EXPECT_EQ(texts.compactText(), QStringLiteral("Read today\u2019s fact first: ") + texts.factTitle());
            EXPECT_FALSE(texts.updated());
            EXPECT_EQ(texts.discussionState(), QStringLiteral("unavailable"));
            EXPECT_EQ(texts.discussionLine(), QStringLiteral("Today\u2019s discussion is currently unavailable."));
            EXPECT_EQ(texts.editionDayLine(), QStringLiteral("Daily edition Jan 15, 2026"));
            EXPECT_EQ(texts.revisionLine(), QStringLiteral("Edition 2026-01-15 \u00b7 Announcement revision 1"));
            EXPECT_GT(card->texts()->factSources()->rowCount(), 0);
            EXPECT_EQ(card->texts()->sections()->rowCount(), 4);
        }
        // "Retry fact" (and any reload) clears before it refills.
        QSignalSpy changes(card.get(), &DailyLearningCardState::loadChanged);
        // load() clears the card within the call. The three checks that follow run before the
        // event loop turns, so no reply can have refilled it yet.
        card->load();
        EXPECT_TRUE(card->loading());
        EXPECT_FALSE(card->hasEdition());
        EXPECT_FALSE(card->failed());
        settle(*card);
        EXPECT_EQ(card->hasEdition(), c.shown);
        // One change for the clearing and one for the result, whatever that result is.
        EXPECT_EQ(changes.count(), 2);
    }
}

TEST_F(DailyLearningCardTest, ARetainedEditionOfTodayIsShownWithoutARequest)
{
    auto first = started();
    ASSERT_TRUE(first->hasEdition());
    // Taken after the first card has loaded, so the counts below cover only the cards made from
    // here on.
    const int before = world.content.calls(kDaily);

    DailyEditionHandle today(*first->edition());
    auto retained = started(&today);
    EXPECT_TRUE(retained->hasEdition());
    // An unchanged count shows that the edition came from the handle and not from the server.
    EXPECT_EQ(world.content.calls(kDaily), before);

    // Of another day: a normal load; the binding it finds is not the retained
    // one, so the card fails.
    DailyLearningEdition yesterday = *first->edition();
    // Only the day differs from today's edition, so the date alone decides that the handle is not
    // shown as it is.
    yesterday.binding.challengeDate = QStringLiteral("2026-01-14");
    DailyEditionHandle stale(yesterday);
    auto reloaded = started(&stale);
    EXPECT_EQ(world.content.calls(kDaily), before + 1);
    EXPECT_TRUE(reloaded->failed());
    EXPECT_FALSE(reloaded->hasEdition());
}

TEST_F(DailyLearningCardTest, TheNewerOfTwoLoadsWins)
{
    // Captures debug lines from the start, because a log line is the test's only sign that the
    // late refusal has arrived.
    LogCapture log(LogCapture::withDebug);
    auto card = started();
    const int before = world.content.calls(kDaily);
    // The older load is refused, and its answer held back until the newer
    // load has shown today's edition.
    world.content.queueReply(kDaily, FakeGameServer::RpcReply::held(FakeGameServer::RpcReply::error(13, "down")));
    card->load();
    // The queued reply goes to the next daily request. Waiting until the server holds it makes
    // sure that the older load took it and that the newer one gets the standing answer.
    ASSERT_TRUE(spinUntil([&] { return world.server.http().heldCount() == 1; }, 10000));
    const quint64 first = card->generation();
    card->load();
    // Each load raises the generation by one, which is how the older load's answer can be told
    // from the newer one's.
    EXPECT_EQ(card->generation(), first + 1);
    settle(*card);
    ASSERT_TRUE(card->hasEdition());
    EXPECT_EQ(world.content.calls(kDaily), before + 2);

    world.server.http().releaseHeld();
    // The refusal reaches the card's older load, which drops it.
    ASSERT_TRUE(spinUntil(
        [&] { return !log.linesWith(QStringLiteral("Nakama social RPC failed: ") + kDaily).isEmpty(); }, 10000));
    // These checks mean something only after the wait above; before the refusal arrived they would
    // hold in any case.
    EXPECT_TRUE(card->hasEdition());
    EXPECT_FALSE(card->failed());
    EXPECT_FALSE(card->loading());
    EXPECT_EQ(card->texts()->factId(), QStringLiteral("b12"));
}

TEST_F(DailyLearningCardTest, ResumeReloadsEachTime)
{
    auto card = started();
    const int before = world.content.calls(kDaily);
    for (int i = 1; i <= 2; ++i) {
        // Going through inactive makes each resumed a real change of state.
        world.lifecycle->setState(AppLifecycleState::inactive);
        world.lifecycle->setState(AppLifecycleState::resumed);
        settle(*card);
        EXPECT_EQ(world.content.calls(kDaily), before + i);
    }
}

TEST_F(DailyLearningCardTest, EachLoadSchedulesTheRollover)
{
    // One second before midnight UTC, so the rollover is due in 1000 ms. The exact value relies on
    // the test clock standing still while the card loads.
    world.clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59), Qt::UTC));
    auto card = started();
    EXPECT_EQ(card->rolloverMs(), 1000);
}

TEST_F(DailyLearningCardTest, TheEditionPageSuspendsTheCardUntilItCloses)
{
    auto card = started();
    QSignalSpy pages(card.get(), &DailyLearningCardState::editionPageRequested);
    card->openEdition();
    // The page is requested only after the event loop has run, so the test waits for the signal
    // instead of reading it straight after the call.
    ASSERT_TRUE(spinUntil([&] { return pages.count() == 1; }, 10000));
    auto *page = pages.first().first().value<DailyEditionHandle *>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(DailyEditionLoader::sameEdition(page->edition().binding, card->edition()->binding));
    EXPECT_TRUE(card->suspended());
    EXPECT_TRUE(card->opening());
    // -1 means that no rollover is scheduled while the page covers the card.
    EXPECT_EQ(card->rolloverMs(), -1);

    // Resume does not touch the card under the page.
    const int before = world.content.calls(kDaily);
    world.lifecycle->setState(AppLifecycleState::inactive);
    world.lifecycle->setState(AppLifecycleState::resumed);
    EXPECT_TRUE(card->hasEdition());
    // No page exists in this test, so its closing is reported by hand through the handle.
    page->pageClosed();
    EXPECT_FALSE(card->suspended());
    EXPECT_FALSE(card->opening());
    settle(*card);
    // The count spans the resume and the closing. One request in total means that the resume made
    // none and the closing made one.
    EXPECT_EQ(world.content.calls(kDaily), before + 1);
    EXPECT_TRUE(card->hasEdition());
}

TEST_F(DailyLearningCardTest, AnEditionChangedMeanwhileIsNotOpened)
{
    auto card = started();
    LearningReleaseFixture revised = discover_releases::daily("1.2.4");
    // Published after the card has loaded, so the card still holds the earlier release when
    // openEdition() checks it against the server.
    world.content.publishLearning(revised);
    world.content.setAnswer(kDaily, dailyAnswer(revised));
    QSignalSpy pages(card.get(), &DailyLearningCardState::editionPageRequested);
    QSignalSpy snacks(card.get(), &DailyLearningCardState::snack);
    card->openEdition();
    ASSERT_TRUE(spinUntil([&] { return snacks.count() == 1; }, 10000));
    EXPECT_EQ(snacks.first().first().toString(), QStringLiteral("Today\u2019s edition could not be verified. Try again."));
    // The message replaces the page; the two never come together.
    EXPECT_EQ(pages.count(), 0);
    settle(*card);
    EXPECT_FALSE(card->opening());
}

TEST_F(DailyLearningCardTest, PracticeIsLinkedToTheDaysFact)
{
    auto card = started();
    QSignalSpy practices(card.get(), &DailyLearningCardState::practiceRequested);
    card->practice();
    // Checked without waiting: practice() emits its signal within the call.
    ASSERT_EQ(practices.count(), 1);
    const QList<QVariant> asked = practices.first();
    auto *source = asked.at(0).value<PracticeSource *>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(asked.at(1).toString(), QStringLiteral("b12"));
    EXPECT_EQ(asked.at(2).toInt(), 1);
    EXPECT_EQ(asked.at(3).toString(), QStringLiteral("1.2.3"));
    // The loader re-verifies the edition and ignores the id it is given.
    const FactPractice practice = waitForTask(source->loader()(QStringLiteral("other"), 9));
    // Asked for "other" at revision 9, the loader still returns the fact of the day with its one
    // question.
    EXPECT_EQ(practice.fact.id, QStringLiteral("b12"));
    ASSERT_EQ(practice.questions.size(), 1);
    EXPECT_EQ(practice.questions[0]->id, 101);

    // A day later the same loader refuses.
    world.clock->advance(std::chrono::hours(24));
    // The clock has passed the edition's day while the server still gives the same answer.
    // waitForTask() rethrows the error of the loader's task.
    EXPECT_THROW(waitForTask(source->loader()(QStringLiteral("b12"), 1)), StateError);

    // Closing the practice reloads the card.
    const quint64 generation = card->generation();
    source->pageClosed();
    // The generation rises within pageClosed(), so there is no need to wait for the new load.
    EXPECT_EQ(card->generation(), generation + 1);
}

TEST_F(DailyLearningCardTest, DiscussionLinkStatesAndAnUnopenableDiscussion)
{
    struct Case {
        const char *state;
        QString line;
    };
    const Case cases[] = {
        {"pending", QStringLiteral("Today\u2019s discussion is being prepared.")},
        {"available", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        world.content.setAnswer(kDaily, dailyAnswer(release, kToday, c.state));
        auto card = started();
        ASSERT_TRUE(card->hasEdition());
        EXPECT_EQ(card->texts()->discussionState(), QString::fromLatin1(c.state));
        EXPECT_EQ(card->texts()->discussionLine(), c.line);
    }

    // No forum to read: the snack bar, or with the fallback the edition page.
    world.content.setAnswer(kDaily, dailyAnswer(release, kToday, "available"));
    auto card = started();
    QSignalSpy snacks(card.get(), &DailyLearningCardState::snack);
    QSignalSpy pages(card.get(), &DailyLearningCardState::editionPageRequested);
    card->openCommunity();
    ASSERT_TRUE(spinUntil([&] { return snacks.count() == 1; }, 10000));
    EXPECT_EQ(snacks.first().first().toString(),
              QStringLiteral("This discussion is not currently available. Your Daily is still here."));
    settle(*card);
    // The second call must find the card idle, so both the reload and the first opening have to be
    // over.
    ASSERT_TRUE(spinUntil([&] { return !card->opening(); }, 10000));
    card->openCommunity(true);
    ASSERT_TRUE(spinUntil([&] { return pages.count() == 1; }, 10000));
    // Still the message from the first call: with the fallback the edition page opens and no
    // second message appears.
    EXPECT_EQ(snacks.count(), 1);
    pages.first().first().value<DailyEditionHandle *>()->pageClosed();
}

TEST_F(DailyLearningCardTest, SourcesOpenInTheBrowserOrSaySo)
{
    auto card = started();
    QSignalSpy snacks(card.get(), &DailyLearningCardState::snack);
    card->openSource(QStringLiteral("https://example.org/a"));
    ASSERT_TRUE(spinUntil([&] { return world.launched.size() == 1; }, 5000));
    // From here the launcher reports failure. The single message counted below therefore belongs
    // to the second source, and the first one gave none.
    world.launcherOpens = false;
    card->openSource(QStringLiteral("https://example.org/b"));
    ASSERT_TRUE(spinUntil([&] { return snacks.count() == 1; }, 5000));
    EXPECT_EQ(snacks.first().first().toString(), QStringLiteral("The source could not open. Please try again."));
}
