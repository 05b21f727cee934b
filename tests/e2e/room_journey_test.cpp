// Live rooms in the real app, with the play tab offered in the bar, over the
// loopback game server and its realtime socket: one app hosts by mouse, a
// second app joins and plays by keyboard alone, and they play a room to its
// end, the guest's connection dropping for a moment in the lobby and mid-
// question; then two apps play a room of eight with six more players, one
// app's connection dropping for good on the way.
#include "support/app_harness.h"
#include "utils/random_source.h"

#include "composition/app_services.h"
#include "screens/room/room_quiz_screen_state.h"
#include "services/backend/nakama_service.h"
#include "services/content/question_service.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "services/shell/tab_controller_service.h"
#include "services/storage/asset_store.h"
#include "support/fake_game_server.h"
#include "support/fake_realtime_server.h"
#include "support/fake_room_rpcs.h"
#include "support/focus_walk.h"
#include "support/quick_items.h"
#include "support/room_player.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using FocusWalk::focusedName;
using FocusWalk::key;
using FocusWalk::tabTo;
using Phase = RoomQuizScreenState::Phase;

namespace {

// Types each character as its own key press.
void typeText(QWindow *window, const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The keyboard lands on that control (a view takes it once it shows).
bool focusLandsOn(QQuickWindow *window, const QString &name)
{
    return spinUntil([&] { return focusedName(window) == name; });
}

class RoomJourney : public ::testing::Test {
public:
    // An app on the loopback server with the play tab in its bar.
    std::unique_ptr<AppHarness> app(QSize size)
    {
        auto harness = std::make_unique<AppHarness>(std::shared_ptr<QTemporaryDir>{}, size);
        harness->configure([this](AppServices::RootOptions &options) {
            options.session.endpoint = server.endpoint();
            options.session.serverKey = server.serverKey();
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
            options.clock = clock;
            options.visibleTabs = TabIndex::tabsWithPlay();
        });
        return harness;
    }

    static RoomQuizScreenState *stateOf(AppHarness &app)
    {
        return app.view().contentItem()->findChild<RoomQuizScreenState *>(QStringLiteral("roomState"));
    }
    // The view of this key shows, alone and still.
    static bool showsView(AppHarness &app, const QString &key)
    {
        return spinUntil([&] {
            QQuickItem *views = app.find(QStringLiteral("roomViews"));
            QQuickItem *current = views ? views->property("currentItem").value<QQuickItem *>() : nullptr;
            return current && current->objectName() == key && !views->property("busy").toBool() &&
                   app.find(key) != nullptr;
        });
    }
    // The current question's correct option, or the one after it.
    static int optionFor(AppHarness &app, bool right)
    {
        const QuestionPtr q = stateOf(app)->coordinator()->currentQuestion();
        return right ? int(q->correctIndex) : int(q->correctIndex + 1) % int(q->options.size());
    }
    // Pictured in "current" light and "earth" dark, back to light; read in
    // every theme.
    static void pictures(AppHarness &app, const QString &name)
    {
        EXPECT_TRUE(app.screenshot(name + QStringLiteral("_current_light")));
        app.setTheme(QStringLiteral("earth"), true);
        EXPECT_TRUE(app.screenshot(name + QStringLiteral("_earth_dark")));
        app.setTheme(QStringLiteral("current"), false);
        app.readableInEveryTheme(name);
    }
    // The app's connection to the realtime socket closes, as a lost network
    // would; for good, its rejoins are refused too.
    void drop(AppHarness &app, bool forGood)
    {
        if (forGood)
            realtime.refuseNextUpgrades(2);
        realtime.dropSocketsOf(app.services()->get<NakamaService>()->currentSession()->userId);
    }
    static void activate(AppHarness &app)
    {
        app.view().requestActivate();
        ASSERT_TRUE(spinUntil([&] { return app.view().isActive(); }));
    }
    // From the welcome to the live room page's entry, by mouse.
    static void openRoomByMouse(AppHarness &app)
    {
        ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
        ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
        ASSERT_TRUE(app.click(QStringLiteral("tab_play_modes")));
        ASSERT_NE(app.waitFor(QStringLiteral("playTab")), nullptr);
        ASSERT_TRUE(app.click(QStringLiteral("play_live_room")));
        ASSERT_NE(app.waitFor(QStringLiteral("roomQuizScreen")), nullptr);
        ASSERT_TRUE(showsView(app, QStringLiteral("room-entry")));
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeGameServer server{clock};
    FakeRealtimeServer realtime{server};
    FakeRoomRpcs rooms{server, clock};
};

TEST_F(RoomJourney, AHostByMouseAndAGuestByKeyboardPlayARoomToItsEnd)
{
    auto host = app(QSize(1280, 800));
    openRoomByMouse(*host);
    pictures(*host, QStringLiteral("room_entry_1280"));

    // Hosting: the lobby with the code to share, and no start while alone.
    ASSERT_TRUE(host->click(QStringLiteral("room_create")));
    ASSERT_TRUE(showsView(*host, QStringLiteral("room-lobby")));
    const QString code = textOf(host->find(QStringLiteral("room_code_text")));
    ASSERT_EQ(code.size(), 6);
    EXPECT_EQ(textOf(host->find(QStringLiteral("room_lobby_heading"))), QStringLiteral("Room ready"));
    EXPECT_EQ(textOf(host->find(QStringLiteral("room_member_line"))), QStringLiteral("1 of 4 in room"));
    EXPECT_EQ(textOf(host->find(QStringLiteral("room_status_line"))), QStringLiteral("Waiting for a friend to join…"));
    EXPECT_FALSE(host->find(QStringLiteral("room_start"))->isEnabled());
    ASSERT_TRUE(host->click(QStringLiteral("room_code_panel")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
    ASSERT_NE(host->waitFor(QStringLiteral("snackBar")), nullptr);
    pictures(*host, QStringLiteral("room_lobby_host_alone_1280"));

    // The guest, by keyboard alone on a narrow window.
    auto guest = app(QSize(480, 860));
    ASSERT_TRUE(guest->start()) << guest->warnings().join('\n').toStdString();
    activate(*guest);
    QQuickWindow *window = &guest->view();
    ASSERT_NE(guest->waitFor(QStringLiteral("welcome_skip")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("welcome_skip")));
    key(window, Qt::Key_Return);
    ASSERT_NE(guest->waitFor(QStringLiteral("tab_play_modes")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("tab_play_modes")));
    key(window, Qt::Key_Return);
    ASSERT_NE(guest->waitFor(QStringLiteral("playTab")), nullptr);
    pictures(*guest, QStringLiteral("play_tab_480"));
    // "Nearby Room" takes no press: Tab passes it by.
    ASSERT_TRUE(tabTo(window, QStringLiteral("play_live_room")));
    key(window, Qt::Key_Tab);
    EXPECT_NE(focusedName(window), QStringLiteral("play_nearby_room"));
    ASSERT_TRUE(tabTo(window, QStringLiteral("play_live_room")));
    key(window, Qt::Key_Space);
    ASSERT_NE(guest->waitFor(QStringLiteral("roomQuizScreen")), nullptr);
    ASSERT_TRUE(showsView(*guest, QStringLiteral("room-entry")));

    // A short code: the transport's text, then back to the entry with it kept.
    ASSERT_TRUE(tabTo(window, QStringLiteral("room_code_field")));
    typeText(window, QStringLiteral("a-b"));
    EXPECT_EQ(textOf(guest->find(QStringLiteral("room_code_field"))), QStringLiteral("ab"));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(showsView(*guest, QStringLiteral("room-unavailable")));
    EXPECT_EQ(textOf(guest->find(QStringLiteral("room_unavailable_text"))),
              QStringLiteral("Enter a valid 6-character room code."));
    pictures(*guest, QStringLiteral("room_unavailable_480"));
    EXPECT_TRUE(focusLandsOn(window, QStringLiteral("room_back_to_entry"))) << focusedName(window).toStdString();
    key(window, Qt::Key_Space);
    ASSERT_TRUE(showsView(*guest, QStringLiteral("room-entry")));
    EXPECT_EQ(textOf(guest->find(QStringLiteral("room_code_field"))), QStringLiteral("ab"));

    // The real code in lower case, with characters the field drops.
    ASSERT_TRUE(tabTo(window, QStringLiteral("room_code_field")));
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeText(window, code.left(3).toLower() + QStringLiteral(" I0o1-") + code.mid(3).toLower() + QStringLiteral("Z"));
    EXPECT_EQ(textOf(guest->find(QStringLiteral("room_code_field"))), code.toLower());
    key(window, Qt::Key_Return);
    ASSERT_TRUE(showsView(*guest, QStringLiteral("room-lobby")));
    EXPECT_EQ(textOf(guest->find(QStringLiteral("room_lobby_heading"))), QStringLiteral("You’re in"));
    EXPECT_EQ(textOf(guest->find(QStringLiteral("room_status_line"))), QStringLiteral("Waiting for the host to start…"));
    EXPECT_EQ(guest->find(QStringLiteral("room_code_panel")), nullptr);
    EXPECT_EQ(guest->find(QStringLiteral("room_start")), nullptr);
    EXPECT_TRUE(focusLandsOn(window, QStringLiteral("room_leave"))) << focusedName(window).toStdString();
    pictures(*guest, QStringLiteral("room_lobby_guest_480"));

    // The host starts once the guest is in. The guest's connection drops for
    // a moment: the host's count dips and comes back, the guest's lobby stays.
    ASSERT_TRUE(spinUntil([&] { return textOf(host->find(QStringLiteral("room_member_line"))) == "2 of 4 in room"; }));
    QStringList hostCounts;
    const QMetaObject::Connection counting = QObject::connect(
        stateOf(*host), &RoomQuizScreenState::lobbyChanged, [&] { hostCounts << stateOf(*host)->memberLine(); });
    drop(*guest, false);
    ASSERT_TRUE(spinUntil([&] { return hostCounts == QStringList{"1 of 4 in room", "2 of 4 in room"}; }))
        << hostCounts.join(", ").toStdString();
    EXPECT_TRUE(showsView(*guest, QStringLiteral("room-lobby")));
    EXPECT_TRUE(focusLandsOn(window, QStringLiteral("room_leave"))) << focusedName(window).toStdString();
    EXPECT_EQ(textOf(host->find(QStringLiteral("room_status_line"))),
              QStringLiteral("Everyone ready? Start when you are."));
    pictures(*host, QStringLiteral("room_lobby_host_ready_1280"));
    ASSERT_TRUE(host->click(QStringLiteral("room_start")));

    // Five questions: the guest answers by keys first, then the host by mouse and advances.
    const bool guestRight[5] = {true, false, true, true, false};
    const bool hostRight[5] = {true, true, false, true, true};
    for (int q = 0; q < 5; ++q) {
        const QString view = QStringLiteral("room-question-%1").arg(q);
        ASSERT_TRUE(showsView(*guest, view)) << q;
        ASSERT_TRUE(showsView(*host, view)) << q;
        EXPECT_EQ(textOf(guest->find(QStringLiteral("room_question_number"))), QStringLiteral("%1/5").arg(q + 1));
        EXPECT_EQ(textOf(guest->find(QStringLiteral("room_question_text"))),
                  textOf(host->find(QStringLiteral("room_question_text"))));
        if (q == 0)
            pictures(*host, QStringLiteral("room_question_1280"));

        activate(*guest);
        const QString choice = QStringLiteral("room_answer_%1").arg(optionFor(*guest, guestRight[q]));
        ASSERT_TRUE(tabTo(window, choice)) << focusedName(window).toStdString();
        key(window, Qt::Key_Space);
        ASSERT_NE(guest->waitFor(QStringLiteral("room_verdict")), nullptr);
        EXPECT_EQ(textOf(guest->find(QStringLiteral("room_verdict"))),
                  guestRight[q] ? QStringLiteral("Correct!") : QStringLiteral("Good try."));
        EXPECT_EQ(textOf(guest->find(QStringLiteral("room_waiting"))),
                  QStringLiteral("Waiting for the host · 0 other answers seen"));

        if (q == 2) {
            // Mid-question the guest's connection drops and comes back: both
            // stay on the question, the guest's answer kept, no notice left.
            hostCounts.clear();
            drop(*guest, false);
            ASSERT_TRUE(spinUntil([&] { return hostCounts == QStringList{"1 of 4 in room", "2 of 4 in room"}; }))
                << hostCounts.join(", ").toStdString();
            QObject::disconnect(counting);
            EXPECT_TRUE(showsView(*guest, view));
            EXPECT_TRUE(showsView(*host, view));
            EXPECT_EQ(textOf(guest->find(QStringLiteral("room_verdict"))),
                      guestRight[q] ? QStringLiteral("Correct!") : QStringLiteral("Good try."));
        }
        ASSERT_TRUE(host->click(QStringLiteral("room_answer_%1").arg(optionFor(*host, hostRight[q]))));
        ASSERT_NE(host->waitFor(QStringLiteral("room_next")), nullptr);
        EXPECT_EQ(textOf(host->find(QStringLiteral("room_next"))),
                  q == 4 ? QStringLiteral("Finish room") : QStringLiteral("Next question"));
        ASSERT_TRUE(spinUntil([&] {
            return textOf(guest->find(QStringLiteral("room_waiting"))) ==
                   QStringLiteral("Waiting for the host · 1 other answer seen");
        }));
        if (q == 2) {
            EXPECT_EQ(stateOf(*guest)->notice(), QString()) << "the catch-up after the drop cleared it";
        }
        if (q == 1) {
            pictures(*guest, QStringLiteral("room_question_answered_guest_480"));
            pictures(*host, QStringLiteral("room_question_answered_host_1280"));
        }
        ASSERT_TRUE(host->click(QStringLiteral("room_next")));
    }

    ASSERT_TRUE(showsView(*host, QStringLiteral("room-finished")));
    ASSERT_TRUE(showsView(*guest, QStringLiteral("room-finished")));
    EXPECT_EQ(textOf(host->find(QStringLiteral("room_score_line"))),
              QStringLiteral("You got 4 of 5. Practice scores stay local."));
    EXPECT_EQ(textOf(guest->find(QStringLiteral("room_score_line"))),
              QStringLiteral("You got 3 of 5. Practice scores stay local."));
    pictures(*host, QStringLiteral("room_finished_1280"));
    pictures(*guest, QStringLiteral("room_finished_480"));

    // "Done" by keys leaves the room for the entry; the back button by Escape
    // returns to the play page.
    activate(*guest);
    EXPECT_TRUE(focusLandsOn(window, QStringLiteral("room_done"))) << focusedName(window).toStdString();
    key(window, Qt::Key_Return);
    ASSERT_TRUE(showsView(*guest, QStringLiteral("room-entry")));
    key(window, Qt::Key_Escape);
    ASSERT_TRUE(guest->waitUntilGone(QStringLiteral("roomQuizScreen")));
    ASSERT_NE(guest->waitFor(QStringLiteral("playTab")), nullptr);

    ASSERT_TRUE(host->click(QStringLiteral("room_done")));
    ASSERT_TRUE(showsView(*host, QStringLiteral("room-entry")));
    ASSERT_TRUE(spinUntil([&] { return rooms.closed().size() == 1; }));
    EXPECT_TRUE(host->warnings().isEmpty()) << host->warnings().join('\n').toStdString();
    EXPECT_TRUE(guest->warnings().isEmpty()) << guest->warnings().join('\n').toStdString();
}

TEST_F(RoomJourney, TwoAppsAndSixMorePlayARoomOfEight)
{
    // The host and five guests play through the coordinator, over the
    // shipped questions as the apps do.
    const auto bank = std::make_shared<QuestionService>(
        std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder()), PreferencesStore::inMemory(), clock,
        RandomSource::secure());
    std::vector<std::unique_ptr<RoomPlayer>> players;
    std::vector<std::unique_ptr<RoomQuizCoordinator>> others;
    const auto seat = [&](int roomSize) -> RoomQuizCoordinator & {
        players.push_back(std::make_unique<RoomPlayer>(server, clock, quint32(players.size() + 11)));
        others.push_back(std::make_unique<RoomQuizCoordinator>(bank, players.back()->transport, roomSize));
        return *others.back();
    };
    RoomQuizCoordinator &hostRoom = seat(8);
    waitForTask(hostRoom.host());
    ASSERT_EQ(hostRoom.phase(), RoomQuizPhase::lobby) << hostRoom.message().value_or(QString()).toStdString();
    const QString code = hostRoom.descriptor()->roomCode;

    // Each app made just before it starts, in a home of its own.
    auto wide = app(QSize(1920, 1080));
    openRoomByMouse(*wide);
    auto narrow = app(QSize(480, 860));
    openRoomByMouse(*narrow);
    for (AppHarness *a : {wide.get(), narrow.get()}) {
        activate(*a);
        ASSERT_TRUE(a->click(QStringLiteral("room_code_field")));
        typeText(&a->view(), code);
        ASSERT_TRUE(a->click(QStringLiteral("room_join")));
        ASSERT_TRUE(showsView(*a, QStringLiteral("room-lobby"))) << stateOf(*a)->unavailableText().toStdString();
    }
    for (int i = 0; i < 5; ++i) {
        RoomQuizCoordinator &c = seat(8);
        waitForTask(c.join(code));
        ASSERT_EQ(c.phase(), RoomQuizPhase::lobby);
    }
    ASSERT_TRUE(spinUntil([&] { return hostRoom.memberCount() == 8; }));
    ASSERT_TRUE(spinUntil([&] { return textOf(wide->find(QStringLiteral("room_member_line"))) == "8 of 8 in room"; }));
    pictures(*wide, QStringLiteral("room_lobby_guest_eight_1920"));

    waitForTask(hostRoom.start());
    // The narrow app's connection drops for good on the fourth question,
    // before it answers; the others play on.
    const int dropAt = 3;
    for (int q = 0; q < 5; ++q) {
        const QString view = QStringLiteral("room-question-%1").arg(q);
        const bool narrowIn = q < dropAt;
        if (q == dropAt) {
            ASSERT_TRUE(showsView(*narrow, view));
            drop(*narrow, true);
            ASSERT_TRUE(spinUntil([&] { return hostRoom.memberCount() == 7; }));
            ASSERT_TRUE(showsView(*narrow, QStringLiteral("room-unavailable")));
            EXPECT_EQ(textOf(narrow->find(QStringLiteral("room_unavailable_text"))),
                      QStringLiteral("The room could not be rejoined."));
            pictures(*narrow, QStringLiteral("room_dropped_480"));
        }
        for (AppHarness *a : {wide.get(), narrow.get()}) {
            if (a == narrow.get() && !narrowIn)
                continue;
            ASSERT_TRUE(showsView(*a, view)) << q;
            ASSERT_TRUE(a->click(QStringLiteral("room_answer_%1").arg(optionFor(*a, a == wide.get()))));
            ASSERT_NE(a->waitFor(QStringLiteral("room_verdict")), nullptr);
        }
        for (size_t i = 0; i < others.size(); ++i) {
            RoomQuizCoordinator &c = *others[i];
            ASSERT_TRUE(spinUntil([&] { return c.phase() == RoomQuizPhase::question && c.questionIndex() == q; }));
            waitForTask(c.answer(int(c.currentQuestion()->correctIndex)));
        }
        const int othersAnswering = narrowIn ? 7 : 6;
        ASSERT_TRUE(spinUntil([&] { return hostRoom.answersSeen() == othersAnswering; }));
        AppHarness &watching = narrowIn ? *narrow : *wide;
        ASSERT_TRUE(spinUntil([&] {
            return textOf(watching.find(QStringLiteral("room_waiting"))) ==
                   QStringLiteral("Waiting for the host · %1 other answers seen").arg(othersAnswering);
        })) << q << " " << textOf(watching.find(QStringLiteral("room_waiting"))).toStdString();
        if (q == 4)
            pictures(*wide, QStringLiteral("room_question_answered_eight_1920"));
        waitForTask(hostRoom.next());
    }
    ASSERT_TRUE(showsView(*wide, QStringLiteral("room-finished")));
    EXPECT_EQ(textOf(wide->find(QStringLiteral("room_score_line"))),
              QStringLiteral("You got 5 of 5. Practice scores stay local."));
    // The dropped app stayed out, and goes back to its entry.
    EXPECT_TRUE(showsView(*narrow, QStringLiteral("room-unavailable")));
    ASSERT_TRUE(narrow->click(QStringLiteral("room_back_to_entry")));
    ASSERT_TRUE(showsView(*narrow, QStringLiteral("room-entry")));
    for (auto &c : others)
        EXPECT_EQ(c->score(), 5);
    pictures(*wide, QStringLiteral("room_finished_1920"));
    EXPECT_TRUE(wide->warnings().isEmpty()) << wide->warnings().join('\n').toStdString();
    EXPECT_TRUE(narrow->warnings().isEmpty()) << narrow->warnings().join('\n').toStdString();
}

} // namespace
