// Tab through the pages that show learning content, in the real app against
// a loopback game server (and the day's discussion on a loopback forum):
// Discover with its stories, a story, a fact and its practice before and
// after the answer; the Daily tab, the day's discussion, the Community
// board with its city question, the "Daily edition" page and its practice.
// Each page is reached by keyboard and walked as tab_walk_test walks the
// offline ones.
#include "e2e/page_walk.h"

#include "screens/discover/fact_practice_screen_state.h"
#include "support/discover_releases.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/daily_discussion_forum.h"
#include "support/forum_world.h"
#include "utils/clock.h"

#include <QQuickItem>

using page_walk::Page;
using page_walk::popupOfFocus;
using page_walk::press;

namespace {

// The RPC whose answer carries the day's question, its learning content and the forum sections;
// the second test sets that answer.
const QString kDaily = QStringLiteral("tamsel_daily_challenge");

// A board with one card of each kind, partner places offered.
const char *const kBoard = R"({"partners_available":true,"events":[
    {"kind":"poll","event_id":"P","payload":{"question":"Oat or soy?","options":["Oat","Soy"]}},
    {"kind":"announcement","event_id":"A","starts_on":"2026-01-10","payload":{"title":"Soup season","body":"Warming bowls.",
        "action":{"label":"Open the Daily","route":"/daily"}}},
    {"kind":"milestone","event_id":"M","payload":{"title":"1,000 players","body":"Thank you."}},
    {"kind":"local_partners","event_id":"L","payload":{"city_label":"Ghent","places":[
        {"name":"Greenway","kind":"cafe","address":"Main 1","fully_plant_based":true,"blurb":"Soups"}]}}]})";

// Holds the servers, the app and the helpers that drive it. A test puts its content on the servers
// first and calls start() after that. The app is declared after the servers and the forum, so it
// is destroyed before them.
class TabWalkLearning : public ::testing::Test {
public:
    // Brings the app up at the given window size and leaves it on the home screen, past the
    // welcome page. It returns void so that ASSERT can be used in it.
    void start(QSize size)
    {
        app = std::make_unique<AppHarness>(std::shared_ptr<QTemporaryDir>(), size);
        app->configure([this](AppServices::RootOptions &options) {
            options.session.endpoint = server.endpoint();
            options.session.serverKey = server.serverKey();
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
            options.clock = clock;
            options.forumEndpoints = AppServices::RootOptions::ForumEndpoints{forum.forum.publicEndpoint(),
                                                                              forum.forum.nativeEndpoint()};
        });
        ASSERT_TRUE(app->start()) << app->warnings().join('\n').toStdString();
        // Without an active window no item gets active focus, and the Tab presses would have
        // nothing to move.
        app->view().requestActivate();
        window = &app->view();
        ASSERT_NE(app->waitFor(QStringLiteral("welcome_skip")), nullptr);
        ASSERT_TRUE(press(window, QStringLiteral("welcome_skip")));
        ASSERT_NE(app->waitFor(QStringLiteral("homeScreen")), nullptr);
    }
    // Tabs to the control, presses the key and waits for the named item.
    QQuickItem *open(const QString &control, const QString &shows, Qt::Key key = Qt::Key_Return)
    {
        // Null means that the control did not appear, the press failed or the awaited item did not
        // show. Page steps return that null as it is.
        if (!app->waitFor(control) || !press(window, control, key))
            return nullptr;
        return app->waitFor(shows);
    }
    bool back(const QString &page)
    {
        // Waits for the page to go, so that the next control is sought on the page below it.
        return press(window, QStringLiteral("appBarBack")) && app->waitUntilGone(page);
    }
    // The practice's correct option by keyboard, once it is asked.
    QQuickItem *answerPractice()
    {
        // Finds the state object by its object name anywhere below the window's content. The
        // question is read only after the view says playing, so the pointer is not followed while
        // the practice is still loading.
        auto *practice = app->view().contentItem()->findChild<FactPracticeScreenState *>(QStringLiteral("practiceState"));
        if (!practice || !spinUntil([&] { return practice->view() == QStringLiteral("playing"); }))
            return nullptr;
        // The right option is taken from the question itself and not from its place on screen: a
        // correctIndex of 1 gives option_1.
        if (!press(window, QStringLiteral("option_%1").arg(practice->question().get()->correctIndex), Qt::Key_Space))
            return nullptr;
        // The verdict shows that the answer was taken. Only then is the page returned, with its
        // after-answer controls in place.
        return app->waitFor(QStringLiteral("practiceVerdict")) ? app->find(QStringLiteral("factPracticeScreen")) : nullptr;
    }
    // The practice page once its question is asked.
    QQuickItem *practicePage()
    {
        // The state can say playing before the options are drawn, so the first option is awaited
        // as well. Unlike answerPractice(), this leaves the question unanswered for the walk.
        auto *practice = app->view().contentItem()->findChild<FactPracticeScreenState *>(QStringLiteral("practiceState"));
        if (!practice || !spinUntil([&] { return practice->view() == QStringLiteral("playing"); }))
            return nullptr;
        return app->waitFor(QStringLiteral("option_0")) ? app->find(QStringLiteral("factPracticeScreen")) : nullptr;
    }

    // Set to the same day as the daily answer in the second test, so the app takes that answer as
    // today's. Noon UTC keeps the local date the same in zones less than twelve hours away.
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    // Answers the content RPCs on the server above, so it must be declared after it.
    FakeContentRpcs content{server};
    FakeForumWorld forum{server};
    std::unique_ptr<AppHarness> app;
    // Borrowed from the app: null until start() has run, and valid only while the app lives.
    QQuickWindow *window = nullptr;
};

} // namespace

// One journey from Discover into a story, back, into a fact and on to its practice. The last step
// answers the very question the step before it walked.
TEST_F(TabWalkLearning, DiscoverAStoryAFactAndItsPractice)
{
    // Published before the app starts, so the stories are there the first time it asks.
    content.publishLearning(discover_releases::withStories());
    start(QSize(1280, 800));
    const QList<Page> pages{
        {QStringLiteral("discover"),
         [&]() -> QQuickItem * {
             // The market story's card comes from the published release, so its arrival means that
             // Discover shows the release's content.
             return open(QStringLiteral("tab_discover"), QStringLiteral("storyCard_market"))
                        ? app->find(QStringLiteral("discoverTab"))
                        : nullptr;
         },
         {QStringLiteral("scan-type"), QStringLiteral("discoverSearch"), QStringLiteral("discoverChip_all"),
          QStringLiteral("discoverChip_recipes"), QStringLiteral("storyCard_market"),
          QStringLiteral("storyCard_b12_feature")},
         12, true},
        {QStringLiteral("story"),
         [&]() -> QQuickItem * {
             return open(QStringLiteral("storyCard_market"), QStringLiteral("storyTitle"))
                        ? app->find(QStringLiteral("editorialDetailScreen"))
                        : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("storyList")}, 2},
        {QStringLiteral("fact"),
         [&]() -> QQuickItem * {
             // The fact's card is on Discover, so the story is closed first. This card is opened
             // with Space, where the story's was opened with Return.
             if (!back(QStringLiteral("editorialDetailScreen")))
                 return nullptr;
             return open(QStringLiteral("storyCard_b12_feature"), QStringLiteral("factTitle"), Qt::Key_Space)
                        ? app->find(QStringLiteral("factDetailScreen"))
                        : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("factPractice")}, 2},
        {QStringLiteral("practice, asked"),
         [&]() -> QQuickItem * {
             // The question's text is awaited first, which proves that the practice page is open.
             // practicePage() then looks up its state and waits for the options.
             return open(QStringLiteral("factPractice"), QStringLiteral("practiceQuestion")) ? practicePage() : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("option_0"), QStringLiteral("option_1")}, 3},
        {QStringLiteral("practice, answered"), [&] { return answerPractice(); },
         {QStringLiteral("appBarBack"), QStringLiteral("practiceBack")}, 2},
    };
    page_walk::walkAll(*app, pages);
    EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
}

// Starts at the home screen's daily preview and goes on through the discussion, the Community
// board and the daily edition to its practice. Every answer is set before start(), since the home
// screen already shows the daily.
TEST_F(TabWalkLearning, DailyCommunityAndTheDailyEdition)
{
    LearningReleaseFixture release = discover_releases::daily();
    content.publishLearning(release);
    // Built from the release published above and for the clock's day, so the daily content points
    // at entries the app can find.
    OrderedJson learning = discover_releases::dailyLearning(release, "2026-01-15");
    // The same sections go into the discussion and into the answer, so the two agree on where the
    // discussion belongs.
    const OrderedJson sections = LearningReleaseFixture::forumSections();
    learning["discussion"] = LearningReleaseFixture::discussion("available", learning, sections);
    // Question 101 appears twice, as the id and as the entry copied from the release, and both
    // must name the same question.
    content.setAnswer(kDaily, {{"available", true}, {"challenge_date", "2026-01-15"}, {"question_id", 101},
                               {"question", Json(release.snapshotEntry(101).at("question"))},
                               {"daily_learning", Json(learning)}, {"forum_sections", Json(sections)}});
    content.setAnswer(QStringLiteral("tamsel_challenge_stats"), {{"total_answers", 5}});
    // The forum's public path is answered by dailyForum, which supplies the discussion that the
    // fact link opens.
    forum.forum.setHandler(QString::fromLatin1(FakeForumService::kPublicPath), dailyForum);
    server.setRpc(QStringLiteral("tamsel_events_current"), [](const FakeGameServer::RpcCall &) {
        return FakeGameServer::RpcReply::ok(QString::fromUtf8(kBoard));
    });
    start(QSize(1280, 800));

    const QList<Page> pages{
        {QStringLiteral("daily"),
         [&]() -> QQuickItem * {
             // The tab comes up before its content, so both the link and the question are awaited
             // before the walk.
             if (!open(QStringLiteral("home_daily_preview"), QStringLiteral("dailyTab")) ||
                 !app->waitFor(QStringLiteral("daily_fact_link")) || !app->waitFor(QStringLiteral("dailyQuestion")))
                 return nullptr;
             return app->find(QStringLiteral("dailyTab"));
         },
         {QStringLiteral("daily_fact_link"), QStringLiteral("option_0")}, 3, true},
        {QStringLiteral("the day's discussion"),
         [&]() -> QQuickItem * {
             return open(QStringLiteral("daily_fact_link"), QStringLiteral("forumPost_0"))
                        ? app->find(QStringLiteral("forumTopicScreen"))
                        : nullptr;
         },
         {QStringLiteral("appBarBack")}, 1},
        {QStringLiteral("community"),
         [&]() -> QQuickItem * {
             // Cards are named by the event id in kBoard: the poll has id P, hence eventCard_P,
             // and its options Oat and Soy become eventPollOption_P_0 and eventPollOption_P_1. The
             // edition link comes from the daily content and is awaited separately.
             if (!back(QStringLiteral("forumTopicScreen")) || !open(QStringLiteral("tab_community"), QStringLiteral("eventCard_P")) ||
                 !app->waitFor(QStringLiteral("dailyReadEdition")))
                 return nullptr;
             return app->find(QStringLiteral("eventsTab"));
         },
         {QStringLiteral("communityForumEntry"), QStringLiteral("dailyReadEdition"), QStringLiteral("communityCityPrompt"),
          QStringLiteral("eventPollOption_P_0"), QStringLiteral("eventPollOption_P_1"), QStringLiteral("eventCollapse_A"),
          QStringLiteral("eventDismiss_M")},
         8, true},
        {QStringLiteral("city question"),
         [&]() -> QQuickItem * {
             // The awaited thing is a popup with focus and not a named item, so press() is used
             // directly in place of open().
             if (!press(window, QStringLiteral("communityCityPrompt"), Qt::Key_Space) ||
                 !spinUntil([&] { return popupOfFocus(window) != nullptr; }))
                 return nullptr;
             return popupOfFocus(window);
         },
         {QStringLiteral("eventsCityField"), QStringLiteral("eventsCityCancel"), QStringLiteral("eventsCitySave")}, 3},
        {QStringLiteral("daily edition"),
         [&]() -> QQuickItem * {
             // The city question is still open from the step before. Escape closes it without
             // saving a city, and the wait makes sure that the next Tab starts from the board.
             FocusWalk::key(window, Qt::Key_Escape);
             if (!spinUntil([&] { return popupOfFocus(window) == nullptr; }))
                 return nullptr;
             return open(QStringLiteral("dailyReadEdition"), QStringLiteral("dailyFullCard"))
                        ? app->find(QStringLiteral("dailyEditionPage"))
                        : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("dailyPractice"), QStringLiteral("dailyJoinDiscussion")}, 3},
        {QStringLiteral("daily practice"),
         [&]() -> QQuickItem * {
             // The practice opened from the edition is the same screen as the one opened from a
             // fact, so the same helpers serve both.
             return open(QStringLiteral("dailyPractice"), QStringLiteral("practiceQuestion")) ? practicePage() : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("option_0")}, 2},
        {QStringLiteral("daily practice, answered"), [&] { return answerPractice(); },
         {QStringLiteral("practiceBack")}, 2},
    };
    page_walk::walkAll(*app, pages);
    // Checked last, so that a warning from any page along the way fails the test.
    EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
}
