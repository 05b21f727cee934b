// Tab through the play page and each view of the live room page. The
// shipped configuration offers no play tab, so the app here shows it as the
// room journeys do (the visible tabs of the services' options), over the
// loopback game server and its realtime socket; a second player sits in
// the room through the room coordinator. Each view is reached by keyboard
// and walked as tab_walk_test walks the offline pages.
#include "e2e/page_walk.h"

#include "services/content/question_service.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "services/shell/tab_controller_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "screens/room/room_quiz_screen_state.h"
#include "support/fake_game_server.h"
#include "support/fake_realtime_server.h"
#include "support/fake_room_rpcs.h"
#include "support/room_player.h"
#include "support/task_wait.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QQuickItem>
#include <QTest>

using page_walk::Page;
using page_walk::press;

namespace {

// The clock is built first and the server next, because the realtime socket and the room RPCs both
// take the server. The app and the second player live in the test body and are gone before these
// are destroyed.
class TabWalkRoom : public ::testing::Test {
public:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeGameServer server{clock};
    FakeRealtimeServer realtime{server};
    FakeRoomRpcs rooms{server, clock};
};

} // namespace

// Plays one whole room from the host's side. The steps share the room, so its code, the guest and
// the question reached carry over from step to step.
TEST_F(TabWalkRoom, ThePlayPageAndEveryViewOfALiveRoom)
{
    AppHarness app({}, QSize(1280, 800));
    app.configure([this](AppServices::RootOptions &options) {
        options.session.endpoint = server.endpoint();
        options.session.serverKey = server.serverKey();
        options.session.allowPlainLoopback = true;
        options.session.requestTimeout = std::chrono::milliseconds(5000);
        options.clock = clock;
        options.visibleTabs = TabIndex::tabsWithPlay();
    });
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    app.view().requestActivate();
    QQuickWindow *window = &app.view();

    // The view of this key shows, alone and still; the room page is returned.
    const auto view = [&](const QString &key) -> QQuickItem * {
        // The view is looked up afresh on each poll. It has to be the current item, carry the
        // wanted name and not be in a transition; during one, both the old and the new view could
        // offer stops to Tab.
        const bool shows = spinUntil([&] {
            QQuickItem *views = app.find(QStringLiteral("roomViews"));
            QQuickItem *current = views ? views->property("currentItem").value<QQuickItem *>() : nullptr;
            return current && current->objectName() == key && !views->property("busy").toBool() && app.find(key);
        });
        // Returns the whole room page and not the view inside it, because the app bar's back
        // button is among the expected stops.
        return shows ? app.find(QStringLiteral("roomQuizScreen")) : nullptr;
    };
    // Waits for the control to be enabled before pressing it, and says only whether the press
    // worked. What should show next is left to view() or waitFor().
    const auto open = [&](const QString &control, Qt::Key key = Qt::Key_Return) {
        QQuickItem *item = app.waitFor(control);
        return item && spinUntil([item] { return item->isEnabled(); }) && press(window, control, key);
    };

    // The second player, through the coordinator over the shipped questions.
    const auto bank = std::make_shared<QuestionService>(std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder()),
                                                        PreferencesStore::inMemory(), clock,
                                                        RandomSource::secure());
    // The guest's coordinator uses this player's transport, so the player is declared first and
    // outlives it.
    RoomPlayer guestPlayer(server, clock, 11);
    RoomQuizCoordinator guest(bank, guestPlayer.transport, 4);
    // Looked up at each call and not kept, since the room page and its state exist only once the
    // page has been opened.
    const auto state = [&] {
        return app.view().contentItem()->findChild<RoomQuizScreenState *>(QStringLiteral("roomState"));
    };
    // Answers the question on screen by keyboard; the host's next button shows.
    const auto answer = [&]() -> bool {
        // Reads the current question from the host's coordinator and presses its right option: a
        // correctIndex of 2 presses room_answer_2. No question at hand gives false, and so does a
        // next button that does not show.
        const QuestionPtr question = state()->coordinator()->currentQuestion();
        return question && press(window, QStringLiteral("room_answer_%1").arg(question->correctIndex), Qt::Key_Space) &&
               app.waitFor(QStringLiteral("room_next"));
    };

    const QList<Page> pages{
        {QStringLiteral("play"),
         [&]() -> QQuickItem * {
             if (!open(QStringLiteral("welcome_skip")) || !open(QStringLiteral("tab_play_modes")))
                 return nullptr;
             return app.waitFor(QStringLiteral("playTab"));
         },
         {QStringLiteral("play_live_room")}, 1, true},
        {QStringLiteral("room entry"),
         [&]() -> QQuickItem * {
             return open(QStringLiteral("play_live_room"), Qt::Key_Space) ? view(QStringLiteral("room-entry")) : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("room_create"), QStringLiteral("room_code_field"),
          QStringLiteral("room_join")},
         4},
        {QStringLiteral("room unavailable"),
         [&]() -> QQuickItem * {
             // Two letters are typed and sent with Return. No room goes by that code, so the page
             // turns to its unavailable view.
             if (!FocusWalk::tabTo(window, QStringLiteral("room_code_field")))
                 return nullptr;
             QTest::keyClick(window, Qt::Key_A);
             QTest::keyClick(window, Qt::Key_B);
             FocusWalk::key(window, Qt::Key_Return);
             return view(QStringLiteral("room-unavailable"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("room_back_to_entry")}, 2},
        {QStringLiteral("lobby, alone"),
         [&]() -> QQuickItem * {
             // Goes back to the entry view and waits for it to settle before creating a room,
             // since the create button belongs to that view.
             if (!open(QStringLiteral("room_back_to_entry"), Qt::Key_Space) || !view(QStringLiteral("room-entry")) ||
                 !open(QStringLiteral("room_create")))
                 return nullptr;
             return view(QStringLiteral("room-lobby"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("room_code_panel"), QStringLiteral("room_leave")}, 3},
        {QStringLiteral("lobby, ready"),
         [&]() -> QQuickItem * {
             // The guest joins with the code as the host's lobby displays it, so the shown text
             // has to be the real room code.
             QQuickItem *code = app.find(QStringLiteral("room_code_text"));
             if (!code)
                 return nullptr;
             waitForTask(guest.join(code->property("text").toString()));
             // The start button becomes usable only once the guest is in. It is missing from the
             // stops listed for the lobby alone and present in those listed here.
             QQuickItem *start = app.find(QStringLiteral("room_start"));
             if (!start || !spinUntil([start] { return start->isEnabled(); }))
                 return nullptr;
             return view(QStringLiteral("room-lobby"));
         },
         {QStringLiteral("room_code_panel"), QStringLiteral("room_start"), QStringLiteral("room_leave")}, 4},
        {QStringLiteral("question"),
         [&]() -> QQuickItem * {
             return open(QStringLiteral("room_start")) ? view(QStringLiteral("room-question-0")) : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("room_answer_0"), QStringLiteral("room_answer_1")}, 3},
        {QStringLiteral("question, answered"),
         [&]() -> QQuickItem * { return answer() ? view(QStringLiteral("room-question-0")) : nullptr; },
         {QStringLiteral("appBarBack"), QStringLiteral("room_next")}, 2},
        {QStringLiteral("finished"),
         [&]() -> QQuickItem * {
             // Question 0 was answered in the step before, so the loop plays 1 to 4, five
             // questions in all. Each round presses next, waits for that question's view and
             // answers it; the next button after question 4 leads to the finished view. The guest
             // answers nothing, and the host moves on all the same.
             for (int q = 1; q < 5; ++q) {
                 if (!open(QStringLiteral("room_next")) || !view(QStringLiteral("room-question-%1").arg(q)) || !answer())
                     return nullptr;
             }
             return open(QStringLiteral("room_next")) ? view(QStringLiteral("room-finished")) : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("room_done")}, 2},
    };
    page_walk::walkAll(app, pages);
    // Covers the whole game, the views passed through in the loop above included.
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
