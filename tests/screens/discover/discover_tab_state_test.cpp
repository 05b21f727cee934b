// The Discover tab's published section against the game server's learning
// RPCs: the stories of a release with an editorial collection, searched and
// filtered by type; the fact pages of one without; every failure, the empty
// collections and the release served offline from the device's cache.
#include "screens/discover/discover_tab_state.h"

#include "support/discover_releases.h"
#include "support/learning_world.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

// Reads the list as shown, after search and type filter and in its order, so comparing the result
// checks membership and order together.
QStringList storyIds(DiscoverTabState &state)
{
    QStringList ids;
    for (const StoryCard &card : state.stories()->items())
        ids << card.itemId;
    return ids;
}

// Folds the selection into the label: a selected chip "Events" comes out as "[Events]". One list
// comparison then covers which chips exist, their order and which of them is chosen.
QStringList chipLabels(DiscoverTabState &state)
{
    QStringList labels;
    for (const DiscoverChip &chip : state.chips()->items())
        labels << (chip.selected ? QStringLiteral("[%1]").arg(chip.label) : chip.label);
    return labels;
}

// Null when no shown story has this id, and that includes a story the search or the type filter is
// hiding. The caller doesn't own the result and should be done with it before the next search,
// filter or reload.
const StoryCard *card(DiscoverTabState &state, const QString &id)
{
    for (const StoryCard &c : state.stories()->items()) {
        if (c.itemId == id)
            return &c;
    }
    return nullptr;
}

// googletest builds a new fixture for each test, so the world, its server and its device cache
// start fresh. What a test keeps across world.restart() is what that test itself put there.
class DiscoverTabStateTest : public ::testing::Test {
public:
    // A state that has finished its first load.
    std::unique_ptr<DiscoverTabState> opened(LearningLink *link = nullptr)
    {
        auto state = std::make_unique<DiscoverTabState>();
        // Without an argument the world's link is read at the time of the call, so a state opened
        // after world.restart() gets the current link. The state is handed a raw pointer: a link
        // passed in has to outlive it.
        state->setDeps({.learning = link ? link : world.link.get()});
        state->start();
        // A load that fails ends this wait too, so callers check which view they got. It is an
        // EXPECT because a fatal googletest assertion can't be used in a function that returns a
        // value; after a timeout the state still comes back, in "loading".
        EXPECT_TRUE(spinUntil([&] { return state->view() != QStringLiteral("loading"); }, 10000));
        return state;
    }

    LearningWorld world;
};

} // namespace

TEST_F(DiscoverTabStateTest, StoriesAreListedNewestFirstWithTheirCardLines)
{
    world.content.publishLearning(discover_releases::withStories());
    auto state = opened();
    ASSERT_EQ(state->view(), QStringLiteral("stories"));
    EXPECT_FALSE(state->offline());
    EXPECT_EQ(state->releaseVersion(), QStringLiteral("2.0.0"));
    // The whole release in list order. The filtered lists in the other tests are parts of this
    // sequence in the same order.
    EXPECT_EQ(storyIds(*state), (QStringList{"market", "welcome", "green_plate", "green_plate_review", "dal",
                                             "soil_talk", "pick", "chat", "b12_feature"}));
    EXPECT_TRUE(state->emptyText().isEmpty());

    struct Case {
        const char *id;
        const char *kindLabel;
        const char *rightsLine;
        const char *linkText;
        const char *sourceLine;
    };
    // The link text follows the kind label: "Event notice" gives "Read event notice". The fact
    // feature is the exception, with its own wording instead of "Read sourced fact".
    const Case cases[] = {
        {"market", "Event notice", "Source summary", "Read event notice", "Source: Example study A (2023)."},
        {"green_plate_review", "Firsthand restaurant review", "Original material", "Read firsthand restaurant review",
         "Source: Example study A (2023)."},
        {"soil_talk", "Interview", "Published with permission from A. Grower", "Read interview",
         "Source: Example study A (2023)."},
        {"dal", "Recipe", "Original material", "Read recipe", "Source: Harvest almanac (2021)."},
        // A fact feature names no rights and leads to the fact.
        {"b12_feature", "Sourced fact", "", "Read the fact and its sources", "Source: Example study A (2023)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const StoryCard *shown = card(*state, QString::fromLatin1(c.id));
        // Fatal, because the lines below dereference the card.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->kindLabel, QString::fromUtf8(c.kindLabel));
        EXPECT_EQ(shown->rightsLine, QString::fromUtf8(c.rightsLine));
        EXPECT_EQ(shown->linkText, QString::fromUtf8(c.linkText));
        EXPECT_EQ(shown->sourceLine, QString::fromUtf8(c.sourceLine));
    }
    const StoryCard *market = card(*state, QStringLiteral("market"));
    EXPECT_EQ(market->byline, QStringLiteral("Tamsel editors · May 25, 2024"));
    EXPECT_TRUE(market->correctionLine.isEmpty());
    // An ordinary story is its own target, so its targetId repeats its item id. Compare the fact
    // feature below, where item "b12_feature" leads to fact "b12".
    EXPECT_FALSE(market->opensFact);
    EXPECT_EQ(market->targetId, QStringLiteral("market"));
    // The corrected revision says so; the feature opens its fact's revision.
    EXPECT_EQ(card(*state, QStringLiteral("chat"))->correctionLine, QStringLiteral("Corrected revision 2: Corrected a date."));
    EXPECT_EQ(card(*state, QStringLiteral("chat"))->revision, 2);
    const StoryCard *feature = card(*state, QStringLiteral("b12_feature"));
    EXPECT_TRUE(feature->opensFact);
    EXPECT_EQ(feature->targetId, QStringLiteral("b12"));
    // The target's revision is a separate field from the card's own, since the feature and the
    // fact it opens are revised independently.
    EXPECT_EQ(feature->targetRevision, 1);
}

TEST_F(DiscoverTabStateTest, TypeFilterAndSearchApplyTogether)
{
    world.content.publishLearning(discover_releases::withStories());
    auto state = opened();
    ASSERT_TRUE(state->showsFilter());
    // The type keys used below are not the labels: the key "events" selects the chip labelled
    // "Events", and the empty key selects "All".
    EXPECT_EQ(chipLabels(*state), (QStringList{"[All]", "Facts", "Restaurants", "Recipes", "Interviews", "Events",
                                               "Announcements", "Discussions", "Polls"}));

    state->chooseType(QStringLiteral("events"));
    EXPECT_EQ(state->selectedType(), QStringLiteral("events"));
    EXPECT_EQ(storyIds(*state), QStringList{"market"});
    EXPECT_TRUE(chipLabels(*state).contains(QStringLiteral("[Events]")));
    // Choosing the selected chip again keeps it.
    state->chooseType(QStringLiteral("events"));
    EXPECT_EQ(storyIds(*state), QStringList{"market"});
    // An unknown key changes nothing.
    state->chooseType(QStringLiteral("podcasts"));
    EXPECT_EQ(state->selectedType(), QStringLiteral("events"));

    // The two conditions narrow each other: "restaurants" leaves two items, and adding "review"
    // leaves one of them.
    state->chooseType(QStringLiteral("restaurants"));
    EXPECT_EQ(storyIds(*state), (QStringList{"green_plate", "green_plate_review"}));
    state->setQuery(QStringLiteral("review"));
    EXPECT_EQ(storyIds(*state), QStringList{"green_plate_review"});
    // A dal story exists but it is a recipe, so with the restaurants chip still chosen nothing is
    // left. A filter that accepted either condition would show three items here.
    state->setQuery(QStringLiteral("dal"));
    EXPECT_TRUE(storyIds(*state).isEmpty());
    EXPECT_EQ(state->emptyText(), QString::fromLatin1(DiscoverTabState::kNoMatch));

    // Choosing "All" leaves the query alone: the list goes to the one match for "dal", not back to
    // all nine.
    state->chooseType(QString());
    EXPECT_EQ(state->selectedType(), QString());
    EXPECT_EQ(storyIds(*state), QStringList{"dal"});
    EXPECT_EQ(chipLabels(*state).first(), QStringLiteral("[All]"));
    EXPECT_TRUE(state->emptyText().isEmpty());
}

TEST_F(DiscoverTabStateTest, SearchMatchesTitleSummaryAttributionAndCitations)
{
    world.content.publishLearning(discover_releases::withStories());
    auto state = opened();
    struct Case {
        const char *query;
        QStringList ids;
    };
    // Outer spaces and letter case don't count, and a query of spaces alone is no search at all.
    // "example review b" finds market although its card's source line names a different work, so
    // the search reaches citations that the card doesn't show.
    const Case cases[] = {
        {"  PLANT  ", {"market"}},
        {"harvest almanac", {"dal"}},
        {"Red LENTIL", {"dal"}},
        {"example review b", {"market"}},
        {"   ", {"market", "welcome", "green_plate", "green_plate_review", "dal", "soil_talk", "pick", "chat",
                 "b12_feature"}},
        {"no such words", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        state->setQuery(QString::fromLatin1(c.query));
        // The query is handed back as it was set, spaces and capitals included; the trimming
        // affects the matching alone.
        EXPECT_EQ(state->query(), QString::fromLatin1(c.query));
        EXPECT_EQ(storyIds(*state), c.ids);
        EXPECT_EQ(state->emptyText(), c.ids.isEmpty() ? QString::fromLatin1(DiscoverTabState::kNoMatch) : QString());
    }
    // Searching and filtering never load again.
    EXPECT_EQ(world.content.calls(QStringLiteral("tamsel_learning_bundle")), 1);
}

TEST_F(DiscoverTabStateTest, OneTypeShowsNoFilterAndAStoredChoiceWaitsForItsType)
{
    world.content.publishLearning(discover_releases::withStories());
    auto state = opened();
    state->chooseType(QStringLiteral("events"));

    // The next release holds restaurants only: no chips, every item, the
    // choice kept for when events come back.
    world.content.publishLearning(discover_releases::restaurantsOnly());
    // The same state lives on across the restart, which is what lets its choice survive. It has to
    // be given the world's link again before reload(), or it would go on using the one from
    // before.
    world.restart();
    state->setDeps({.learning = world.link.get()});
    state->reload();
    // This relies on reload() leaving "stories" at once. Otherwise the old list would satisfy the
    // wait and the checks below would read the previous release.
    ASSERT_TRUE(spinUntil([&] { return state->view() == QStringLiteral("stories"); }, 10000));
    EXPECT_FALSE(state->showsFilter());
    EXPECT_TRUE(state->chips()->isEmpty());
    // Reports the filter in effect, not the stored choice. Applying "events" to this release would
    // have hidden both restaurants.
    EXPECT_EQ(state->selectedType(), QString());
    EXPECT_EQ(storyIds(*state), (QStringList{"green_plate", "green_plate_review"}));

    world.content.publishLearning(discover_releases::withStories("2.1.0"));
    world.restart();
    state->setDeps({.learning = world.link.get()});
    state->reload();
    // Waits for the version because the view is "stories" under both releases and can't tell them
    // apart.
    ASSERT_TRUE(spinUntil([&] { return state->releaseVersion() == QStringLiteral("2.1.0"); }, 10000));
    // Nothing has called chooseType since the first release, so this is the stored choice taking
    // effect again: one item shown out of nine.
    EXPECT_EQ(state->selectedType(), QStringLiteral("events"));
    EXPECT_EQ(storyIds(*state), QStringList{"market"});
}

TEST_F(DiscoverTabStateTest, EmptyCollectionsSayWhatIsMissing)
{
    LearningReleaseFixture noStories("5.0.0");
    // The editorial section stays and just its items go. That still makes it a release with
    // stories, so the view is "stories" with an empty text rather than the fact pages.
    noStories.learning["editorial"]["items"] = OrderedJson::array();
    noStories.learning["daily_bindings"] = OrderedJson::array();
    world.content.publishLearning(noStories);
    auto stories = opened();
    ASSERT_EQ(stories->view(), QStringLiteral("stories"));
    EXPECT_EQ(stories->emptyText(), QString::fromLatin1(DiscoverTabState::kNoStories));
    stories->setQuery(QStringLiteral("anything"));
    // With no stories at all the message about the missing stories wins over the one about a
    // search without matches, whatever was typed.
    EXPECT_EQ(stories->emptyText(), QString::fromLatin1(DiscoverTabState::kNoStories));
    EXPECT_FALSE(stories->showsFilter());

    world.content.publishLearning(LearningReleaseFixture::empty("6.0.0"));
    world.restart();
    auto facts = opened();
    ASSERT_EQ(facts->view(), QStringLiteral("facts"));
    EXPECT_TRUE(facts->facts()->isEmpty());
    EXPECT_EQ(facts->emptyText(), QString::fromLatin1(DiscoverTabState::kNoFacts));
}

TEST_F(DiscoverTabStateTest, AReleaseWithoutStoriesListsItsFactPages)
{
    LearningReleaseFixture release = discover_releases::factsOnly();
    // The facts shown are b12, which comes with factsOnly(), and iron at revision 2. The withdrawn
    // fact "gone" is added to prove that it is skipped, so the count below is 2 and not 3.
    release.addFact(LearningReleaseFixture::fact("iron", 2, {102, 103}));
    release.addFact(LearningReleaseFixture::fact("gone", 1, {}, "withdrawn"));
    world.content.publishLearning(release);
    auto state = opened();
    ASSERT_EQ(state->view(), QStringLiteral("facts"));
    EXPECT_EQ(state->releaseVersion(), QStringLiteral("3.0.0"));
    // Fatal, since the checks below index both entries.
    ASSERT_EQ(state->facts()->count(), 2);
    EXPECT_EQ(state->facts()->at(0).factId, QStringLiteral("b12"));
    EXPECT_EQ(state->facts()->at(0).title, QStringLiteral("About b12"));
    EXPECT_EQ(state->facts()->at(0).claim, QStringLiteral("A short claim about b12."));
    // The newest revision of each fact; a withdrawn one is left out.
    EXPECT_EQ(state->facts()->at(1).factId, QStringLiteral("iron"));
    EXPECT_EQ(state->facts()->at(1).revision, 2);
    EXPECT_TRUE(state->stories()->isEmpty());
    EXPECT_FALSE(state->showsFilter());
}

TEST_F(DiscoverTabStateTest, FailuresOfferTryAgainAndACachedReleaseShowsOffline)
{
    // No learning service at all.
    const auto bare = world.linkWithoutService();
    EXPECT_EQ(opened(bare.get())->view(), QStringLiteral("failed"));

    // No network and nothing cached; then the server answers again.
    world.manifestFails();
    auto state = opened();
    EXPECT_EQ(state->view(), QStringLiteral("failed"));
    // Offline means that a cached release is being shown, not merely that the network is down.
    // With nothing cached the tab has failed and isn't offline.
    EXPECT_FALSE(state->offline());
    world.content.publishLearning(discover_releases::withStories());
    state->reload();
    // Checked without spinning the event loop: reload() has switched the view by the time it
    // returns, so the wait below can't be met by an earlier result.
    EXPECT_EQ(state->view(), QStringLiteral("loading"));
    ASSERT_TRUE(spinUntil([&] { return state->view() == QStringLiteral("stories"); }, 10000));

    // After that one online visit, a restart without network shows the cache.
    world.restart();
    // Set after the restart and before the state opens, so the new load has just the stored
    // release to go on.
    world.manifestFails();
    auto offline = opened();
    ASSERT_EQ(offline->view(), QStringLiteral("stories"));
    EXPECT_TRUE(offline->offline());
    // All nine stories come back from the cache, not a shortened list.
    EXPECT_EQ(storyIds(*offline).size(), 9);
}

// "Try again" is seen trying: however fast the load fails, the tab shows
// loading for a while before it says it failed again. The first load waits
// for nothing.
TEST_F(DiscoverTabStateTest, TryAgainShowsItsAttemptHoweverFastItFails)
{
    const auto time = std::make_shared<FakeClock>();
    // With no learning service the load fails at once, so the time that passes below comes from
    // the hold on the attempt and not from a slow request.
    LearningLink failing(LearningLink::Parts{.learning = nullptr, .clock = time});
    auto state = opened(&failing);
    ASSERT_EQ(state->view(), QStringLiteral("failed"));
    const qint64 pressedAt = time->monotonicMs();
    // A newly made FakeClock gives the starting time. Being equal to it means that the first load
    // let no time pass on this clock.
    EXPECT_EQ(pressedAt, FakeClock().monotonicMs()) << "the first load held nothing back";

    QList<std::pair<QString, qint64>> seen;
    // Notes the view and the fake time at each change. Polling could miss a short "loading" and
    // couldn't tell when it began.
    QObject::connect(state.get(), &DiscoverTabState::releaseChanged, state.get(),
                     [&] { seen.append({state->view(), time->monotonicMs()}); });
    state->reload();
    ASSERT_TRUE(spinUntil([&] { return state->view() == QStringLiteral("failed"); }));
    // Exactly two changes: into "loading" and back to "failed". A third would mean that the tab
    // flickered in between.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.first(), std::pair(QStringLiteral("loading"), pressedAt));
    EXPECT_EQ(seen.last().first, QStringLiteral("failed"));
    // Measured on the fake clock from the press. The failure may come later than kAttemptShown but
    // not sooner.
    EXPECT_GE(seen.last().second - pressedAt, qint64(DiscoverTabState::kAttemptShown.count()));
}

TEST_F(DiscoverTabStateTest, ACorruptCacheWithoutNetworkFails)
{
    // Two ways to be unusable: the first text breaks off and doesn't parse, the second is valid
    // JSON but an array where an object is needed.
    const struct {
        const char *name;
        const char *text;
    } cases[] = {{"not JSON", "{\"version\": "}, {"not an object", "[1]"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written under the service's own key before the restart, so the bad text is already
        // stored when the next load looks for a release.
        world.preferences->setString(QString::fromLatin1(PublishedLearningService::kCacheKey), QString::fromLatin1(c.text));
        world.restart();
        world.manifestFails();
        EXPECT_EQ(opened()->view(), QStringLiteral("failed"));
    }
}

TEST_F(DiscoverTabStateTest, TryAgainDuringALoadJoinsIt)
{
    world.content.publishLearning(discover_releases::withStories());
    // Built by hand because opened() would wait for the load to finish. The three calls here run
    // without returning to the event loop, so the first load is still under way when the other two
    // arrive.
    DiscoverTabState state;
    state.setDeps({.learning = world.link.get()});
    state.start();
    state.reload();
    state.start(); // a second start is no new load
    ASSERT_TRUE(spinUntil([&] { return state.view() == QStringLiteral("stories"); }, 10000));
    // One manifest and one bundle request in all, so neither reload() nor the second start() sent
    // its own.
    EXPECT_EQ(world.content.calls(QStringLiteral("tamsel_content_manifest")), 1);
    EXPECT_EQ(world.content.calls(QStringLiteral("tamsel_learning_bundle")), 1);
}

