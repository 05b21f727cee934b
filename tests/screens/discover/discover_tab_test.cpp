// The Discover tab and the pages it opens, offscreen over the composed
// services and a loopback game server serving learning releases: loading,
// failure and "Try again", the stories searched by typing and filtered by
// chips, a story paged through by keyboard, a fact page with its practice
// answered through the real question view, a release without stories, each
// pictured in "current" light and "earth" dark, narrow and wide.
#include "channel_names.h"
#include "message_channel.h"
#include "screens/discover/discover_tab_state.h"
#include "screens/discover/fact_practice_screen_state.h"
#include "support/discover_releases.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/screen_host.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

const QString kTabFile = QStringLiteral("screens/discover/DiscoverTab.qml");
// The call that announces a release. A load needs its answer, so refusing this one RPC is enough
// to make the whole tab fail.
const QString kManifest = QStringLiteral("tamsel_content_manifest");

// The order of the members matters. The server is built on the clock, the content on the server,
// and the host's options read both clock and server. Destruction runs the other way, so the app
// goes down before the server it talks to.
struct DiscoverHost {
    // A fixed noon in UTC, so whatever reads this clock sees the same day on each run.
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    ScreenHost host;
    QStringList launched;

    // The timeout is a parameter for tests that hold a reply back on purpose: they need a request
    // to stay open longer than the usual three seconds.
    explicit DiscoverHost(QSize size, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
        : host(size, [this, timeout](AppServices::RootOptions &options) {
              options.session.endpoint = server.endpoint();
              options.session.serverKey = server.serverKey();
              options.session.allowPlainLoopback = true;
              options.session.requestTimeout = timeout;
              // The app and the server share one clock, so they agree on the time and move
              // together.
              options.clock = clock;
          })
    {
        // Takes the place of the real link opener: the address is noted in launched and success is
        // reported, so a test can check where a link leads without opening a browser.
        host.harness.channels().setHandler(QString::fromLatin1(Channels::urlLauncher),
                                           [this](QString, QVariant arguments) -> QCoro::Task<QVariant> {
                                               launched << arguments.toMap().value(QStringLiteral("url")).toString();
                                               co_return true;
                                           });
    }
    // Returns once the page is open, not once its release is loaded; settledOn() waits for that.
    // If the pages don't load, the tab isn't opened at all.
    bool open() { return host.loadPages() && host.openPage(kTabFile, QStringLiteral("discoverTab")); }
    // Looked up on each call because leaving the tab destroys its page. Don't keep the pointer
    // across a change of page; it is null while no such object exists.
    DiscoverTabState *state()
    {
        return host.harness.root()->findChild<DiscoverTabState *>(QStringLiteral("discoverState"));
    }
    // Waits for this one view. A load that ends in another view isn't accepted early but runs into
    // the ten-second limit and returns false. A state that doesn't exist yet counts as not
    // settled.
    bool settledOn(const QString &view)
    {
        return spinUntil([&] { return state() && state()->view() == view; }, 10000);
    }
    // Lists the stories that are in the state and also have a card on the page, so it checks the
    // model and the view together. The order is the model's, not the cards' positions on screen.
    // The state must exist.
    QStringList cards()
    {
        QStringList ids;
        for (const StoryCard &card : state()->stories()->items()) {
            if (host.find(QStringLiteral("storyCard_") + card.itemId))
                ids << card.itemId;
        }
        return ids;
    }
    // Each width in turn, both palettes.
    void picturesAt(const QString &name, std::initializer_list<int> widths, int height)
    {
        // The view is left at the last width, so callers that go on clicking set their own size
        // again afterwards. Each width is added to the picture's name, as in
        // "discover_stories_1280".
        for (int width : widths) {
            host.harness.view().resize(width, height);
            // Lets the page take in the new size before its picture is made.
            QCoreApplication::processEvents();
            host.pictures(name + QStringLiteral("_%1").arg(width));
        }
    }
    // Sends the keys to the window, which passes them to the item with focus, so click the field
    // first. Text must be Latin-1: QChar::toLatin1 gives 0 for other characters.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&host.harness.view(), c.toLatin1());
    }
};

} // namespace

TEST(DiscoverTab, LoadingThenFailureThenTryAgain)
{
    // The refusal below is held while pictures are taken. With a short timeout the request could
    // give up by itself and end the loading state too soon.
    DiscoverHost discover(QSize(480, 900), std::chrono::milliseconds(60000));
    // The release's announcement is refused, the refusal held back while the tab loads.
    discover.content.queueReply(kManifest, RpcReply::held(RpcReply::error(13, QStringLiteral("down"))));
    ASSERT_TRUE(discover.open()) << discover.host.warnings().toStdString();
    ASSERT_NE(discover.host.find(QStringLiteral("discoverLoading")), nullptr);
    // The scan entry card stands above the list whatever the list's state.
    EXPECT_NE(discover.host.find(QStringLiteral("scanEntryCard")), nullptr);
    EXPECT_EQ(discover.state()->view(), QStringLiteral("loading"));
    // The request has to have reached the server before releaseHeld() is called, or there would be
    // nothing to release and the tab would stay loading.
    ASSERT_TRUE(spinUntil([&] { return discover.server.http().heldCount() == 1; }));
    discover.host.pictures(QStringLiteral("discover_loading"));
    // Taking pictures gives the page time to run, so this confirms that it is still waiting for
    // the held reply.
    EXPECT_EQ(discover.state()->view(), QStringLiteral("loading"));

    // The refusal arrives: the failure and its way out.
    discover.server.http().releaseHeld();
    ASSERT_TRUE(discover.settledOn(QStringLiteral("failed")));
    EXPECT_EQ(discover.host.text(QStringLiteral("discoverFailedText")),
              QStringLiteral("Discover couldn't load. Check your connection and try again."));
    EXPECT_EQ(discover.host.find(QStringLiteral("discoverLoading")), nullptr);

    // "Try again" once the release is out: its stories.
    discover.content.publishLearning(discover_releases::withStories());
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("discoverRetry")));
    ASSERT_TRUE(discover.settledOn(QStringLiteral("stories")));
    // The state settles first and the page builds its cards from it, so the card gets a wait of
    // its own.
    EXPECT_NE(discover.host.clicks.waitFor(QStringLiteral("storyCard_market")), nullptr);
    EXPECT_EQ(discover.host.find(QStringLiteral("discoverFailedText")), nullptr);
    // Warnings collected by the harness fail the test. A broken QML binding prints one and
    // otherwise carries on, so it could go unnoticed here.
    EXPECT_TRUE(discover.host.harness.warnings().isEmpty()) << discover.host.warnings().toStdString();
}

TEST(DiscoverTab, FailureOffersTryAgain)
{
    DiscoverHost discover(QSize(480, 800));
    // A standing reply, unlike the queued one in the test above: the first load and the first "Try
    // again" are both refused.
    discover.content.setReply(kManifest, RpcReply::error(13, QStringLiteral("down")));
    ASSERT_TRUE(discover.open()) << discover.host.warnings().toStdString();
    ASSERT_TRUE(discover.settledOn(QStringLiteral("failed")));
    EXPECT_EQ(discover.host.text(QStringLiteral("discoverFailedText")),
              QStringLiteral("Discover couldn't load. Check your connection and try again."));
    discover.host.pictures(QStringLiteral("discover_failed"));

    // Still down: the attempt is seen (loading in place of the failure)
    // before the failure comes back.
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("discoverRetry")));
    // The refusal comes back very quickly over loopback. This can be seen because the state holds
    // "loading" for at least kAttemptShown before it reports the failure again.
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("discoverLoading")), nullptr);
    EXPECT_EQ(discover.host.find(QStringLiteral("discoverFailedText")), nullptr);
    // Loading has been seen by now, so this "failed" is the result of the second attempt and not
    // what was left from the first.
    ASSERT_TRUE(discover.settledOn(QStringLiteral("failed")));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("discoverRetry")), nullptr);

    // Publishing replaces the standing refusal, so the next press succeeds.
    discover.content.publishLearning(discover_releases::withStories());
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("discoverRetry")));
    ASSERT_TRUE(discover.settledOn(QStringLiteral("stories")));
    EXPECT_NE(discover.host.clicks.waitFor(QStringLiteral("storyCard_market")), nullptr);
    EXPECT_TRUE(discover.host.harness.warnings().isEmpty()) << discover.host.warnings().toStdString();
}

// A build with no game server can never load the collection: it says so,
// and offers no "Try again" that could only fail.
TEST(DiscoverTab, WithoutAGameServerItSaysWhyAndOffersNoRetry)
{
    // A plain ScreenHost without session options, so no server endpoint is set. That is why the
    // test finds the state itself instead of using the DiscoverHost helpers.
    ScreenHost host(QSize(480, 800));
    ASSERT_TRUE(host.loadPages() && host.openPage(kTabFile, QStringLiteral("discoverTab"))) << host.warnings().toStdString();
    auto *state = host.harness.root()->findChild<DiscoverTabState *>(QStringLiteral("discoverState"));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(spinUntil([&] { return state->view() == QStringLiteral("failed"); }, 10000));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("discoverFailedText")), nullptr);
    EXPECT_EQ(host.text(QStringLiteral("discoverFailedText")),
              QStringLiteral("Discover’s stories and fact pages come from the game server, and this version of Tamsel "
                             "isn’t connected to one. Every quiz still works offline."));
    // Checked after the text has appeared. Before that, a missing button could just mean that the
    // page wasn't built yet.
    EXPECT_EQ(host.find(QStringLiteral("discoverRetry")), nullptr);
    host.pictures(QStringLiteral("discover_serverless"));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

TEST(DiscoverTab, StoriesAreSearchedByTypingAndFilteredByChips)
{
    DiscoverHost discover(QSize(480, 900));
    discover.content.publishLearning(discover_releases::withStories());
    ASSERT_TRUE(discover.open()) << discover.host.warnings().toStdString();
    ASSERT_TRUE(discover.settledOn(QStringLiteral("stories")));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("storyCard_market")), nullptr);
    // All nine stories of the release have a card, so the smaller counts below come from
    // filtering.
    EXPECT_EQ(discover.cards().size(), 9);
    EXPECT_NE(discover.host.find(QStringLiteral("discoverFilter")), nullptr);
    discover.picturesAt(QStringLiteral("discover_stories"), {480, 1280, 1920}, 900);
    // The pictures end at a width of 1920; the clicks below are meant for the narrow layout.
    discover.host.harness.view().resize(480, 900);

    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("discoverChip_events")));
    // The cards follow the state a little after the click, hence the wait instead of a direct
    // comparison.
    ASSERT_TRUE(spinUntil([&] { return discover.cards() == QStringList{"market"}; }));
    EXPECT_TRUE(discover.host.find(QStringLiteral("discoverChip_events"))->property("checked").toBool());
    EXPECT_FALSE(discover.host.find(QStringLiteral("discoverChip_all"))->property("checked").toBool());
    // Pressing the chosen chip again keeps it chosen.
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("discoverChip_events")));
    // An ordinary checkable button would switch itself off on a second press. The chip must keep
    // showing what the state still has selected.
    EXPECT_TRUE(discover.host.find(QStringLiteral("discoverChip_events"))->property("checked").toBool());
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("discoverChip_all")));
    ASSERT_TRUE(spinUntil([&] { return discover.cards().size() == 9; }));

    // The click gives the search field the focus; without it the typed keys would go elsewhere.
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("discoverSearch")));
    // The word isn't in the dal story's id or kind: it matches the work cited, "Harvest almanac".
    discover.type(QStringLiteral("almanac"));
    ASSERT_TRUE(spinUntil([&] { return discover.cards() == QStringList{"dal"}; }));
    // Added to what is already in the field, so the query is now "almanaczz" and matches nothing.
    discover.type(QStringLiteral("zz"));
    ASSERT_TRUE(spinUntil([&] { return discover.cards().isEmpty(); }));
    EXPECT_EQ(discover.host.text(QStringLiteral("discoverEmpty")), QStringLiteral("No published items match this search."));
    discover.host.pictures(QStringLiteral("discover_no_match"));
    EXPECT_TRUE(discover.host.harness.warnings().isEmpty()) << discover.host.warnings().toStdString();
}

TEST(DiscoverTab, ComingBackShowsTheListWhereItWasLeft)
{
    // A low window, so nine cards overflow the list and leave room to scroll.
    DiscoverHost discover(QSize(480, 600));
    discover.content.publishLearning(discover_releases::withStories());
    ASSERT_TRUE(discover.open()) << discover.host.warnings().toStdString();
    ASSERT_TRUE(discover.settledOn(QStringLiteral("stories")));
    QQuickItem *list = discover.host.find(QStringLiteral("discoverList"));
    ASSERT_NE(list, nullptr);
    // The offset of 400 must lie within the scroll range, which ends at content height less list
    // height. A list 500 high needs more than 900 of content, or the position set below would be
    // past the end.
    ASSERT_TRUE(spinUntil([&] { return list->property("contentHeight").toDouble() > list->height() + 400; }));
    list->setProperty("contentY", 400.0);

    // Leaving the tab destroys its page; the place is kept for the next one.
    QMetaObject::invokeMethod(discover.host.harness.root(), "clear");
    // Waits until the page is really gone, or the search for "discoverTab" after reopening could
    // find the old one. The list pointer is dead from here on and is fetched again below.
    ASSERT_TRUE(spinUntil([&] { return discover.host.find(QStringLiteral("discoverTab")) == nullptr; }));
    ASSERT_TRUE(discover.host.openPage(kTabFile, QStringLiteral("discoverTab")));
    ASSERT_TRUE(discover.settledOn(QStringLiteral("stories")));
    list = discover.host.find(QStringLiteral("discoverList"));
    ASSERT_NE(list, nullptr);
    // The new page loads its stories before it has anything to scroll, so the place is restored
    // with a delay. Half a pixel is allowed for rounding: 399.6 passes, 401 doesn't.
    EXPECT_TRUE(spinUntil([&] { return qAbs(list->property("contentY").toDouble() - 400.0) < 0.5; }))
        << list->property("contentY").toDouble();
    EXPECT_TRUE(discover.host.harness.warnings().isEmpty()) << discover.host.warnings().toStdString();
}

TEST(DiscoverTab, AStoryOpensAtItsRevisionAndPagesByKeyboard)
{
    DiscoverHost discover(QSize(480, 700));
    discover.content.publishLearning(discover_releases::withStories());
    ASSERT_TRUE(discover.open()) << discover.host.warnings().toStdString();
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("storyCard_market")));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("storyTitle")), nullptr);
    EXPECT_EQ(discover.host.text(QStringLiteral("storyTitle")), QStringLiteral("Summer market"));
    EXPECT_EQ(discover.host.text(QStringLiteral("storyKind")), QStringLiteral("Event notice"));
    discover.picturesAt(QStringLiteral("discover_story"), {480, 1280}, 700);
    // Back to one fixed size before scrolling, since the distances below depend on how the text
    // wraps and how high the page is.
    discover.host.harness.view().resize(480, 700);

    QQuickItem *list = discover.host.find(QStringLiteral("storyList"));
    ASSERT_NE(list, nullptr);
    // The keys are sent to the window and reach the list because it has the focus.
    list->forceActiveFocus();
    // Taken as the starting point instead of assuming zero, because a list's content can begin at
    // another offset.
    const qreal top = list->property("contentY").toReal();
    QTest::keyClick(&discover.host.harness.view(), Qt::Key_PageDown);
    // More than 100 pixels tells a page step from a small nudge.
    ASSERT_TRUE(spinUntil([&] { return list->property("contentY").toReal() > top + 100; }));
    QTest::keyClick(&discover.host.harness.view(), Qt::Key_End);
    // End must reach the list's own maxContentY, again with half a pixel for rounding.
    ASSERT_TRUE(spinUntil([&] {
        return list->property("contentY").toReal() >= list->property("maxContentY").toReal() - 0.5;
    }));
    // The item name joins the source's id and the place cited in it, here "src_b" and "Section 3".
    // Sources stand near the end of the story, which is why the test scrolls down first.
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("story-source-src_b-Section 3")), nullptr);
    discover.host.pictures(QStringLiteral("discover_story_end"));
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("story-source-src_b-Section 3")));
    // Compares the whole list, so the click must have opened exactly one address, with its query
    // part intact.
    ASSERT_TRUE(spinUntil([&] { return discover.launched == QStringList{"https://research.example.net/b?id=7"}; }));

    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("appBarBack")));
    // The story page has to be gone before the card is looked for, so that the card found is the
    // one on the tab returned to.
    ASSERT_TRUE(spinUntil([&] { return discover.host.find(QStringLiteral("storyTitle")) == nullptr; }));
    EXPECT_NE(discover.host.clicks.waitFor(QStringLiteral("storyCard_market")), nullptr);
    EXPECT_TRUE(discover.host.harness.warnings().isEmpty()) << discover.host.warnings().toStdString();
}

TEST(DiscoverTab, AFactFeatureOpensTheFactAndItsPractice)
{
    DiscoverHost discover(QSize(480, 900));
    discover.content.publishLearning(discover_releases::withStories());
    ASSERT_TRUE(discover.open()) << discover.host.warnings().toStdString();
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("storyCard_b12_feature")));
    // A fact feature skips the story page and leads straight to the fact it is about.
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("factTitle")), nullptr);
    EXPECT_EQ(discover.host.text(QStringLiteral("factTitle")), QStringLiteral("About b12"));
    EXPECT_EQ(discover.host.text(QStringLiteral("factRevision")), QStringLiteral("Revision 1"));
    // The fact is at its first revision, so there is no earlier one to offer.
    EXPECT_EQ(discover.host.find(QStringLiteral("factEarlier")), nullptr);
    discover.picturesAt(QStringLiteral("discover_fact"), {480, 1280}, 900);
    discover.host.harness.view().resize(480, 900);

    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("factPractice")));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("practiceQuestion")), nullptr);
    auto *practice = discover.host.harness.root()->findChild<FactPracticeScreenState *>(QStringLiteral("practiceState"));
    ASSERT_NE(practice, nullptr);
    // The question item can exist before the practice is ready, so wait for "playing" before
    // touching practice->question().
    ASSERT_TRUE(spinUntil([&] { return practice->view() == QStringLiteral("playing"); }));
    EXPECT_EQ(discover.host.text(QStringLiteral("practiceProgress")), QStringLiteral("Question 1 of 1"));
    discover.host.pictures(QStringLiteral("discover_practice_question"));
    // The helper is given the live question object and told to answer it correctly; the verdict
    // below depends on that true.
    ASSERT_TRUE(discover.host.clicks.answer(*practice->question().get(), true));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("practiceVerdict")), nullptr);
    EXPECT_EQ(discover.host.text(QStringLiteral("practiceVerdict")), QStringLiteral("Correct"));
    discover.host.pictures(QStringLiteral("discover_practice_answered"));
    // One question: the way on is back to the fact.
    EXPECT_EQ(discover.host.find(QStringLiteral("practiceNext")), nullptr);
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("practiceBack")));
    // Waits for the practice page to close, so the fact title found next belongs to the page
    // underneath.
    ASSERT_TRUE(spinUntil([&] { return discover.host.find(QStringLiteral("practiceQuestion")) == nullptr; }));
    EXPECT_NE(discover.host.clicks.waitFor(QStringLiteral("factTitle")), nullptr);
    EXPECT_TRUE(discover.host.harness.warnings().isEmpty()) << discover.host.warnings().toStdString();
}

// "Next question" on a page scrolled down to its button starts the next
// question at the top of the page.
TEST(DiscoverTab, NextQuestionStartsAtTheTopOfThePage)
{
    // Low enough that an answered question doesn't fit, so its button has to be scrolled to.
    DiscoverHost discover(QSize(480, 400));
    LearningReleaseFixture release = discover_releases::factsOnly();
    // Two question ids give a practice of two questions. With the single question of b12 there
    // would be no "Next question" to press.
    release.addFact(LearningReleaseFixture::fact("iron", 2, {102, 103}));
    discover.content.publishLearning(release);
    ASSERT_TRUE(discover.open()) << discover.host.warnings().toStdString();
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("factCard_iron")));
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("factPractice")));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("practiceQuestion")), nullptr);
    auto *practice = discover.host.harness.root()->findChild<FactPracticeScreenState *>(QStringLiteral("practiceState"));
    ASSERT_NE(practice, nullptr);
    ASSERT_TRUE(spinUntil([&] { return practice->view() == QStringLiteral("playing"); }));
    // The button for the next question is looked for after the answer, since answering is what
    // brings it up.
    ASSERT_TRUE(discover.host.clicks.answer(*practice->question().get(), true));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("practiceNext")), nullptr);

    QQuickItem *list = discover.host.find(QStringLiteral("practiceList"));
    ASSERT_NE(list, nullptr);
    // Reads the property anew on each call, because the list's measurements change while the page
    // lays itself out.
    const auto number = [list](const char *name) { return list->property(name).toReal(); };
    // The page must overflow by more than 40 pixels, or the scroll below would be too small to
    // prove anything.
    ASSERT_TRUE(spinUntil([&] { return number("contentHeight") > list->height() + 40; }))
        << number("contentHeight") << " in " << list->height();
    // The lowest possible position. With an origin of 0, content of 700 and a height of 350 it is
    // 350. The origin is part of the sum because a list view may move it away from zero as it
    // builds items.
    list->setProperty("contentY", number("originY") + number("contentHeight") - list->height());
    // Makes sure that the page really has left the top; if it hadn't, the last check would pass
    // without the list having moved.
    ASSERT_GT(number("contentY"), number("originY") + 40);
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("practiceNext")));
    // The new question must be in place before the position is judged, or the old question's
    // layout would be measured.
    ASSERT_TRUE(spinUntil([&] { return discover.host.text(QStringLiteral("practiceProgress")) == QStringLiteral("Question 2 of 2"); }));
    // (Looked at before any helper scrolls an item into view.)
    EXPECT_TRUE(spinUntil([&] { return qAbs(number("contentY") - number("originY")) < 0.5; }))
        << number("contentY") << " from the top " << number("originY");
    discover.host.pictures(QStringLiteral("discover_practice_next"));
    EXPECT_TRUE(discover.host.harness.warnings().isEmpty()) << discover.host.warnings().toStdString();
}

TEST(DiscoverTab, AReleaseWithoutStoriesListsFactPages)
{
    DiscoverHost discover(QSize(480, 800));
    LearningReleaseFixture release = discover_releases::factsOnly();
    release.addFact(LearningReleaseFixture::fact("iron", 2, {102, 103}));
    discover.content.publishLearning(release);
    ASSERT_TRUE(discover.open()) << discover.host.warnings().toStdString();
    ASSERT_TRUE(discover.settledOn(QStringLiteral("facts")));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("factCard_iron")), nullptr);
    // The search field belongs to the stories. Its absence is checked once a fact card is up, so
    // the page is known to be built.
    EXPECT_EQ(discover.host.find(QStringLiteral("discoverSearch")), nullptr);
    discover.picturesAt(QStringLiteral("discover_facts"), {480, 1280}, 800);
    discover.host.harness.view().resize(480, 800);
    ASSERT_TRUE(discover.host.clicks.click(QStringLiteral("factCard_iron")));
    ASSERT_NE(discover.host.clicks.waitFor(QStringLiteral("factTitle")), nullptr);
    // The card opens the revision it was listed with: iron was added at revision 2.
    EXPECT_EQ(discover.host.text(QStringLiteral("factRevision")), QStringLiteral("Revision 2"));
    EXPECT_TRUE(discover.host.harness.warnings().isEmpty()) << discover.host.warnings().toStdString();
}
