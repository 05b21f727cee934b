// Journeys through the Discover tab in the real app against a loopback game
// server serving a learning release: open Discover, filter, search, read a
// story to its end, open a fact and practise it, come back; by mouse and by
// keyboard alone. After one online visit the cached release shows offline.
// The latest discoveries start their quiz from the home screen.
#include "support/app_harness.h"

#include "providers/quiz_provider.h"
#include "screens/discover/discover_tab_state.h"
#include "screens/discover/fact_practice_screen_state.h"
#include "services/progress/stats_service.h"
#include "services/shell/tab_controller_service.h"
#include "support/discover_releases.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/focus_walk.h"
#include "support/quick_items.h"
#include "support/quiz_clicks.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/clock.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using FocusWalk::focusedName;
using FocusWalk::key;
using FocusWalk::tabTo;

namespace {

// The offline journey makes this one call fail, so the app cannot learn of a release from the
// server.
const QString kManifest = QStringLiteral("tamsel_content_manifest");

// A fake server with its content answers, on a clock fixed at noon of 15 January 2026. The clock
// is declared first because the server is built from it, and the content after the server. The app
// is not given this clock: connect() leaves options.clock alone.
struct Online {
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};

    // Call it before the app starts. The lambda refers to this object, so an Online has to be
    // declared before the harness that uses it and so outlive it.
    void connect(AppHarness &app)
    {
        app.configure([this](AppServices::RootOptions &options) {
            options.session.endpoint = server.endpoint();
            options.session.serverKey = server.serverKey();
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
        });
    }
};

// Brings a first-time player to the home screen. It starts the app, so connect() has to come
// before it.
void skipWelcome(AppHarness &app)
{
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("homeScreen")), nullptr);
}

// Gives null while the Discover tab's state object does not exist, as before the tab has been
// opened.
DiscoverTabState *discoverState(AppHarness &app)
{
    return app.view().contentItem()->findChild<DiscoverTabState *>(QStringLiteral("discoverState"));
}

// Lists the stories that are both in the tab's model and present as cards, in the model's order. A
// story without a card item is left out, so a result of nine means nine cards and not just nine
// entries. When the tab is not there the list is empty, which lets callers poll it at any time.
QStringList shownCards(AppHarness &app)
{
    QStringList ids;
    if (DiscoverTabState *state = discoverState(app)) {
        for (const StoryCard &card : state->stories()->items()) {
            if (app.find(QStringLiteral("storyCard_") + card.itemId))
                ids << card.itemId;
        }
    }
    return ids;
}

} // namespace

TEST(DiscoverJourney, BrowseSearchReadAndPractiseByMouse)
{
    Online online;
    // The release is published before the app starts, so the first manifest the app asks for
    // already names it.
    online.content.publishLearning(discover_releases::withStories());
    AppHarness app({}, QSize(1280, 800));
    online.connect(app);
    skipWelcome(app);
    const auto stats = app.services()->get<StatsService>();
    // Totals and streak are taken before Discover is opened and compared at the very end, so the
    // whole visit lies between the two readings.
    const auto before = waitForTask(stats->getLifetimeStats());
    const auto streakBefore = waitForTask(stats->getStreakData());

    ASSERT_TRUE(app.click(QStringLiteral("tab_discover")));
    ASSERT_NE(app.waitFor(QStringLiteral("storyCard_market")), nullptr);
    // Nine is the number of stories the release shows with no filter, and the number the later
    // steps wait for when a filter or a search is cleared.
    EXPECT_EQ(shownCards(app).size(), 9);
    app.screenshot(QStringLiteral("journey_discover_stories"));
    // The theme is changed only for a second picture of the same page, then set back so that the
    // rest runs in the usual look.
    app.setTheme(QStringLiteral("earth"), true);
    app.screenshot(QStringLiteral("journey_discover_stories_earth_dark"));
    app.setTheme(QStringLiteral("current"), false);

    ASSERT_TRUE(app.click(QStringLiteral("discoverChip_recipes")));
    // The list must equal this one story exactly, so a filter that let a second one through would
    // fail. Polling allows the cards time to be rebuilt.
    ASSERT_TRUE(spinUntil([&] { return shownCards(app) == QStringList{"dal"}; }));
    // The filter is cleared before the search: under recipes only dal is shown, so market could
    // not be expected while that chip is chosen.
    ASSERT_TRUE(app.click(QStringLiteral("discoverChip_all")));
    // The click puts the focus in the search field. The keys that follow are sent to the window,
    // which passes them to whichever item has the focus.
    ASSERT_TRUE(app.click(QStringLiteral("discoverSearch")));
    for (const char c : std::string("market"))
        QTest::keyClick(&app.view(), c);
    ASSERT_TRUE(spinUntil([&] { return shownCards(app) == QStringList{"market"}; }));

    // The story, read to its end.
    ASSERT_TRUE(app.click(QStringLiteral("storyCard_market")));
    ASSERT_NE(app.waitFor(QStringLiteral("storyTitle")), nullptr);
    EXPECT_EQ(textOf(app.find(QStringLiteral("storyTitle"))), QStringLiteral("Summer market"));
    // The item of a cited source is named after the source and its section. Finding it shows that
    // the story was built down to its sources, not just to its title.
    ASSERT_NE(app.waitFor(QStringLiteral("story-source-src_b-Section 3")), nullptr);
    app.screenshot(QStringLiteral("journey_discover_story"));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("storyTitle")));

    // The fact behind a feature, and its practice.
    ASSERT_TRUE(app.click(QStringLiteral("discoverSearch")));
    // Six presses take away the six letters of "market", and the empty search brings all nine
    // stories back. A longer search word needs more presses.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&app.view(), Qt::Key_Backspace);
    ASSERT_TRUE(spinUntil([&] { return shownCards(app).size() == 9; }));
    // This card leads to a fact page, not to a story page, which is why factTitle is awaited next.
    ASSERT_TRUE(app.click(QStringLiteral("storyCard_b12_feature")));
    ASSERT_NE(app.waitFor(QStringLiteral("factTitle")), nullptr);
    EXPECT_EQ(textOf(app.find(QStringLiteral("factTitle"))), QStringLiteral("About b12"));
    app.screenshot(QStringLiteral("journey_discover_fact"));
    ASSERT_TRUE(app.click(QStringLiteral("factPractice")));
    ASSERT_NE(app.waitFor(QStringLiteral("practiceQuestion")), nullptr);
    auto *practice = app.view().contentItem()->findChild<FactPracticeScreenState *>(QStringLiteral("practiceState"));
    ASSERT_NE(practice, nullptr);
    // The page can be up before its question is ready, and the answer below reads the question
    // from this state.
    ASSERT_TRUE(spinUntil([&] { return practice->view() == QStringLiteral("playing"); }));
    QuizClicks clicks{&app.view(), [&](const QString &name) { return app.find(name); }};
    ASSERT_TRUE(clicks.answer(*practice->question().get(), true));
    ASSERT_NE(app.waitFor(QStringLiteral("practiceVerdict")), nullptr);
    EXPECT_EQ(textOf(app.find(QStringLiteral("practiceVerdict"))), QStringLiteral("Correct"));
    app.screenshot(QStringLiteral("journey_discover_practice"));
    ASSERT_TRUE(app.click(QStringLiteral("practiceBack")));
    // Two pages lie on top of Discover, the practice above the fact. They are left one at a time,
    // each gone before the next click.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("practiceQuestion")));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("factTitle")));
    EXPECT_NE(app.waitFor(QStringLiteral("discoverTab")), nullptr);

    // Practice is score-neutral.
    const auto after = waitForTask(stats->getLifetimeStats());
    // The right answer given above would raise the first two totals by one if practice were
    // counted, and the third if it were taken for a quiz.
    EXPECT_EQ(after.totalAnswered, before.totalAnswered);
    EXPECT_EQ(after.totalCorrect, before.totalCorrect);
    EXPECT_EQ(after.totalQuizzes, before.totalQuizzes);
    // The last play date is compared too, since practising must not count as a day played in the
    // streak.
    EXPECT_EQ(waitForTask(stats->getStreakData()).lastPlayDate, streakBefore.lastPlayDate);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

TEST(DiscoverJourney, BrowseReadAndPractiseByKeyboard)
{
    Online online;
    online.content.publishLearning(discover_releases::withStories());
    // The paging steps below need a story taller than the window, so this journey runs in a small
    // one.
    AppHarness app({}, QSize(480, 720));
    online.connect(app);
    skipWelcome(app);
    // Without an active window no item gets active focus, and tabTo() would have nothing to
    // follow.
    app.view().requestActivate();
    QQuickWindow *window = &app.view();
    const auto tabs = app.services()->get<TabControllerService>();

    ASSERT_TRUE(tabTo(window, QStringLiteral("tab_discover")));
    key(window, Qt::Key_Return);
    // Destination 1 is Discover. The controller is polled because the key press may take effect
    // after key() returns.
    ASSERT_TRUE(spinUntil([&] { return tabs->selectedDestination() == 1; }));
    ASSERT_NE(app.waitFor(QStringLiteral("storyCard_market")), nullptr);

    // A chip by Space, then back to every story.
    ASSERT_TRUE(tabTo(window, QStringLiteral("discoverChip_events")));
    key(window, Qt::Key_Space);
    // The events chip leaves only the market story, so the list shows at once whether Space took
    // effect.
    ASSERT_TRUE(spinUntil([&] { return shownCards(app) == QStringList{"market"}; }));
    app.screenshot(QStringLiteral("keyboard_discover_events"));
    ASSERT_TRUE(tabTo(window, QStringLiteral("discoverChip_all")));
    key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return shownCards(app).size() == 9; }));

    // A story by Enter, paged to its end, left by its back button.
    ASSERT_TRUE(tabTo(window, QStringLiteral("storyCard_market")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("storyTitle")), nullptr);
    // The list itself needs the focus, as Page Down and End go to the focused item.
    ASSERT_TRUE(tabTo(window, QStringLiteral("storyList")));
    // Borrowed from the story page, so it is used only until the back button closes that page.
    QQuickItem *story = app.find(QStringLiteral("storyList"));
    key(window, Qt::Key_PageDown);
    EXPECT_TRUE(spinUntil([&] { return story->property("contentY").toReal() > 0; }))
        << story->property("contentY").toReal();
    key(window, Qt::Key_End);
    // The end counts as reached within half a pixel, because scroll positions are fractional: with
    // a maximum of 812.3, any position from 811.8 on passes.
    EXPECT_TRUE(spinUntil([&] {
        return story->property("contentY").toReal() >= story->property("maxContentY").toReal() - 0.5;
    })) << story->property("contentY").toReal() << " of " << story->property("maxContentY").toReal();
    app.screenshot(QStringLiteral("keyboard_discover_story_end"));
    ASSERT_TRUE(tabTo(window, QStringLiteral("appBarBack")));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("storyTitle")));

    // The fact of a feature, its practice answered by keys.
    ASSERT_TRUE(tabTo(window, QStringLiteral("storyCard_b12_feature")));
    // Space opens this card, where Return opened the market story, so cards are shown to answer to
    // both keys.
    key(window, Qt::Key_Space);
    ASSERT_NE(app.waitFor(QStringLiteral("factTitle")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("factPractice")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("practiceQuestion")), nullptr);
    auto *practice = app.view().contentItem()->findChild<FactPracticeScreenState *>(QStringLiteral("practiceState"));
    ASSERT_NE(practice, nullptr);
    ASSERT_TRUE(spinUntil([&] { return practice->view() == QStringLiteral("playing"); }));
    const Question &question = *practice->question().get();
    // The option is chosen by the question's own index and not by its text: a correctIndex of 1
    // leads to option_1.
    ASSERT_TRUE(tabTo(window, QStringLiteral("option_%1").arg(question.correctIndex)));
    key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return practice->answered(); }));
    EXPECT_EQ(practice->verdict(), QStringLiteral("Correct"));
    app.screenshot(QStringLiteral("keyboard_discover_practice"));
    ASSERT_TRUE(tabTo(window, QStringLiteral("practiceBack")));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("practiceQuestion")));
    ASSERT_TRUE(tabTo(window, QStringLiteral("appBarBack")));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("factTitle")));
    EXPECT_NE(app.waitFor(QStringLiteral("discoverTab")), nullptr);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

TEST(DiscoverJourney, AfterOneOnlineVisitTheCachedReleaseShowsOffline)
{
    // Kept outside the block so that the temporary folder, and the release cached in it, outlives
    // the first app.
    std::shared_ptr<QTemporaryDir> home;
    {
        Online online;
        online.content.publishLearning(discover_releases::withStories());
        // Declared after the server, so it is also destroyed before it when the block ends.
        AppHarness app({}, QSize(480, 900));
        online.connect(app);
        skipWelcome(app);
        home = app.home();
        ASSERT_TRUE(app.click(QStringLiteral("tab_discover")));
        ASSERT_NE(app.waitFor(QStringLiteral("storyCard_market")), nullptr);
        // With the server reachable there must be no notice; otherwise finding it in the second
        // run would say nothing about being offline.
        EXPECT_EQ(app.find(QStringLiteral("discoverOfflineNotice")), nullptr);
        // The app is stopped while its server still stands, so the visit is an online one right to
        // its end.
        app.stop();
    }
    // This second server has had no release published on it, and its manifest call is answered
    // with an error. Whatever stories appear below can only come from the home of the first visit.
    Online offline;
    offline.content.setReply(kManifest, FakeGameServer::RpcReply::error(14, QStringLiteral("unavailable")));
    AppHarness again(home, QSize(480, 900));
    offline.connect(again);
    // The welcome was skipped in this home before, so the app is started directly and goes
    // straight to the home screen.
    ASSERT_TRUE(again.start()) << again.warnings().join('\n').toStdString();
    ASSERT_NE(again.waitFor(QStringLiteral("homeScreen")), nullptr);
    ASSERT_TRUE(again.click(QStringLiteral("tab_discover")));
    ASSERT_NE(again.waitFor(QStringLiteral("discoverOfflineNotice")), nullptr);
    EXPECT_NE(again.waitFor(QStringLiteral("storyCard_market")), nullptr);
    again.screenshot(QStringLiteral("journey_discover_offline"));
    // A fact opened from the cached stories must be readable as well, and its page carries an
    // offline notice of its own.
    ASSERT_TRUE(again.click(QStringLiteral("storyCard_b12_feature")));
    ASSERT_NE(again.waitFor(QStringLiteral("factOfflineNotice")), nullptr);
    EXPECT_TRUE(again.warnings().isEmpty()) << again.warnings().join('\n').toStdString();
}

// The shipped bank's newest addition, started from the home screen's card
// and played to its summary on the classic quiz page.
TEST(DiscoverJourney, TheLatestDiscoveriesArePlayedFromHome)
{
    // No server is connected here, because the questions come with the app.
    AppHarness app({}, QSize(1280, 800));
    skipWelcome(app);
    ASSERT_NE(app.waitFor(QStringLiteral("latestDiscoveriesPlay")), nullptr);
    const QString label = textOf(app.find(QStringLiteral("latestDiscoveriesPlay")));
    // Only the fixed start of the label is compared; the rest may change with the bank.
    EXPECT_TRUE(label.startsWith(QStringLiteral("Play "))) << label.toStdString();
    EXPECT_TRUE(textOf(app.find(QStringLiteral("latestDiscoveriesCount"))).contains(QStringLiteral(" • Added ")));
    app.screenshot(QStringLiteral("journey_home_latest_discoveries"));
    ASSERT_TRUE(app.click(QStringLiteral("latestDiscoveriesPlay")));
    ASSERT_NE(app.waitFor(QStringLiteral("quizScreen")), nullptr);
    const auto provider = app.services()->get<QuizProvider>();
    // Read once and used as the loop's bound. The bank decides the number, so only the range from
    // 1 to 5 is checked.
    const int total = provider->state()->totalQuestions();
    EXPECT_GE(total, 1);
    EXPECT_LE(total, 5);

    QuizClicks clicks{&app.view(), [&](const QString &name) { return app.find(name); }};
    ASSERT_NE(app.waitFor(QStringLiteral("quizPlaying")), nullptr);
    for (int i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        // The click on the next button need not have moved the quiz on yet. Waiting for index i
        // keeps the answer from going to the question before: with a total of 5, i runs from 0 to
        // 4.
        ASSERT_TRUE(spinUntil([&] { return provider->state() && provider->state()->currentIndex() == i; }));
        ASSERT_TRUE(clicks.answer(*provider->state()->currentQuestion(), true));
        ASSERT_TRUE(spinUntil([&] { return provider->state()->answered(); }));
        // After the last question the same button leads to the summary, so the loop needs no
        // special case for it.
        ASSERT_TRUE(app.click(QStringLiteral("result-next-button")));
    }
    ASSERT_NE(app.waitFor(QStringLiteral("summaryScreen")), nullptr);
    ASSERT_TRUE(app.click(QStringLiteral("summary-continue")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("summaryScreen")));
    EXPECT_NE(app.waitFor(QStringLiteral("homeScreen")), nullptr);
    // The card must be offered again after the quiz, not just the home screen around it.
    EXPECT_NE(app.waitFor(QStringLiteral("latestDiscoveriesPlay")), nullptr);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
