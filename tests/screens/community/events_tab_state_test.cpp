// The Community tab's board state over the real events service and session
// service, with the loopback game server answering the board and vote RPCs:
// ordering, loads that overtake each other, votes accepted and refused,
// hiding and restoring, the saved city and a change of the session's user.
#include "screens/community/events_tab_state.h"

#include "community_board_world.h"
#include "services/shell/feedback_service.h"
#include "services/shell/tab_controller_service.h"
#include "services/storage/asset_store.h"
#include "support/fixed_day_clock.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

// The server lists A, P1, P2, C, which is deliberately not the order the tab shows. P1 carries
// `your_vote` and results, so it counts as voted, and its vote is option 0: a zero here is a real
// choice, not a missing one. P2 has neither field and is the poll that the vote tests press.
const QString kBoard = QStringLiteral(R"({"events":[
    {"kind":"announcement","event_id":"A","starts_on":"2026-03-03","payload":{"title":"Hello","body":"Welcome"}},
    {"kind":"poll","event_id":"P1","payload":{"question":"Tofu or tempeh?","options":["Tofu","Tempeh"],"your_vote":0,
        "results":{"counts":[1,2],"total":3}}},
    {"kind":"poll","event_id":"P2","payload":{"question":"Oat or soy?","options":["Oat","Soy"]}},
    {"kind":"challenge","event_id":"C","payload":{"title":"Try lentils"}}
]})");

// The base class supplies the server, session, events service and link; this fixture adds what the
// tab state needs beside them. The state is not built in SetUp but in open(), so a test can first
// hide events or change the board's answer and have the very first load see it.
class EventsTabStateTest : public CommunityBoardWorld {
public:
    void SetUp() override
    {
        CommunityBoardWorld::SetUp();
        // This is the default answer. A test that calls answerBoard() or failBoard() before open()
        // replaces it before anything is asked.
        answerBoard(kBoard);
    }
    // The state holds plain pointers to the feedback, tabs, forum and clock members, so it has to
    // go before they do. Resetting it here ends it while the whole fixture still stands.
    void TearDown() override { state.reset(); }

    // The tab opened, its first board shown.
    void open(CommunityLink *community = nullptr)
    {
        state = std::make_unique<EventsTabState>();
        // The dependencies must be set before start(), which begins the first load. Without an
        // argument the fixture's own link is used; the test without a server passes a link of its
        // own, which must outlive the use of the state.
        state->setDeps({.community = community ? community : link.get(),
                        .feedback = &feedback,
                        .tabs = &tabs,
                        .forum = &forum,
                        .clock = &retryClock});
        state->start();
        // Both flags are awaited because a board can be shown while another load is still
        // refreshing it. A test that went on too early would mix that load's request and answer
        // with its own. A failed ASSERT in a helper leaves the helper, not the test that called
        // it.
        ASSERT_TRUE(spinUntil([&] { return !state->loading() && !state->refreshing(); }));
    }
    SnackBarQueue &snacks() { return *state->snackBars(); }
    // The ids come in display order with repeats kept, so one comparison checks the sorting, the
    // hiding and the absence of duplicates together.
    QStringList order() const
    {
        QStringList ids;
        for (const EventCardRow &row : state->rows())
            ids << row.eventId;
        return ids;
    }
    // The pointer leads into the state's row list, so tests look a row up again after a vote or a
    // load instead of keeping it. An unknown or hidden id gives null.
    const EventCardRow *row(const QString &id) const
    {
        for (const EventCardRow &r : state->rows()) {
            if (r.eventId == id)
                return &r;
        }
        return nullptr;
    }

    // The fixed seed makes random choices repeat from run to run.
    FeedbackService feedback{preferences, std::make_shared<SeededRandom>(5), nullptr,
                             std::make_shared<AssetStore>(qEnvironmentVariable("TAMSEL_SOURCE_DIR")), channels};
    TabControllerService tabs;
    // A fixed day keeps what the forum link derives from the date the same on each run.
    ForumLink forum{{.clock = std::make_shared<FixedDayClock>()}};
    // The time a retry's busy sign lasts; apart from the session's.
    std::shared_ptr<FakeClock> retryTime = std::make_shared<FakeClock>();
    // It is built from retryTime, so it must be declared after it, and before the state that gets
    // a pointer to it.
    ClockLink retryClock{retryTime};
    std::unique_ptr<EventsTabState> state;
};

} // namespace

TEST_F(EventsTabStateTest, UnvotedPollsComeFirstAndVotedOnesLast)
{
    open();
    // P2 has no vote and moves to the front, A and C keep the server's order between them, and the
    // voted P1 drops from second place to last.
    EXPECT_EQ(order(), (QStringList{"P2", "A", "C", "P1"}));
    EXPECT_FALSE(state->degraded());
    EXPECT_EQ(state->noticeLine(), QString());
    const EventCardRow *voted = row("P1");
    ASSERT_NE(voted, nullptr);
    EXPECT_EQ(voted->countLine, QStringLiteral("3 people so far"));
    ASSERT_NE(voted->options, nullptr);
    ASSERT_EQ(voted->options->count(), 2);
    // The counts 1 and 2 of 3 give 33.3 and 66.7 percent, rounded to the nearest whole number: 33
    // and 67.
    EXPECT_EQ(voted->options->at(0).percent, 33);
    EXPECT_EQ(voted->options->at(1).percent, 67);
    // Option 0 is marked as the user's choice, and a poll that has its vote takes no further
    // presses.
    EXPECT_TRUE(voted->options->at(0).selected);
    EXPECT_FALSE(voted->options->at(0).tappable);
    EXPECT_FALSE(voted->dismissible);
    EXPECT_EQ(row("C")->label, QStringLiteral("TRY THIS"));
    EXPECT_EQ(row("A")->dateLine, QStringLiteral("Posted 3 March"));
    EXPECT_TRUE(row("A")->dismissible);
}

TEST_F(EventsTabStateTest, HiddenPollsAndPartnersStayWhileHiddenAnnouncementsGo)
{
    // Both ids are hidden before the tab opens, so the first board is already filtered by what was
    // stored. P2 stays in first place in spite of its entry, because hiding does not apply to
    // polls; A, an announcement, is left out.
    events->setDismissed(QStringLiteral("P2"), true);
    events->setDismissed(QStringLiteral("A"), true);
    open();
    EXPECT_EQ(order(), (QStringList{"P2", "C", "P1"}));
    // One event is really hidden while others are visible, which is when the button has both
    // something to bring back and a place to stand.
    EXPECT_TRUE(state->showsRestoreButton());
}

TEST_F(EventsTabStateTest, OnlyTheLatestOfTwoLoadsIsApplied)
{
    open();
    // The first reload fails, but only after the second has answered.
    server.setRpc(QStringLiteral("tamsel_events_current"), [this](const FakeGameServer::RpcCall &) {
        // This handler takes the place of the one that counted, so it must count for itself. On
        // its first call it also installs the next answer: the second load gets the board with M
        // at once, while the reply to the first is held on the server.
        ++boardCalls;
        answerBoard(QStringLiteral(R"({"events":[{"kind":"milestone","event_id":"M","payload":{"title":"1000"}}]})"));
        return RpcReply::held(RpcReply::error(14, QStringLiteral("unavailable")));
    });
    const int before = boardCalls;
    auto first = state->load();
    // The first request must have reached the server before the second load starts. Otherwise the
    // second could be the one that is held, and the test would check the wrong order.
    ASSERT_TRUE(spinUntil([&] { return boardCalls == before + 1; })) << boardCalls;
    waitForTask(state->load());
    // This check comes before the release, so it shows that the newer load does not wait for the
    // older one.
    EXPECT_EQ(order(), QStringList{"M"});
    server.http().releaseHeld();
    waitForTask(std::move(first));
    EXPECT_EQ(order(), QStringList{"M"}) << "the older load's failure is dropped";
    // A dropped load must leave no trace in the flags either: a late failure that set this one
    // would put a notice over a fresh board.
    EXPECT_FALSE(state->degraded());
}

TEST_F(EventsTabStateTest, FailuresShowTheEmptyBoardOrTheNoticeRow)
{
    // The very first load fails, so there is no earlier board to fall back on and the empty board
    // has to explain the failure.
    failBoard();
    open();
    EXPECT_FALSE(state->showsItems());
    EXPECT_TRUE(state->degraded());
    EXPECT_EQ(state->emptyTitle(), QStringLiteral("Not right now"));

    answerBoard(kBoard);
    waitForTask(state->load());
    EXPECT_TRUE(state->showsItems());
    // Now a good board has been shown. The same failure keeps its four rows and is told in the
    // notice line instead of the empty board.
    failBoard();
    waitForTask(state->load());
    EXPECT_EQ(order().size(), 4) << "the last board stays";
    EXPECT_EQ(state->noticeLine(), QStringLiteral("Could not refresh. Showing the last update."));

    // This load succeeds, yet `poll_unavailable` still marks the board as degraded, with a notice
    // that differs from the one for a failed refresh. The challenge's payload is empty, so its row
    // is kept but flagged blank.
    answerBoard(QStringLiteral(R"({"events":[{"kind":"challenge","event_id":"C","payload":{}}],"poll_unavailable":true})"));
    waitForTask(state->load());
    EXPECT_TRUE(state->degraded());
    EXPECT_EQ(state->noticeLine(), QStringLiteral("The poll could not load. Other updates are available."));
    EXPECT_TRUE(row("C")->blank);
}

// "Retry" shows that it tries: the busy sign is on from the press until the
// load has ended and a minimum time has passed, however fast the load fails;
// a load in progress is told as it starts.
TEST_F(EventsTabStateTest, ARetryIsSeenTryingEvenWhenItFailsAtOnce)
{
    failBoard();
    open();
    ASSERT_EQ(state->emptyTitle(), QStringLiteral("Not right now"));
    EXPECT_EQ(state->emptyText(), QStringLiteral("We couldn't load the board. Try again in a moment."));
    EXPECT_TRUE(state->emptyOffersRetry());
    // The first load, and its repeat once the guest session's user is known.
    const int before = boardCalls;

    // The state is noted at each signal because the failing load may start and end between two
    // looks of a polling test. A list of what was seen cannot miss it.
    QList<bool> refreshingSeen;
    QObject::connect(state.get(), &EventsTabState::boardChanged, state.get(),
                     [&] { refreshingSeen << state->refreshing(); });
    // The time is read from the clock that the state itself uses for the busy sign, so the later
    // comparison does not depend on the speed of the machine.
    const qint64 pressedAt = retryTime->monotonicMs();
    state->retry();
    // This is checked before the event loop runs again, so the flag must be set within retry()
    // itself and not when the answer arrives.
    EXPECT_TRUE(state->retrying()) << "busy from the press";
    EXPECT_TRUE(refreshingSeen.contains(true)) << "the load is told as it starts";
    ASSERT_TRUE(spinUntil([&] { return !state->retrying(); }));
    EXPECT_GE(boardCalls, before + 1) << "the retry asked the server again";
    // The server refuses at once, so it is the minimum time that keeps the sign on, not the load.
    EXPECT_GE(retryTime->monotonicMs() - pressedAt, qint64(EventsTabState::kRetryShown.count()));
    EXPECT_TRUE(state->degraded());
    EXPECT_TRUE(state->emptyOffersRetry());
}

// A build that names no game server: the board says it needs one, offers no
// retry that could never work, and nothing is sent.
TEST_F(EventsTabStateTest, WithoutAGameServerTheBoardSaysItNeedsOne)
{
    auto o = options();
    // An empty endpoint is what marks a build without a server. The service, the events service
    // and the link are all made anew from these options, since the fixture's own are bound to the
    // loopback server.
    o.endpoint.clear();
    auto offline = std::make_shared<NakamaService>(deviceIds, o);
    auto offlineEvents = std::make_shared<EventsService>(offline, preferences, 60s);
    CommunityLink offlineLink(offlineEvents, offline, nullptr);
    // The loopback server stands ready with a full board, so the empty tab can only come from the
    // missing endpoint and not from a failed answer.
    answerBoard(kBoard);
    open(&offlineLink);
    EXPECT_FALSE(state->serverConfigured());
    EXPECT_FALSE(state->showsItems());
    EXPECT_EQ(state->emptyIcon(), QStringLiteral("cloud_off"));
    EXPECT_EQ(state->emptyTitle(), QStringLiteral("Not available here"));
    EXPECT_EQ(state->emptyText(), QStringLiteral("The community board needs a connection to the game server, and "
                                                 "this version of Tamsel isn\u2019t connected to one."));
    EXPECT_FALSE(state->emptyOffersRetry());
    // The count runs from the start of the test, so it also covers the load that start() would
    // have begun.
    EXPECT_EQ(boardCalls, 0);
    EXPECT_TRUE(session->serverConfigured()) << "the loopback server of the other tests";
}

TEST_F(EventsTabStateTest, AnAcceptedVoteUpdatesThePollAndExpandsIt)
{
    open();
    // The poll is collapsed first; otherwise its being expanded after the vote would prove
    // nothing.
    state->setCollapsed(QStringLiteral("P2"), true);
    voteReply = [](const FakeGameServer::RpcCall &) {
        return RpcReply::ok(QStringLiteral(
            R"({"poll_id":"P2","question":"Oat or soy?","options":["Oat","Soy"],"your_vote":1,"results":{"counts":[1,7],"total":8}})"));
    };
    // The coroutine runs up to its first wait before it returns here. The three checks below rely
    // on that: the poll is marked as voting and its options are locked before any answer can
    // arrive.
    auto voting = state->voteOn(QStringLiteral("P2"), 1);
    EXPECT_TRUE(state->voting().contains(QStringLiteral("P2")));
    EXPECT_TRUE(row("P2")->voting);
    EXPECT_FALSE(row("P2")->options->at(0).tappable);
    // A second press on the same poll while the vote runs does nothing.
    waitForTask(state->voteOn(QStringLiteral("P2"), 0));
    waitForTask(std::move(voting));
    // One request, carrying option 1, shows that the press on option 0 was dropped and neither
    // queued nor sent later.
    EXPECT_EQ(voteCalls.size(), 1);
    EXPECT_TRUE(voteCalls.first().contains(QStringLiteral("\"option_index\":1")));
    EXPECT_FALSE(state->collapsed().contains(QStringLiteral("P2")));
    // The stored list is checked as well as the state, because a poll expanded only on screen
    // would be collapsed again at the next start.
    EXPECT_FALSE(events->collapsedEventIds().contains(QStringLiteral("P2")));
    // With its vote P2 joins P1 at the end. The two voted polls keep the server's order, so P2
    // comes after P1.
    EXPECT_EQ(order(), (QStringList{"A", "C", "P1", "P2"}));
    // One of eight is 12.5 percent, which is rounded up to 13.
    EXPECT_EQ(row("P2")->options->at(0).percent, 13);
    EXPECT_EQ(row("P2")->countLine, QStringLiteral("8 people so far"));
    EXPECT_FALSE(snacks().isShowing());
}

TEST_F(EventsTabStateTest, AVoteAnswerThatDoesNotConfirmChangesNothing)
{
    // Each answer is a successful reply that fails to confirm a vote for option 0 of P2: the first
    // is about another poll, the second has no vote, and the third reports option 1. A reply
    // counts as accepted only when poll and option both match.
    const QString refusals[] = {
        QStringLiteral(R"({"poll_id":"P9","question":"Q","options":["Oat","Soy"],"your_vote":0,"results":{"counts":[1,0],"total":1}})"),
        QStringLiteral(R"({"poll_id":"P2","question":"Q","options":["Oat","Soy"]})"),
        QStringLiteral(R"({"poll_id":"P2","question":"Q","options":["Oat","Soy"],"your_vote":1,"results":{"counts":[0,1],"total":1}})"),
    };
    open();
    for (const QString &answer : refusals) {
        SCOPED_TRACE(answer.toStdString());
        // The message is the same in each round, so the old one is removed first; the check then
        // sees the message of this round.
        snacks().dismiss();
        voteReply = [answer](const FakeGameServer::RpcCall &) { return RpcReply::ok(answer); };
        waitForTask(state->voteOn(QStringLiteral("P2"), 0));
        EXPECT_EQ(snacks().message(), QStringLiteral("Couldn't confirm your vote. Pull down to refresh."));
        EXPECT_EQ(order().first(), QStringLiteral("P2")) << "the poll is still unvoted";
        // If the mark stayed, the next round's vote would be ignored as a second press and would
        // test nothing.
        EXPECT_TRUE(state->voting().isEmpty());
    }
}

TEST_F(EventsTabStateTest, AVoteThatLandsAfterAReloadStartedStays)
{
    open();
    // The task is created inside the vote's handler but awaited after the vote, so it needs a
    // place that outlives the handler and can start out empty.
    std::optional<QCoro::Task<>> reload;
    voteReply = [&](const FakeGameServer::RpcCall &) {
        // The board changes, and a reload starts while the vote is answered.
        answerBoard(QStringLiteral(R"({"events":[]})"));
        // The order matters: the empty board is installed before the reload asks for it. If the
        // reload's answer were applied, all four events would vanish, which makes a wrong result
        // easy to see.
        reload.emplace(state->load());
        return RpcReply::ok(QStringLiteral(
            R"({"poll_id":"P2","question":"Oat or soy?","options":["Oat","Soy"],"your_vote":0,"results":{"counts":[1,0],"total":1}})"));
    };
    waitForTask(state->voteOn(QStringLiteral("P2"), 0));
    ASSERT_TRUE(reload.has_value());
    waitForTask(std::move(*reload));
    // The reload began before the vote was confirmed, so its board could lack the vote. The
    // confirmed vote wins and P2 stands among the voted polls.
    EXPECT_EQ(order(), (QStringList{"A", "C", "P1", "P2"})) << "the reload's answer is dropped";
}

TEST_F(EventsTabStateTest, HidingIsStoredAndCanBeUndoneOrRestored)
{
    answerBoard(QStringLiteral(R"({"events":[
        {"kind":"announcement","event_id":"A","payload":{"title":"One"}},
        {"kind":"milestone","event_id":"M","payload":{"title":"Two"}}]})"));
    open();
    waitForTask(state->hide(QStringLiteral("A")));
    EXPECT_EQ(order(), QStringList{"M"});
    EXPECT_EQ(snacks().message(), QStringLiteral("Update hidden"));
    EXPECT_EQ(snacks().actionLabel(), QStringLiteral("Undo"));
    EXPECT_TRUE(events->dismissedEventIds().contains(QStringLiteral("A")));

    // The undo takes effect within the call, for both the rows and the stored ids, so nothing is
    // awaited before the checks. A also returns to its old place before M.
    snacks().triggerAction();
    EXPECT_EQ(order(), (QStringList{"A", "M"}));
    EXPECT_FALSE(events->dismissedEventIds().contains(QStringLiteral("A")));

    // Hiding every event gives a different empty board from a failed load: it says that all is
    // read and offers to restore.
    waitForTask(state->hide(QStringLiteral("A")));
    waitForTask(state->hide(QStringLiteral("M")));
    EXPECT_FALSE(state->showsItems());
    EXPECT_EQ(state->emptyTitle(), QStringLiteral("You’re all caught up"));
    EXPECT_TRUE(state->emptyOffersRestore());
    EXPECT_FALSE(state->showsRestoreButton()) << "it needs a visible item";

    // One call brings back both events and empties the stored list, unlike the undo, which
    // concerns the last hidden one.
    waitForTask(state->restoreAll());
    EXPECT_EQ(order(), (QStringList{"A", "M"}));
    EXPECT_TRUE(events->dismissedEventIds().isEmpty());
}

TEST_F(EventsTabStateTest, TheSavedCityDecidesThePromptAndAnEmptyOneClearsIt)
{
    // The prompt needs two things: the server's word that partners are available, and no saved
    // city.
    answerBoard(QStringLiteral(R"({"events":[{"kind":"challenge","event_id":"C","payload":{"title":"T"}}],"partners_available":true})"));
    open();
    EXPECT_TRUE(state->showsCityPrompt());
    // The blanks around the name are removed before it is saved, so the text shown and the stored
    // value are both "Ghent".
    waitForTask(state->storeCity(QStringLiteral("  Ghent ")));
    EXPECT_EQ(state->savedCityText(), QStringLiteral("Ghent"));
    EXPECT_FALSE(state->showsCityPrompt());
    EXPECT_EQ(events->savedCity(), QStringLiteral("Ghent"));

    // The country is written straight to the preferences, since storeCity() takes a city alone. It
    // is there to show that clearing the city removes the country with it.
    preferences->setString(QString::fromLatin1(EventsService::kCountryKey), QStringLiteral("BE"));
    // Blanks alone become an empty name once trimmed, and that clears the entry instead of saving
    // an empty city.
    waitForTask(state->storeCity(QStringLiteral("   ")));
    EXPECT_FALSE(events->savedCity().has_value());
    EXPECT_FALSE(events->savedCountry().has_value());
    EXPECT_TRUE(state->showsCityPrompt());
}

TEST_F(EventsTabStateTest, ASignOutClearsTheBoardAndOnlyTheNextLoadFillsIt)
{
    open();
    ASSERT_EQ(order(), (QStringList{"P2", "A", "C", "P1"}));
    // The user must be known before the sign-out, so that signing out is a change from one known
    // account.
    ASSERT_TRUE(spinUntil([&] { return events->accountIdentity().has_value(); }));
    // A load begun before the sign-out gets the old account's board, held
    // back until the new account's board is shown; later loads get the new one.
    const int first = boardCalls + 1;
    server.setRpc(QStringLiteral("tamsel_events_current"), [this, first](const FakeGameServer::RpcCall &) {
        if (++boardCalls == first)
            return RpcReply::held(RpcReply::ok(
                QStringLiteral(R"({"events":[{"kind":"milestone","event_id":"OLD","payload":{"title":"Old"}}]})")));
        return RpcReply::ok(QStringLiteral(R"({"events":[{"kind":"milestone","event_id":"M","payload":{"title":"New"}}]})"));
    });
    auto older = state->load();
    // Once the reply is held, the old account's answer is already decided on the server. Signing
    // out earlier could let this request fetch the new board instead.
    ASSERT_TRUE(spinUntil([&] { return server.http().heldCount() == 1; }));

    // What the board showed at each change from the sign-out on.
    QList<std::pair<bool, QStringList>> shown;
    // Being declared after the list, this object is destroyed before it and takes the connection
    // with it, so no signal can reach a list that is gone while the state lives on until TearDown.
    QObject watching;
    QObject::connect(state.get(), &EventsTabState::boardChanged, &watching,
                     [&] { shown.append({state->loading(), order()}); });
    waitForTask(service->signOut());
    ASSERT_TRUE(spinUntil([&] { return !state->loading() && order() == QStringList{"M"}; }));
    // Cleared while the new board loads, and nothing of the old one shown again.
    EXPECT_TRUE(shown.contains(std::pair<bool, QStringList>{true, {}}));
    // Each change on the way is checked, not just the last one, so a brief return of the old rows
    // or of OLD would fail here too.
    for (const auto &change : shown)
        EXPECT_TRUE(change.second.isEmpty() || change.second == QStringList{"M"}) << change.second.join(',').toStdString();

    // The late answer arrives when the new board is complete, the moment at which wrongly applying
    // it would replace M with OLD.
    server.http().releaseHeld();
    waitForTask(std::move(older));
    EXPECT_EQ(order(), QStringList{"M"}) << "the old account's board is dropped";
    EXPECT_FALSE(state->loading());
}
