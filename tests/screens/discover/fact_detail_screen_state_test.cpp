// The fact page against the game server's learning RPCs: the exact revision
// of the release it was opened from, its lines and sources, the release a
// pinned page reloads, every failure, and a source the system refuses.
#include "screens/discover/fact_detail_screen_state.h"

#include "support/discover_releases.h"
#include "support/learning_world.h"
#include "support/test_util.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Holds the server world and the snack bar queue for one test. Pages borrow both by raw pointer,
// so a test must not keep a page beyond the fixture.
class FactDetailStateTest : public ::testing::Test {
public:
    // Without a version the page is not pinned and reads the current release; with one it reads
    // exactly that release. The tests below use both forms.
    std::unique_ptr<FactDetailScreenState> opened(const QString &factId, qint64 revision,
                                                  const QString &version = QString(), LearningLink *link = nullptr)
    {
        auto state = std::make_unique<FactDetailScreenState>();
        state->setDeps({.learning = link ? link : world.link.get()});
        state->setProperty("snackBars", QVariant::fromValue(&snacks));
        state->setFactId(factId);
        state->setRevision(revision);
        state->setReleaseVersion(version);
        // Comes after the setters, because changing the target of a started page sends it back to
        // "loading", as ANewTargetReloads checks.
        state->start();
        // Any final view ends the wait, including "missing" and "failed". A timeout is recorded as
        // a failure but doesn't stop the test.
        EXPECT_TRUE(spinUntil([&] { return state->view() != QStringLiteral("loading"); }, 10000));
        return state;
    }

    LearningWorld world;
    SnackBarQueue snacks;
};

} // namespace

TEST_F(FactDetailStateTest, TheRevisionWithItsLinesAndSources)
{
    LearningReleaseFixture release = discover_releases::withStories();
    // Cites a source the fact already has, at another place and with another check date. It is
    // added before publishing so that the served release contains it.
    release.factEntry("b12")["evidence"].push_back(
        {{"source_id", "src_a"}, {"checked_on", "2024-04-02"}, {"locator", "Figure 1"}});
    world.content.publishLearning(release);
    auto state = opened(QStringLiteral("b12"), 1, QStringLiteral("2.0.0"));
    ASSERT_EQ(state->view(), QStringLiteral("content"));
    EXPECT_FALSE(state->offline());
    EXPECT_EQ(state->revisionLine(), QStringLiteral("Revision 1"));
    EXPECT_FALSE(state->earlierRevision());
    EXPECT_EQ(state->title(), QStringLiteral("About b12"));
    EXPECT_EQ(state->claim(), QStringLiteral("A short claim about b12."));
    EXPECT_EQ(state->explanation(), QStringLiteral("Why the claim about b12 holds."));
    EXPECT_EQ(state->scopeLine(), QStringLiteral("Scope: Adults eating a varied vegan diet."));
    EXPECT_EQ(state->reviewLine(), QStringLiteral("Reviewed 2024-05-01 by Dr. R. Viewer"));
    // b12 has a question attached; kale, which has none, is the opposite case further down.
    EXPECT_TRUE(state->canPractise());
    EXPECT_EQ(state->catalogVersion(), QStringLiteral("2.0.0"));
    // One source cited at two places: two rows with keys of their own.
    ASSERT_EQ(state->sources()->count(), 2);
    const SourceRow &first = state->sources()->at(0);
    // The key joins the source id and the locator, here "src_a" and "Table 2". The id alone would
    // give both rows the same key.
    EXPECT_EQ(first.key, QStringLiteral("fact-source-src_a-Table 2"));
    EXPECT_EQ(first.citation, QStringLiteral("Example study A (2023)."));
    EXPECT_EQ(first.locatorLine, QStringLiteral("Where to look: Table 2"));
    // The date comes from this citation's own evidence entry; the entry added above for the same
    // source carries 2024-04-02.
    EXPECT_EQ(first.checkedLine, QStringLiteral("Source checked 2024-04-01"));
    EXPECT_EQ(first.url, QStringLiteral("https://example.org/studies/a"));
    EXPECT_EQ(state->sources()->at(1).key, QStringLiteral("fact-source-src_a-Figure 1"));
}

TEST_F(FactDetailStateTest, RevisionsAndFactsThePageCannotShow)
{
    LearningReleaseFixture release = discover_releases::withStories();
    // The third argument lists the question ids, none here. Revision 1 is an ordinary one and
    // revision 2 is withdrawn, which must hide the fact at both revisions.
    release.addFact(LearningReleaseFixture::fact("retired", 1, {}));
    release.addFact(LearningReleaseFixture::fact("retired", 2, {}, "withdrawn"));
    world.content.publishLearning(release);
    struct Case {
        const char *factId;
        qint64 revision;
        const char *view;
        bool earlier;
    };
    // Compare iron 1 with retired 1. Both have been followed by a revision 2, but iron's is
    // current, so its first revision is still shown and marked earlier, while retired's is
    // withdrawn, so its first revision is "missing".
    const Case cases[] = {
        {"iron", 1, "content", true},
        {"iron", 2, "content", false},
        {"iron", 3, "missing", false},
        {"retired", 1, "missing", false},
        {"retired", 2, "missing", false},
        {"nowhere", 1, "missing", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.factId) + " " + std::to_string(c.revision));
        // No version is passed, so each case is looked up in the current release.
        auto state = opened(QString::fromLatin1(c.factId), c.revision);
        EXPECT_EQ(state->view(), QString::fromLatin1(c.view));
        EXPECT_EQ(state->earlierRevision(), c.earlier);
    }
    // A fact without questions offers no practice.
    auto kale = opened(QStringLiteral("kale"), 1);
    ASSERT_EQ(kale->view(), QStringLiteral("content"));
    EXPECT_FALSE(kale->canPractise());
}

TEST_F(FactDetailStateTest, APinnedPageReadsItsOwnReleaseReducedToWhatIsCurrent)
{
    LearningReleaseFixture old = discover_releases::older();
    // Exists only in the kept release. The current one doesn't have it, so even a page pinned to
    // 1.0.0 must report it as missing.
    old.addFact(LearningReleaseFixture::fact("dropped", 1, {}));
    world.content.keepLearningRelease(old);
    world.content.publishLearning(discover_releases::withStories());
    auto pinned = opened(QStringLiteral("b12"), 1, QStringLiteral("1.0.0"));
    ASSERT_EQ(pinned->view(), QStringLiteral("content"));
    // Shows that the page really read its own release: the current one would give 2.0.0.
    EXPECT_EQ(pinned->catalogVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(opened(QStringLiteral("dropped"), 1, QStringLiteral("1.0.0"))->view(), QStringLiteral("missing"));
    // A version the server no longer keeps.
    EXPECT_EQ(opened(QStringLiteral("b12"), 1, QStringLiteral("0.9.0"))->view(), QStringLiteral("failed"));
}

TEST_F(FactDetailStateTest, FailuresAndTryAgain)
{
    // The variable owns the link for the rest of the test, while the page only borrows it.
    const auto bare = world.linkWithoutService();
    EXPECT_EQ(opened(QStringLiteral("b12"), 1, {}, bare.get())->view(), QStringLiteral("failed"));

    // Nothing has been loaded in this test yet, so there is no cached copy to fall back on and the
    // page fails. The same call near the end of the test gives offline content, because a release
    // was read in between.
    world.manifestFails();
    auto state = opened(QStringLiteral("b12"), 1);
    EXPECT_EQ(state->view(), QStringLiteral("failed"));
    // Publishing also makes the manifest available again, which lets the same page recover through
    // reload().
    world.content.publishLearning(discover_releases::factsOnly());
    state->reload();
    ASSERT_TRUE(spinUntil([&] { return state->view() == QStringLiteral("content"); }, 10000));

    // Offline from the cache, the page says so.
    world.restart();
    world.manifestFails();
    // A new page on the restarted world, so its content can only come from what the earlier load
    // left in the cache.
    auto offline = opened(QStringLiteral("b12"), 1);
    ASSERT_EQ(offline->view(), QStringLiteral("content"));
    EXPECT_TRUE(offline->offline());
}

TEST_F(FactDetailStateTest, ANewTargetReloads)
{
    world.content.publishLearning(discover_releases::withStories());
    auto state = opened(QStringLiteral("b12"), 1);
    // Only the fact id changes. The page keeps revision 1, and since iron is at revision 2 the new
    // content is marked as earlier.
    state->setFactId(QStringLiteral("iron"));
    // Checked without running the event loop: the setter itself must leave the old content.
    // Otherwise the wait below would end at once on the b12 page.
    EXPECT_EQ(state->view(), QStringLiteral("loading"));
    ASSERT_TRUE(spinUntil([&] { return state->view() != QStringLiteral("loading"); }, 10000));
    EXPECT_EQ(state->title(), QStringLiteral("About iron"));
    EXPECT_TRUE(state->earlierRevision());
}

TEST_F(FactDetailStateTest, ASourceTheSystemRefusesShowsTheSnackBar)
{
    world.content.publishLearning(discover_releases::withStories());
    auto state = opened(QStringLiteral("b12"), 1);
    state->openSource(QStringLiteral("https://example.org/studies/a"));
    ASSERT_TRUE(spinUntil([&] { return world.launched.size() == 1; }));
    EXPECT_FALSE(snacks.isShowing());

    // From here the launcher reports failure, so the same link that opened quietly above must now
    // raise the message.
    world.launcherOpens = false;
    state->openSource(QStringLiteral("https://example.org/studies/a"));
    ASSERT_TRUE(spinUntil([&] { return snacks.isShowing(); }));
    EXPECT_EQ(snacks.message(), QStringLiteral("The source could not be opened. Please try again."));

    // A page closed before the answer shows nothing.
    snacks.dismiss();
    // Set by the handler just before it answers. The handler holds it by reference, so the test
    // waits for it before leaving this scope.
    bool answered = false;
    // Replaces the launcher with one that answers later. The zero timer needs a turn of the event
    // loop, so the answer can't arrive before the page is destroyed below. The closure stays
    // registered while its coroutine is suspended, which keeps the captured reference valid.
    world.channels->setHandler(QString::fromLatin1(Channels::urlLauncher),
                               [&answered](QString, QVariant) -> QCoro::Task<QVariant> {
                                   QTimer later;
                                   later.setSingleShot(true);
                                   later.start(0);
                                   co_await later;
                                   answered = true;
                                   // A refusal is the answer that would show a snack bar on an
                                   // open page, so silence here is due to the page being gone.
                                   co_return false;
                               });
    state->openSource(QStringLiteral("https://example.org/studies/a"));
    // Destroys the page while its launch is still waiting for the answer.
    state.reset();
    ASSERT_TRUE(spinUntil([&] { return answered; }));
    // The flag is set before the coroutine returns, so one more pass lets whatever waits on the
    // answer resume before the snack bar is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(snacks.isShowing());
}
