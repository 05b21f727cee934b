// The Daily tab in the real app against a loopback game server serving
// today's challenge with its learning edition and a forum holding the day's
// discussion: from home to the Daily tab, the day's discussion from its
// link, today's fact read on the "Daily edition" page the Community tab's
// announcement opens, its practice answered, its discussion opened, the
// challenge answered; by mouse and by keyboard alone.
#include "screens/discover/fact_practice_screen_state.h"
#include "services/progress/stats_service.h"
#include "services/shell/tab_controller_service.h"
#include "support/app_harness.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/focus_walk.h"
#include "screens/forum/forum_screen_state.h"
#include "support/daily_discussion_forum.h"
#include "support/forum_world.h"
#include "support/discover_releases.h"
#include "support/quiz_clicks.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/clock.h"
#include "widgets/daily/daily_challenge_card_state.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using FocusWalk::key;
using FocusWalk::tabTo;

namespace {

const QString kDaily = QStringLiteral("tamsel_daily_challenge");

// Shared world of the two journeys. The members are built first, then the constructor scripts the
// server and the forum, and start() launches the app last. Starting is kept apart from
// construction so that each test picks its own window size after the answers are in place.
class DailyTabJourney : public ::testing::Test {
public:
    DailyTabJourney()
    {
        content.publishLearning(release);
        // The date is the day the fake clock stands on. It must also equal challenge_date below,
        // or the learning edition and the challenge would belong to different days.
        OrderedJson learning = discover_releases::dailyLearning(release, "2026-01-15");
        const OrderedJson sections = LearningReleaseFixture::forumSections();
        // The discussion is worked out from the learning edition and the forum sections, so both
        // must exist first. It has to be added before the edition is copied into the answer below.
        learning["discussion"] = LearningReleaseFixture::discussion("available", learning, sections);
        // The question is taken from entry 101 of the published release itself, so the challenge
        // and the release agree on its wording and its options. The sections are the same ones the
        // discussion was built from.
        content.setAnswer(kDaily, {{"available", true}, {"challenge_date", "2026-01-15"}, {"question_id", 101},
                                   {"question", Json(release.snapshotEntry(101).at("question"))},
                                   {"daily_learning", Json(learning)}, {"forum_sections", Json(sections)}});
        content.setAnswer(QStringLiteral("tamsel_challenge_stats"), {{"total_answers", 5}});
        content.setAnswer(QStringLiteral("tamsel_challenge_answer"), {{"ok", true}});
        // Routes requests for the forum's public path to the handler that serves the day's
        // discussion, which both journeys open.
        forum.forum.setHandler(QString::fromLatin1(FakeForumService::kPublicPath), dailyForum);
    }

    // Launches the app on a home of its own and takes it past the welcome to the home screen.
    // Tests call it first, because app is null until then.
    void start(QSize size)
    {
        // The null home means that no earlier home is continued, so the welcome appears and can be
        // skipped.
        app = std::make_unique<AppHarness>(std::shared_ptr<QTemporaryDir>(), size);
        // The lambda reads the fixture's members through this; they outlive the app, which is
        // declared last.
        app->configure([this](AppServices::RootOptions &options) {
            options.session.endpoint = server.endpoint();
            options.session.serverKey = server.serverKey();
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
            options.clock = clock;
            // The forum has two endpoints of its own beside the game server's, and both are
            // pointed at the fake forum.
            options.forumEndpoints = AppServices::RootOptions::ForumEndpoints{forum.forum.publicEndpoint(),
                                                                              forum.forum.nativeEndpoint()};
        });
        ASSERT_TRUE(app->start()) << app->warnings().join('\n').toStdString();
        ASSERT_TRUE(app->click(QStringLiteral("welcome_skip")));
        ASSERT_NE(app->waitFor(QStringLiteral("homeScreen")), nullptr);
    }
    // Finds a state object by type and object name. It gives null while the page that holds it is
    // not shown, so callers check the result. The pointer is borrowed: the object belongs to the
    // app's item tree.
    template<typename T>
    T *state(const QString &name)
    {
        return app->view().contentItem()->findChild<T *>(name);
    }

    // Members are initialised in the order of their declaration, and that order matters: the
    // server needs the clock, and the content answers and the forum need the server. Noon UTC
    // keeps the date at 15 January in time zones less than twelve hours away too.
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    FakeForumWorld forum{server};
    LearningReleaseFixture release = discover_releases::daily();
    // Created only in start(), once the size is known. As the last member it is destroyed first,
    // while the servers and the clock it uses still exist.
    std::unique_ptr<AppHarness> app;
};

} // namespace

TEST_F(DailyTabJourney, TheDayByMouse)
{
    start(QSize(480, 900));
    ASSERT_TRUE(app->click(QStringLiteral("home_daily_preview")));
    ASSERT_NE(app->waitFor(QStringLiteral("dailyTab")), nullptr);
    ASSERT_NE(app->waitFor(QStringLiteral("daily_fact_link")), nullptr);
    ASSERT_NE(app->waitFor(QStringLiteral("dailyQuestion")), nullptr);
    app->screenshot(QStringLiteral("journey_daily_tab_480"));

    // The compact link, its discussion open, leads into the discussion.
    ASSERT_TRUE(app->click(QStringLiteral("daily_fact_link")));
    // The first post is awaited, not just the screen, because it shows that the discussion was
    // really fetched from the forum.
    ASSERT_NE(app->waitFor(QStringLiteral("forumPost_0")), nullptr) << app->warnings().join('\n').toStdString();
    EXPECT_EQ(app->find(QStringLiteral("forumTopicTitle"))->property("text").toString(),
              QStringLiteral("Today's fact: B12"));
    app->screenshot(QStringLiteral("journey_daily_discussion"));
    ASSERT_TRUE(app->click(QStringLiteral("appBarBack")));
    // The topic page must be gone before the next click, so that the click reaches the tab bar and
    // not a page that is still leaving.
    ASSERT_TRUE(app->waitUntilGone(QStringLiteral("forumTopicScreen")));

    // Today's fact, on the "Daily edition" page, from the Community tab's
    // announcement.
    ASSERT_TRUE(app->click(QStringLiteral("tab_community")));
    ASSERT_NE(app->waitFor(QStringLiteral("dailyAnnouncementCard")), nullptr);
    ASSERT_TRUE(app->click(QStringLiteral("dailyReadEdition")));
    ASSERT_NE(app->waitFor(QStringLiteral("dailyFullCard")), nullptr);
    EXPECT_FALSE(app->find(QStringLiteral("dailyFactTitle"))->property("text").toString().isEmpty());
    app->screenshot(QStringLiteral("journey_daily_edition"));

    // Its practice, score-neutral.
    const auto stats = app->services()->get<StatsService>();
    // The count is taken before practice opens, so that any answer counted by practice would show
    // up as a difference.
    const auto before = waitForTask(stats->getLifetimeStats());
    ASSERT_TRUE(app->click(QStringLiteral("dailyPractice")));
    ASSERT_NE(app->waitFor(QStringLiteral("practiceQuestion")), nullptr);
    auto *practice = state<FactPracticeScreenState>(QStringLiteral("practiceState"));
    ASSERT_NE(practice, nullptr);
    // The question is read from the state just below, so the journey waits until practice is in
    // play and has one.
    ASSERT_TRUE(spinUntil([&] { return practice->view() == QStringLiteral("playing"); }));
    // This helper is used again for the challenge at the end, since it looks items up by name and
    // is not tied to the practice page.
    QuizClicks clicks{&app->view(), [&](const QString &name) { return app->find(name); }};
    ASSERT_TRUE(clicks.answer(*practice->question().get(), true));
    ASSERT_NE(app->waitFor(QStringLiteral("practiceVerdict")), nullptr);
    ASSERT_TRUE(app->click(QStringLiteral("practiceBack")));
    ASSERT_TRUE(app->waitUntilGone(QStringLiteral("practiceQuestion")));
    // Even a correct answer must leave the total as it was: with 0 answered before, it is still 0
    // here.
    EXPECT_EQ(waitForTask(stats->getLifetimeStats()).totalAnswered, before.totalAnswered);

    // Its discussion, from the edition page's join button.
    ASSERT_TRUE(app->click(QStringLiteral("dailyJoinDiscussion")));
    ASSERT_NE(app->waitFor(QStringLiteral("forumPost_0")), nullptr) << app->warnings().join('\n').toStdString();
    EXPECT_EQ(app->find(QStringLiteral("forumTopicTitle"))->property("text").toString(),
              QStringLiteral("Today's fact: B12"));
    ASSERT_TRUE(app->click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app->waitUntilGone(QStringLiteral("forumTopicScreen")));

    // A community section opens the forum home with the day's sections the
    // card read, which name its category.
    ASSERT_TRUE(app->click(QStringLiteral("dailySection_recipes")));
    ASSERT_NE(app->waitFor(QStringLiteral("forumScreen")), nullptr) << app->warnings().join('\n').toStdString();
    auto *home = state<ForumScreenState>(QStringLiteral("forumHomeState"));
    ASSERT_NE(home, nullptr);
    // This is checked as soon as the screen is up and before any further wait, because a later
    // fetch could fill the sections as well and hide that they were not handed over.
    EXPECT_TRUE(home->daySections().sections.has_value()) << "handed over, not fetched afterwards";
    // The heading is compared only once the category is shown; before that it need not be the
    // section's name.
    ASSERT_TRUE(spinUntil([&] { return home->categoryShown(); }));
    EXPECT_EQ(home->categoryHeading(), QStringLiteral("Recipes"));
    ASSERT_TRUE(app->click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app->waitUntilGone(QStringLiteral("forumScreen")));

    // The earlier back steps closed only the forum pages. This one closes the edition page itself
    // and uncovers the Community board, where the next button is.
    ASSERT_TRUE(app->click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app->waitUntilGone(QStringLiteral("dailyFullCard")));

    // The challenge, answered on the Daily tab the board's invitation opens.
    ASSERT_TRUE(app->click(QStringLiteral("communityOpenDaily")));
    ASSERT_NE(app->waitFor(QStringLiteral("dailyQuestion")), nullptr);
    // The card's state is looked up after its question is on screen, as it is not certain to exist
    // earlier.
    auto *challenge = state<DailyChallengeCardState>(QStringLiteral("dailyState"));
    ASSERT_NE(challenge, nullptr);
    ASSERT_TRUE(clicks.answer(*challenge->question().get(), true));
    ASSERT_TRUE(spinUntil([&] { return challenge->answered(); }));
    app->screenshot(QStringLiteral("journey_daily_tab_answered"));

    EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
}

TEST_F(DailyTabJourney, TheDayByKeyboard)
{
    start(QSize(1280, 800));
    // Qt gives items active keyboard focus only in an active window, so the window is activated
    // before the first Tab key.
    app->view().requestActivate();
    QQuickWindow *window = &app->view();
    const auto tabs = app->services()->get<TabControllerService>();
    ASSERT_TRUE(tabTo(window, QStringLiteral("home_daily_preview")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app->waitFor(QStringLiteral("dailyTab")), nullptr);
    // The visible tab and the controller must agree; a page shown without the controller's
    // knowledge would fail here.
    EXPECT_EQ(tabs->current(), TabIndex::daily);
    ASSERT_NE(app->waitFor(QStringLiteral("daily_desktop_layout")), nullptr);
    ASSERT_NE(app->waitFor(QStringLiteral("daily_fact_link")), nullptr);
    app->screenshot(QStringLiteral("keyboard_daily_tab_1280"));

    // The card's link leads into the day's discussion, and back.
    ASSERT_TRUE(tabTo(window, QStringLiteral("daily_fact_link")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app->waitFor(QStringLiteral("forumPost_0")), nullptr);
    // The way back is walked by Tab as well, so the journey also shows that the back button can be
    // reached without a mouse.
    ASSERT_TRUE(tabTo(window, QStringLiteral("appBarBack")));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(app->waitUntilGone(QStringLiteral("forumTopicScreen")));

    // The challenge, answered by keys.
    auto *challenge = state<DailyChallengeCardState>(QStringLiteral("dailyState"));
    ASSERT_NE(challenge, nullptr);
    // The card may still be loading after the return from the forum. Its question is used only
    // once the card says it is available.
    ASSERT_TRUE(spinUntil([&] { return challenge->view() == QStringLiteral("available"); }));
    const Question &question = *challenge->question().get();
    // Option items are named by their index, so a correctIndex of 2 would lead to option_2.
    // Reaching it by Tab also proves that the option takes focus.
    ASSERT_TRUE(tabTo(window, QStringLiteral("option_%1").arg(question.correctIndex)));
    // Space chooses the focused option here, while the links above were opened with Return, so
    // both keys are exercised.
    key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return challenge->answered(); }));
    EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
}
