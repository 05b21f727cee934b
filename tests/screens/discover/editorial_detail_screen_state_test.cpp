// The story page against the game server's learning RPCs: each kind's
// context lines, the statement blocks with their sources, attribution and
// permissions, older publications, and every failure.
#include "screens/discover/editorial_detail_screen_state.h"

#include "support/discover_releases.h"
#include "support/learning_world.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

// Reads the context line model in order into a plain list, so one EXPECT_EQ can compare the texts,
// their order and their count together.
QStringList lines(EditorialDetailScreenState &state)
{
    QStringList texts;
    for (const StoryLine &line : state.contextLines()->items())
        texts << line.text;
    return texts;
}

// GoogleTest builds a new fixture for each test, so releases, launched links and snack bars don't
// carry over. Pages are locals of the test body and die before world and snacks, whose raw
// pointers they are given.
class StoryPageTest : public ::testing::Test {
public:
    // Sets the whole target before start() and then waits for the view to leave "loading". A page
    // that ends in "missing" or "failed" comes back the same way, so callers have to check the
    // view themselves.
    std::unique_ptr<EditorialDetailScreenState> opened(const QString &itemId, qint64 revision,
                                                       const QString &version = QStringLiteral("2.0.0"),
                                                       LearningLink *link = nullptr)
    {
        auto state = std::make_unique<EditorialDetailScreenState>();
        // world.link is read at the time of the call, so a page opened after world.restart() gets
        // the link the world holds then. A link passed in stays owned by the caller and has to
        // outlive the page.
        state->setDeps({.learning = link ? link : world.link.get()});
        // The property is set by name, so a misspelling would still compile; it would only show in
        // the tests that wait for a snack bar.
        state->setProperty("snackBars", QVariant::fromValue(&snacks));
        state->setItemId(itemId);
        state->setRevision(revision);
        state->setReleaseVersion(version);
        state->start();
        // EXPECT, because the ASSERT macros return without a value and can't be used in a function
        // that returns one. On a timeout the failure is recorded and the caller receives a page
        // still in "loading".
        EXPECT_TRUE(spinUntil([&] { return state->view() != QStringLiteral("loading"); }, 10000));
        return state;
    }

    LearningWorld world;
    SnackBarQueue snacks;
};

} // namespace

TEST_F(StoryPageTest, EachKindShowsItsContextLines)
{
    world.content.publishLearning(discover_releases::withStories());
    // Shared by both restaurant kinds, which differ only in the line after it: the listing
    // disclaims a visit, the review gives its date.
    const QString warning = QStringLiteral("This dated record does not confirm current opening hours, menu ingredients "
                                           "or availability. Check directly with the restaurant.");
    struct Case {
        const char *id;
        const char *kindLabel;
        QStringList lines;
    };
    // The lists are compared whole. The recipe makes five lines: the yield, the "Ingredients"
    // heading and one bullet for each of three ingredients. An announcement and a poll must give
    // an empty list, not a blank line.
    const Case cases[] = {
        {"green_plate", "Sourced restaurant listing",
         {"Green Plate · Leeds", "Menu scope: vegan · Source checked 2024-05-04", warning,
          "A sourced listing, with no firsthand visit or interview claimed."}},
        {"green_plate_review", "Firsthand restaurant review",
         {"Green Plate · Leeds", "Menu scope: vegan · Source checked 2024-05-04", warning,
          "Author visited 2024-05-03. Opinion is labeled below."}},
        {"soil_talk", "Interview", {"Interview with A. Grower on 2024-05-02"}},
        {"dal", "Recipe",
         {"Yield: 4 bowls", "Ingredients", "• 200 g red lentils", "• 1 onion", "• 2 cloves garlic"}},
        {"market", "Event notice",
         {"2024-07-01 through 2024-07-02 · Town hall", "Organizer: Vegan society · Checked 2024-05-06",
          "Confirm current details with the organizer. No attendance or booking is recorded here."}},
        {"welcome", "Announcement", {}},
        {"pick", "Poll", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        auto state = opened(QString::fromLatin1(c.id), 1);
        // ASSERT leaves the test function, so the first story that doesn't open also ends the
        // cases after it; the trace names which one it was.
        ASSERT_EQ(state->view(), QStringLiteral("content"));
        EXPECT_EQ(state->kindLabel(), QString::fromLatin1(c.kindLabel));
        EXPECT_EQ(lines(*state), c.lines);
    }
}

TEST_F(StoryPageTest, StatementsAttributionAndSources)
{
    world.content.publishLearning(discover_releases::withStories());
    auto market = opened(QStringLiteral("market"), 1);
    ASSERT_EQ(market->view(), QStringLiteral("content"));
    EXPECT_FALSE(market->offline());
    EXPECT_EQ(market->revisionLine(), QStringLiteral("Revision 1"));
    EXPECT_FALSE(market->earlierPublication());
    EXPECT_EQ(market->title(), QStringLiteral("Summer market"));
    EXPECT_EQ(market->publishedLine(), QStringLiteral("Tamsel editors · Published 2024-05-25"));
    EXPECT_EQ(market->reviewedLine(), QStringLiteral("Reviewed 2024-05-10 by Ed Itor"));
    // Guards the at(0) and at(1) reads that follow.
    ASSERT_EQ(market->blocks()->count(), 2);
    EXPECT_EQ(market->blocks()->at(0).label, QStringLiteral("Sourced statement"));
    // A citation brings its own full stop and the joiner is "; ", which is why ".;" appears
    // between the two and nothing is added at the end.
    EXPECT_EQ(market->blocks()->at(0).sourcesLine,
              QStringLiteral("Sources: Example study A (2023).; Example review B (2022)."));
    EXPECT_EQ(market->blocks()->at(1).sourcesLine, QStringLiteral("Sources: Example review B (2022)."));
    EXPECT_EQ(market->rightsLine(), QStringLiteral("Original source summary · Tamsel"));
    EXPECT_EQ(market->scopeLine(), QStringLiteral("Scope: summary"));
    // An event notice offers no link of its own, unlike the poll and discussion pages.
    EXPECT_TRUE(market->linkLabel().isEmpty());
    // The two blocks name three citations, A and B in the first and B again in the second, but the
    // page lists each source once, so the count is 2.
    ASSERT_EQ(market->sources()->count(), 2);
    EXPECT_EQ(market->sources()->at(1).citation, QStringLiteral("Example review B (2022)."));
    EXPECT_EQ(market->sources()->at(1).locatorLine, QStringLiteral("Where to look: Section 3"));
    EXPECT_EQ(market->sources()->at(1).checkedLine, QStringLiteral("Checked 2024-05-02"));
    EXPECT_EQ(market->sources()->at(1).url, QStringLiteral("https://research.example.net/b?id=7"));

    auto interview = opened(QStringLiteral("soil_talk"), 1);
    EXPECT_EQ(interview->blocks()->at(1).label, QStringLiteral("Attributed quotation"));
    EXPECT_EQ(interview->rightsLine(), QStringLiteral("Permission granted · A. Grower"));
    // A permission with a grant date adds it after the scope; the market story above shows the
    // line ending at the scope.
    EXPECT_EQ(interview->scopeLine(), QStringLiteral("Scope: interview, quotation. Granted 2024-05-05"));
    // A block naming no sources has no sources line.
    auto dal = opened(QStringLiteral("dal"), 1);
    EXPECT_EQ(dal->blocks()->at(1).label, QStringLiteral("Recipe instruction"));
    EXPECT_TRUE(dal->blocks()->at(1).sourcesLine.isEmpty());
    auto review = opened(QStringLiteral("green_plate_review"), 1);
    EXPECT_EQ(review->blocks()->at(1).label, QStringLiteral("Author opinion"));
    EXPECT_TRUE(review->blocks()->at(1).sourcesLine.isEmpty());
}

TEST_F(StoryPageTest, PollsAndDiscussionsOpenTheirSource)
{
    world.content.publishLearning(discover_releases::withStories());
    auto poll = opened(QStringLiteral("pick"), 1);
    EXPECT_EQ(poll->linkLabel(), QStringLiteral("Open poll source"));
    EXPECT_EQ(poll->linkUrl(), QStringLiteral("https://example.org/studies/a"));
    poll->openSource(poll->linkUrl());
    // The launch is answered asynchronously, so the test spins for it. Comparing the whole list
    // also requires that nothing else was launched before it.
    ASSERT_TRUE(spinUntil([&] { return world.launched == QStringList{"https://example.org/studies/a"}; }));

    auto chat = opened(QStringLiteral("chat"), 2);
    EXPECT_EQ(chat->linkLabel(), QStringLiteral("Open discussion source"));
    EXPECT_EQ(chat->correctionLine(), QStringLiteral("Correction: Corrected a date."));

    // Makes the launcher answer that it could not open the link. It has to be set before
    // openSource(), and the page must turn that answer into a snack bar.
    world.launcherOpens = false;
    chat->openSource(chat->linkUrl());
    ASSERT_TRUE(spinUntil([&] { return snacks.isShowing(); }));
    EXPECT_EQ(snacks.message(), QStringLiteral("The source could not be opened. Please try again."));
}

TEST_F(StoryPageTest, RevisionsAndReleasesThePageCannotShowOrShowsAsEarlier)
{
    // Two releases are needed here: the older one is kept on the server for the 1.0.0 cases, while
    // the one published next becomes current.
    world.content.keepLearningRelease(discover_releases::older());
    world.content.publishLearning(discover_releases::withStories());
    struct Case {
        const char *id;
        qint64 revision;
        const char *version;
        const char *view;
        bool earlier;
    };
    // "missing" means the release was read but has no such story to show, as with chat revision 3.
    // "failed" means the release itself could not be had, as with 0.9.0. A page counts as earlier
    // either because a newer revision exists or because its release was replaced, and only
    // together with content.
    const Case cases[] = {
        {"chat", 1, "2.0.0", "content", true},   // superseded by revision 2
        {"chat", 2, "2.0.0", "content", false},
        {"chat", 3, "2.0.0", "missing", false},
        {"nowhere", 1, "2.0.0", "missing", false},
        // Still the latest revision in its own release, which is no longer current.
        {"welcome", 1, "1.0.0", "content", true},
        // Gone from the current release.
        {"old_news", 1, "1.0.0", "missing", false},
        {"welcome", 1, "0.9.0", "failed", false},
    };
    for (const Case &c : cases) {
        // Produces for example "chat 1 @2.0.0", since the id alone would not tell the three chat
        // cases apart.
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.revision) + " @" + c.version);
        auto state = opened(QString::fromLatin1(c.id), c.revision, QString::fromLatin1(c.version));
        EXPECT_EQ(state->view(), QString::fromLatin1(c.view));
        EXPECT_EQ(state->earlierPublication(), c.earlier);
    }
}

TEST_F(StoryPageTest, FailuresAndTheOfflineCopy)
{
    // Kept in a named variable because the page receives only the raw pointer; the link must live
    // until that page is gone.
    const auto bare = world.linkWithoutService();
    EXPECT_EQ(opened(QStringLiteral("welcome"), 1, QStringLiteral("2.0.0"), bare.get())->view(),
              QStringLiteral("failed"));
    // A release without editorial collection has no stories.
    world.content.publishLearning(discover_releases::factsOnly());
    // A release lacking the whole collection is a failure, unlike a single absent story, which
    // gives "missing".
    EXPECT_EQ(opened(QStringLiteral("welcome"), 1, QStringLiteral("3.0.0"))->view(), QStringLiteral("failed"));

    world.content.publishLearning(discover_releases::withStories());
    world.restart();
    // This online load has to come first: it leaves the copy that the offline page reads after the
    // restart, when the manifest can't be fetched.
    auto online = opened(QStringLiteral("welcome"), 1);
    ASSERT_EQ(online->view(), QStringLiteral("content"));
    world.restart();
    world.manifestFails();
    auto offline = opened(QStringLiteral("welcome"), 1);
    ASSERT_EQ(offline->view(), QStringLiteral("content"));
    EXPECT_TRUE(offline->offline());
    // Try again after the network comes back.
    world.content.publishLearning(discover_releases::withStories());
    offline->reload();
    // The view is already "content" from the offline copy, so waiting for the view alone could
    // succeed before the reload had done anything. The offline flag has to clear as well.
    ASSERT_TRUE(spinUntil([&] { return offline->view() == QStringLiteral("content") && !offline->offline(); }, 10000));
}
