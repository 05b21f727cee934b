// The Community tab offscreen over the composed services and the loopback
// game server's board: the header cards and the board in order, a vote by
// mouse, collapsing and expanding by keyboard, hiding with its undo by a
// screen reader, the city dialog, the empty board; pictured at three widths
// in "current" light and "earth" dark. Any QML warning fails.
#include "screens/community/events_tab_state.h"
#include "services/community/events_service.h"
#include "services/shell/tab_controller_service.h"
#include "support/fake_game_server.h"
#include "support/fixed_day_clock.h"
#include "support/focus_walk.h"
#include "support/screen_host.h"
#include "utils/clock.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kTabFile = QStringLiteral("screens/community/EventsTab.qml");

// The poll is second in the server's list so that its move to the top can be seen. The second
// partner place leaves out the address and the text, so the card is also drawn with those parts
// missing, and a QML warning about them would fail the test.
const QString kBoard = QStringLiteral(R"({"events":[
    {"kind":"announcement","event_id":"A","starts_on":"2026-03-03","payload":{"title":"Soup season","body":"Five warming bowls from the community, tried and tested.",
        "action":{"label":"Open the Daily","route":"/daily"}}},
    {"kind":"poll","event_id":"P","payload":{"question":"Which do you cook with more often?","options":["Tofu","Tempeh","Seitan"]}},
    {"kind":"challenge","event_id":"C","starts_on":"2026-03-02","ends_on":"2026-03-09","payload":{"title":"Try a new bean","body":"Cook one bean you have never tried this week."}},
    {"kind":"local_partners","event_id":"L","payload":{"city_label":"Ghent","places":[
        {"name":"Greenway","kind":"cafe","address":"Main Street 1","fully_plant_based":true,"blurb":"Lentil soup every day."},
        {"name":"Corner Shop","kind":"shop"}]}}
],"partners_available":true})");

// A null item gives a null result, so a lookup that found nothing can be passed straight in and
// checked once. The interface belongs to Qt's accessibility cache and must not be deleted.
QAccessibleInterface *accessibleOf(QQuickItem *item)
{
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

// The server and its clock live in the fixture and each test makes its own host. A host is a local
// of the test, so it is gone before the server it talks to.
class EventsTabTest : public ::testing::Test {
public:
    std::unique_ptr<ScreenHost> makeHost(QSize size)
    {
        // The callback changes the options before the services are composed, which points the
        // session at the loopback server. The shared clock has the app and the server agree on the
        // time, so the server's tokens are judged by the clock they were made with.
        auto host = std::make_unique<ScreenHost>(size, [this](AppServices::RootOptions &options) {
            options.session.endpoint = server.endpoint();
            options.session.serverKey = server.serverKey();
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
            options.clock = clock;
        });
        return host;
    }
    void answerBoard(const QString &json)
    {
        // The text is copied into the handler. Calling this again replaces the answer for later
        // requests, which is how a test turns a failing board into a working one.
        server.setRpc(QStringLiteral("tamsel_events_current"),
                      [json](const FakeGameServer::RpcCall &) { return FakeGameServer::RpcReply::ok(json); });
    }
    EventsTabState *open(ScreenHost &host)
    {
        // These are EXPECT checks because an ASSERT needs a function that returns nothing. A
        // failure is recorded and the search goes on; callers must test the returned pointer for
        // null before using it.
        EXPECT_TRUE(host.loadPages()) << host.warnings().toStdString();
        EXPECT_TRUE(host.openPage(kTabFile, QStringLiteral("eventsTab")));
        auto *state = host.harness.view().contentItem()->findChild<EventsTabState *>(QStringLiteral("eventsTabState"));
        EXPECT_NE(state, nullptr);
        if (state) {
            // The wait covers the refresh as well as the first load, so no request of the opening
            // is still running when a test changes the server's answer.
            EXPECT_TRUE(spinUntil([&] { return !state->loading() && !state->refreshing(); }, 20000));
        }
        return state;
    }

    // A known day for the board's dates; the server mints by the same clock.
    std::shared_ptr<Clock> clock = std::make_shared<FixedDayClock>();
    // It is made from the clock, so the clock has to be declared above it.
    FakeGameServer server{clock};
    QStringList votes;
};

} // namespace

TEST_F(EventsTabTest, TheBoardIsVotedCollapsedAndHiddenByMouseKeyboardAndReader)
{
    answerBoard(kBoard);
    // The reply confirms option 1 whatever was sent, so the test has to press that very option;
    // the payloads are kept to count the requests.
    server.setRpc(QStringLiteral("tamsel_poll_vote"), [this](const FakeGameServer::RpcCall &call) {
        votes << call.payload;
        return FakeGameServer::RpcReply::ok(QStringLiteral(
            R"({"poll_id":"P","question":"Which do you cook with more often?","options":["Tofu","Tempeh","Seitan"],"your_vote":1,"results":{"counts":[3,4,1],"total":8}})"));
    });
    auto host = makeHost(QSize(1280, 900));
    EventsTabState *state = open(*host);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(host->text(QStringLiteral("eventsHeading")), QStringLiteral("Community"));
    ASSERT_NE(host->find(QStringLiteral("communityDailyInvitation")), nullptr);
    ASSERT_NE(host->find(QStringLiteral("communityForumEntry")), nullptr);
    ASSERT_NE(host->find(QStringLiteral("communityCityPrompt")), nullptr) << "no city saved, partners near";

    // The poll first, the others in their order, once the column has placed them.
    const auto yOf = [&](const char *name) {
        // A card that does not exist gives -1. The wait below therefore asks for a position of at
        // least 0 first; otherwise a missing poll would count as standing above the announcement.
        QQuickItem *card = host->find(QString::fromLatin1(name));
        return card ? card->mapToScene(QPointF()).y() : -1;
    };
    EXPECT_TRUE(spinUntil([&] { return yOf("eventCard_P") >= 0 && yOf("eventCard_P") < yOf("eventCard_A"); }))
        << yOf("eventCard_P") << " " << yOf("eventCard_A");
    host->pictures(QStringLiteral("community_board_1280"));

    // A vote by mouse.
    ASSERT_TRUE(host->clicks.click(QStringLiteral("eventPollOption_P_1")));
    // The poll's move to the last place, behind the partners, is the sign that the vote was
    // applied. The texts below are read after it, when the card shows the results.
    ASSERT_TRUE(spinUntil([&] { return !state->rows().isEmpty() && state->rows().last().eventId == "P"; }));
    EXPECT_EQ(votes.size(), 1);
    EXPECT_EQ(host->text(QStringLiteral("eventPollCount_P")), QStringLiteral("8 people so far"));
    // The item is looked up again, since the vote changed the rows and the earlier item may have
    // been replaced.
    QAccessibleInterface *chosen = accessibleOf(host->find(QStringLiteral("eventPollOption_P_1")));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->state().checked);
    // Four of eight votes make 50 percent. The share is part of the spoken name, so a screen
    // reader user learns the result without seeing the bar.
    EXPECT_EQ(chosen->text(QAccessible::Name), QStringLiteral("Tempeh, 50%"));

    // Collapsing by keyboard, then expanding from the summary.
    host->harness.view().requestActivate();
    // Keyboard focus exists only in an active window, so the Tab keys must wait for the activation
    // to happen.
    ASSERT_TRUE(spinUntil([&] { return host->harness.view().isActive(); }));
    QQuickWindow *window = &host->harness.view();
    ASSERT_NE(host->clicks.waitFor(QStringLiteral("eventCollapse_A")), nullptr);
    // The button is reached by tabbing rather than by setting the focus, which also proves that it
    // is in the tab chain.
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("eventCollapse_A"))) << FocusWalk::focusedName(window).toStdString();
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_NE(host->clicks.waitFor(QStringLiteral("eventSummary_A")), nullptr);
    // The summary replaces the card's collapse button. If both were present, the keyboard would
    // meet two controls for one state.
    EXPECT_EQ(host->find(QStringLiteral("eventCollapse_A")), nullptr);
    EXPECT_EQ(host->text(QStringLiteral("eventSummaryTitle_A")), QStringLiteral("Soup season"));
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("eventSummary_A"))) << FocusWalk::focusedName(window).toStdString();
    // Collapsing was done with Space and expanding is done with Return, so both usual keys are
    // tried.
    FocusWalk::key(window, Qt::Key_Return);
    ASSERT_NE(host->clicks.waitFor(QStringLiteral("eventCollapse_A")), nullptr);
    EXPECT_EQ(host->find(QStringLiteral("eventSummary_A")), nullptr);

    // Hiding by a screen reader's press, then its undo.
    QQuickItem *dismiss = host->clicks.waitFor(QStringLiteral("eventDismiss_C"));
    // A missing button ends up as a null interface here, so one check covers both the item and its
    // accessibility.
    QAccessibleInterface *d = accessibleOf(dismiss);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(QAccessible::Name), QStringLiteral("Dismiss"));
    // The action goes through the accessibility interface with no mouse or key event, the way
    // assistive software presses a button.
    d->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(spinUntil([&] { return host->find(QStringLiteral("eventCard_C")) == nullptr; }));
    EXPECT_EQ(host->snack(), QStringLiteral("Update hidden"));
    // The hidden card is not brought back by the message's Undo but by this button, pressed at the
    // end of the test once the pictures are taken.
    ASSERT_NE(host->clicks.waitFor(QStringLiteral("eventsShowHidden")), nullptr);
    EXPECT_EQ(host->find(QStringLiteral("eventDismiss_P")), nullptr) << "polls cannot be hidden";
    EXPECT_EQ(host->find(QStringLiteral("eventDismiss_L")), nullptr) << "nor partner places";
    // The message stays until acted on; it goes before the pictures so it hides nothing.
    state->snackBars()->dismiss();
    // Dismissing changes the queue at once, but the item leaves the scene later, so the pictures
    // wait for it to be gone.
    ASSERT_TRUE(spinUntil([&] { return host->find(QStringLiteral("snackBar")) == nullptr; }));

    for (const int width : {480, 1280, 1920}) {
        host->harness.view().resize(width, 900);
        // The root item follows the window's new size with a delay. A picture taken before that
        // would show the old layout under the new name.
        ASSERT_TRUE(spinUntil([&] { return host->harness.root()->width() == width; }));
        host->pictures(QStringLiteral("community_voted_%1").arg(width));
    }
    ASSERT_TRUE(host->clicks.click(QStringLiteral("eventsShowHidden")));
    ASSERT_NE(host->clicks.waitFor(QStringLiteral("eventCard_C")), nullptr);
    // Checking at the end covers the warnings of the whole run, including the resizes and the
    // restored card.
    EXPECT_EQ(host->warnings(), QString());
}

TEST_F(EventsTabTest, TheCityIsAskedForSavedAndSent)
{
    // Partners are available and no city is saved, so the prompt is there to be clicked.
    answerBoard(QStringLiteral(R"({"events":[{"kind":"challenge","event_id":"C","payload":{"title":"Try a bean"}}],"partners_available":true})"));
    auto host = makeHost(QSize(800, 900));
    EventsTabState *state = open(*host);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(host->clicks.click(QStringLiteral("communityCityPrompt")));
    QQuickItem *field = host->clicks.waitFor(QStringLiteral("eventsCityField"));
    ASSERT_NE(field, nullptr);
    // The keys below are sent to the window, not to the field, so they are lost unless the field
    // already has the focus.
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); })) << "the field takes focus at once";
    host->pictures(QStringLiteral("community_city_dialog_800"));
    QList<QString> sent;
    // The handler is replaced after the first board has loaded, so the first recorded payload is
    // that of the load the saved city brings about. It still reports partners, which means the
    // prompt can vanish only because a city is now known.
    server.setRpc(QStringLiteral("tamsel_events_current"), [&sent](const FakeGameServer::RpcCall &call) {
        sent << call.payload;
        return FakeGameServer::RpcReply::ok(QStringLiteral(R"({"events":[{"kind":"challenge","event_id":"C","payload":{"title":"Try a bean"}}],"partners_available":true})"));
    });
    // The text is all lower case, so any capital added on screen or on saving would show up as a
    // difference.
    const QString typed = QStringLiteral("sint martens latem");
    for (const QChar c : typed)
        QTest::keyClick(&host->harness.view(), c.toLatin1());
    // The field draws what was typed, as it will be saved: no capitals of its
    // own (its content is the text's width and a caret's).
    QFont font = field->property("font").value<QFont>();
    // The copy of the field's font has its capitalization switched off, so the width measured with
    // it is that of the letters exactly as typed.
    font.setCapitalization(QFont::MixedCase);
    const qreal typedWidth = QFontMetricsF(font).horizontalAdvance(typed);
    // This guards the test itself: with capitals the text must be more than 4 pixels wider. Only
    // then does the tolerance of 1.5 pixels below tell the two spellings apart.
    ASSERT_GT(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Sint Martens Latem")) - typedWidth, 4.0);
    ASSERT_TRUE(spinUntil([&] { return field->property("text").toString() == typed; }));
    EXPECT_NEAR(field->property("contentWidth").toReal(), typedWidth, 1.5);
    QTest::keyClick(&host->harness.view(), Qt::Key_Return);
    // Return saves the city and causes a new load; the arrival of that request is awaited, since
    // saving and sending do not finish within the key press.
    ASSERT_TRUE(spinUntil([&] { return !sent.isEmpty(); }));
    EXPECT_TRUE(sent.first().contains(typed)) << sent.first().toStdString();
    // The state keeps the spelling as typed, and the request above carried the same text.
    EXPECT_EQ(state->savedCityText(), typed);
    ASSERT_TRUE(spinUntil([&] { return host->find(QStringLiteral("communityCityPrompt")) == nullptr; }));
    EXPECT_EQ(host->warnings(), QString());
}

TEST_F(EventsTabTest, AFailedFirstLoadShowsTheEmptyBoardWithRetry)
{
    // The server answers each request with an error, so the first load fails quickly and leaves no
    // earlier board to show.
    server.setRpc(QStringLiteral("tamsel_events_current"), [](const FakeGameServer::RpcCall &) {
        return FakeGameServer::RpcReply::error(13, QStringLiteral("down"));
    });
    auto host = makeHost(QSize(480, 900));
    EventsTabState *state = open(*host);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(host->text(QStringLiteral("eventsEmptyTitle")), QStringLiteral("Not right now"));
    ASSERT_NE(host->find(QStringLiteral("eventsEmptyRetry")), nullptr);
    host->pictures(QStringLiteral("community_failed_480"));

    // A retry that fails again is seen trying: the button shows it is busy,
    // then offers itself again.
    const auto busySign = [&] {
        // The sign is searched for inside the retry button alone, so another button's sign would
        // not count. The result is also null when the retry button itself is missing.
        QQuickItem *retry = host->find(QStringLiteral("eventsEmptyRetry"));
        return retry ? findVisibleItem(retry, QStringLiteral("buttonBusy")) : nullptr;
    };
    ASSERT_EQ(busySign(), nullptr);
    ASSERT_TRUE(host->clicks.click(QStringLiteral("eventsEmptyRetry")));
    // The failure comes back almost at once. The sign can be caught here because the state keeps
    // it on for a minimum time.
    ASSERT_TRUE(spinUntil([&] { return busySign() != nullptr; }));
    // A missing sign alone could mean that the button is gone for a moment, so the end of the
    // retry is awaited in the state too.
    ASSERT_TRUE(spinUntil([&] { return busySign() == nullptr && !state->retrying(); }));
    EXPECT_EQ(host->text(QStringLiteral("eventsEmptyTitle")), QStringLiteral("Not right now"));

    // The same button now meets a working server, which shows that an earlier failed retry does
    // not block a later one.
    answerBoard(kBoard);
    ASSERT_TRUE(host->clicks.click(QStringLiteral("eventsEmptyRetry")));
    ASSERT_NE(host->clicks.waitFor(QStringLiteral("eventCard_P")), nullptr);

    // The invitation leads to the Daily tab.
    const auto tabs = host->harness.services().get<TabControllerService>();
    ASSERT_TRUE(host->clicks.click(QStringLiteral("communityOpenDaily")));
    EXPECT_EQ(tabs->current(), TabIndex::daily);
    EXPECT_EQ(host->warnings(), QString());
}

// The default build names no game server: the board says it needs one and
// offers no retry.
TEST_F(EventsTabTest, WithoutAGameServerTheBoardSaysItNeedsOne)
{
    // No options callback is passed, so the session keeps the build's own settings and the
    // fixture's server is not used.
    ScreenHost host(QSize(480, 900));
    EventsTabState *state = open(host);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(host.text(QStringLiteral("eventsEmptyTitle")), QStringLiteral("Not available here"));
    EXPECT_EQ(host.text(QStringLiteral("eventsEmptyText")),
              QStringLiteral("The community board needs a connection to the game server, and this version of Tamsel "
                             "isn\u2019t connected to one."));
    // The failed load above has this button; here it must be absent, because repeating the request
    // cannot help without a server.
    EXPECT_EQ(host.find(QStringLiteral("eventsEmptyRetry")), nullptr);
    host.pictures(QStringLiteral("community_serverless_480"));
    EXPECT_EQ(host.warnings(), QString());
}
