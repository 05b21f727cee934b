// The live room page offscreen over the composed services and a real room
// transport on the loopback game server: the code field's filter on a paste,
// the connecting view, and a host's room played with a guest through what a
// screen reader offers (names, roles, descriptions, press actions). Any QML
// warning fails.
#include "services/rooms/room_test_support.h"

#include "screens/room/room_quiz_screen_state.h"
#include "services/content/question_service.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "support/screen_host.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

const QString kRoomFile = QStringLiteral("screens/room/RoomQuizScreen.qml");

// A missing item gives a null interface, so a test can assert on one pointer both for an item that
// was not found and for one a reader cannot see.
QAccessibleInterface *accessibleOf(QQuickItem *item)
{
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

// True says only that the press was handed to the item, not that the page acted on it: pressing an
// option after the question is answered returns true as well. False means there is no item, or one
// that offers a reader no actions.
bool pressByReader(QQuickItem *item)
{
    QAccessibleInterface *a = accessibleOf(item);
    if (!a || !a->actionInterface())
        return false;
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

class RoomQuizScreenTest : public RoomServerFixture {
public:
    // The page pushed onto a stack, the app's room transport replaced by
    // one over the loopback server.
    void open(ScreenHost &host)
    {
        // The loopback transport goes in before the pages load, so a coordinator made while the
        // page opens already finds it. A failed ASSERT here returns from open() only, not from the
        // test that called it.
        RoomPlayer &player = addPlayer();
        host.harness.services().locator().provide<QuizRoomTransport>(player.transport, false);
        ASSERT_TRUE(host.loadPages());
        ASSERT_TRUE(host.openPage(kRoomFile, QStringLiteral("roomQuizScreen")));
        QQuickItem *page = host.find(QStringLiteral("roomQuizScreen"));
        state = page->findChild<RoomQuizScreenState *>(QStringLiteral("roomState"));
        ASSERT_NE(state, nullptr);
        ASSERT_NE(state->coordinator(), nullptr);
    }
    static bool showsView(ScreenHost &host, const QString &key)
    {
        // The views item is looked up again on each pass, since it may not exist yet. A matching
        // name is not enough: waiting for busy to end as well means that later presses and
        // pictures meet a view that has settled.
        return spinUntil([&] {
            QQuickItem *views = host.find(QStringLiteral("roomViews"));
            QQuickItem *current = views ? views->property("currentItem").value<QQuickItem *>() : nullptr;
            return current && current->objectName() == key && !views->property("busy").toBool();
        });
    }

    // Null until open() has found it. It belongs to the page's object tree, so it must not be used
    // once the page has closed.
    RoomQuizScreenState *state = nullptr;
};

TEST_F(RoomQuizScreenTest, APasteKeepsTheCodeAlphabetAndAHeldJoinShowsTheRelay)
{
    ScreenHost host(QSize(1280, 800));
    open(host);
    ASSERT_TRUE(showsView(host, QStringLiteral("room-entry")));
    QQuickItem *field = host.find(QStringLiteral("room_code_field"));
    ASSERT_NE(field, nullptr);
    QAccessibleInterface *a = accessibleOf(field);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Room code"));

    // A paste drops what is not in the alphabet, then cuts to six.
    host.harness.view().requestActivate();
    // The keys below are sent to the window and reach the field through its focus, so the window
    // has to be active before the field takes it.
    ASSERT_TRUE(spinUntil([&] { return host.harness.view().isActive(); }));
    field->forceActiveFocus();
    // The order of the two steps shows in the result. Dropping "-", the space, "0" and "1" first
    // leaves "abcdefgh", cut to "abcdef"; cutting first would keep "ab-c d" and end as "abcd".
    QGuiApplication::clipboard()->setText(QStringLiteral("ab-c d0e1fgh"));
    QTest::keyClick(&host.harness.view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("abcdef"));
    EXPECT_EQ(state->codeText(), QStringLiteral("abcdef"));
    for (char c : {'1', 'O', '!', 'x'})
        QTest::keyClick(&host.harness.view(), c);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("abcdef")) << "nothing past six";

    // A room that never answers the join: the relay view stays.
    const RoomQuizScreenState *s = state;
    RoomPlayer &other = addPlayer();
    // A real room on the same server gives the page a code that exists, so the missing reply is
    // the one thing that holds the join up.
    auto otherRoom = std::make_unique<RoomQuizCoordinator>(host.harness.services().get<QuestionService>(),
                                                           other.transport);
    waitForTask(otherRoom->host());
    ASSERT_EQ(otherRoom->phase(), RoomQuizPhase::lobby);
    state->setCodeText(otherRoom->descriptor()->roomCode);
    // Set once host() has finished and before Return is pressed, so the reply held back is the one
    // to the page's own join.
    realtime.delayNextReply(QStringLiteral("match_join"), -1);
    QTest::keyClick(&host.harness.view(), Qt::Key_Home);
    field->forceActiveFocus();
    QTest::keyClick(&host.harness.view(), Qt::Key_Return);
    ASSERT_TRUE(showsView(host, QStringLiteral("room-connecting")));
    EXPECT_EQ(s->phase(), RoomQuizScreenState::Connecting);
    host.pictures(QStringLiteral("room_connecting_1280"));

    // The back button leaves while the join still waits.
    ASSERT_TRUE(host.clicks.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("roomQuizScreen")) == nullptr; }));
    // Read after the page is gone, so that a warning raised while it closes with a join still open
    // counts too.
    EXPECT_EQ(host.warnings(), QString());
}

// The page plays the host and a bare coordinator with its own transport plays the guest, both on
// this thread's event loop. What one side does reaches the other only while events run, hence a
// wait after each step that crosses the server.
TEST_F(RoomQuizScreenTest, AScreenReaderHostsCopiesStartsAndAnswers)
{
    ScreenHost host(QSize(800, 900));
    open(host);
    ASSERT_TRUE(showsView(host, QStringLiteral("room-entry")));
    QAccessibleInterface *create = accessibleOf(host.find(QStringLiteral("room_create")));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->role(), QAccessible::Button);
    EXPECT_EQ(create->text(QAccessible::Name), QStringLiteral("Create mixed room"));
    ASSERT_TRUE(pressByReader(host.find(QStringLiteral("room_create"))));
    ASSERT_TRUE(showsView(host, QStringLiteral("room-lobby")));

    QQuickItem *panel = host.find(QStringLiteral("room_code_panel"));
    const QString code = state->roomCode();
    QAccessibleInterface *p = accessibleOf(panel);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->role(), QAccessible::Button);
    EXPECT_EQ(p->text(QAccessible::Name), QStringLiteral("Room code ") + code);
    QAccessibleInterface *start = accessibleOf(host.find(QStringLiteral("room_start")));
    // With the host alone in the lobby the button tells a reader why it does nothing. The same
    // interface is read again after the guest has joined, when the description must be empty.
    EXPECT_EQ(start->text(QAccessible::Description), QStringLiteral("Not available yet"));
    ASSERT_TRUE(pressByReader(panel));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
    EXPECT_EQ(host.snack(), QStringLiteral("Room code copied."));

    // A guest joins through the coordinator over the same questions.
    RoomPlayer &player = addPlayer();
    // Declared after the screen host, so it is destroyed first, while the services it draws its
    // questions from are still there.
    RoomQuizCoordinator guest(host.harness.services().get<QuestionService>(), player.transport);
    waitForTask(guest.join(code));
    ASSERT_EQ(guest.phase(), RoomQuizPhase::lobby);
    // The guest reaching the lobby does not mean the host has heard of it yet, so the start waits
    // for the page's own state.
    ASSERT_TRUE(spinUntil([&] { return state->canStart(); }));
    EXPECT_EQ(start->text(QAccessible::Description), QString());
    ASSERT_TRUE(pressByReader(host.find(QStringLiteral("room_start"))));
    ASSERT_TRUE(showsView(host, QStringLiteral("room-question-0")));
    ASSERT_TRUE(spinUntil([&] { return guest.phase() == RoomQuizPhase::question; }));

    // The reader presses a wrong option: the right one and the pick are told apart.
    const QuestionPtr question = state->coordinator()->currentQuestion();
    const int correct = int(question->correctIndex);
    // The next option, wrapping at the end: with four options and the right one at 3, (3 + 1) % 4
    // picks 0. It differs from the right one as long as there are at least two options.
    const int wrong = (correct + 1) % int(question->options.size());
    QQuickItem *option = host.find(QStringLiteral("room_answer_%1").arg(wrong));
    QAccessibleInterface *o = accessibleOf(option);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->role(), QAccessible::Button);
    EXPECT_EQ(o->text(QAccessible::Name), question->options.at(wrong));
    ASSERT_TRUE(pressByReader(option));
    ASSERT_TRUE(spinUntil([&] { return state->answered(); }));
    EXPECT_EQ(accessibleOf(option)->text(QAccessible::Description), QStringLiteral("Your answer."));
    EXPECT_EQ(accessibleOf(host.find(QStringLiteral("room_answer_%1").arg(correct)))->text(QAccessible::Description),
              QStringLiteral("Correct answer."));
    QAccessibleInterface *verdict = accessibleOf(host.find(QStringLiteral("room_verdict")));
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->role(), QAccessible::AlertMessage);
    EXPECT_EQ(verdict->text(QAccessible::Name), QStringLiteral("Good try."));
    // A second press changes nothing.
    ASSERT_TRUE(pressByReader(host.find(QStringLiteral("room_answer_%1").arg(correct))));
    // Gives a late reaction to the second press the chance to arrive; without this the checks
    // could pass merely because nothing had run yet.
    QCoreApplication::processEvents();
    // The second press was on the right option, so counting it would show both in the score and in
    // the answer index.
    EXPECT_EQ(state->coordinator()->score(), 0);
    EXPECT_EQ(state->coordinator()->answerIndex(), wrong);
    host.pictures(QStringLiteral("room_question_answered_host_800"));

    // The guest has not answered this question. The host's press still moves both on, and the
    // guest must follow to index 1.
    ASSERT_TRUE(pressByReader(host.find(QStringLiteral("room_next"))));
    ASSERT_TRUE(showsView(host, QStringLiteral("room-question-1")));
    ASSERT_TRUE(spinUntil([&] { return guest.questionIndex() == 1; }));
    EXPECT_EQ(host.warnings(), QString());
}

} // namespace
