// The live room page's state over real room transports and the loopback game
// server: the code field's filter, hosting and joining into one lobby, a
// whole room played to its result, failed joins, leaving, and a guest whose
// connection drops.
#include "services/rooms/room_test_support.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "screens/room/room_quiz_screen_state.h"
#include "services/content/question_service.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "services/storage/asset_store.h"
#include "support/question_fixtures.h"
#include "widgets/snack_bar_queue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

namespace {

using State = RoomQuizScreenState;

// Twelve mcq questions on independent facts, "Because N." as explanations.
QByteArray bankJson()
{
    // The bank holds more questions than a room uses: the play-through below ends after five, so
    // twelve leaves room for a pick.
    OrderedJson list = OrderedJson::array();
    // Counting starts at 1 so that the number in each explanation is also the question's id. The
    // play-through relies on this: it builds the expected "Because N." from the current question's
    // id without knowing which questions were picked.
    for (int i = 1; i <= 12; ++i)
        list.push_back(questionJson(i, {{"explanation", "Because " + std::to_string(i) + "."}}));
    return QByteArray::fromStdString(list.dump());
}

// One player's page state over its own transport and question bank.
struct Page {
    // Not owned here, and unset until page() fills it in. Every helper that reads the player's
    // events, transport or user id needs it to point at a live player.
    RoomPlayer *player;
    // Declared before the state, so it is destroyed after it: members go in reverse order, and the
    // state holds a plain pointer to this queue.
    std::unique_ptr<SnackBarQueue> snacks = std::make_unique<SnackBarQueue>();
    std::unique_ptr<State> state = std::make_unique<State>();

    // Reads the texts through the model's role interface, as a view would, and not from the typed
    // items that option() returns.
    QStringList optionTexts() const
    {
        QStringList texts;
        auto *model = state->options();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->data(model->index(row), Qt::UserRole + 1).toString();
        return texts;
    }
    RoomAnswerOption option(int row) const
    {
        // The cast is unchecked, so it holds only while options() returns a list model of exactly
        // this item type. The row is copied out, so the caller's option does not follow later
        // changes of the model, and it must be fetched again after each answer.
        auto *model = static_cast<ValueListModel<RoomAnswerOption> *>(state->options());
        return model->items().at(row);
    }
};

// Plays several people in one process: every page has its own player and transport, and they meet
// only through the loopback server. What one page does therefore reaches another only when the
// event loop turns, which is why nearly every check on another page waits with spinUntil. By
// convention pages[0] is the host and the guests follow in the order they joined.
class RoomQuizScreenStateTest : public RoomServerFixture {
public:
    // Makes a new player and its page, still on the entry view and in no room. Callers then choose
    // between host() and join().
    Page &page()
    {
        RoomPlayer &player = addPlayer();
        auto page = std::make_unique<Page>();
        page->player = &player;
        // Storage is in memory and the random seed is fixed, so nothing carries over between pages
        // and a run picks the same questions each time. The clock is the fixture's, shared by all
        // its pages.
        page->state->setDeps({.questions = std::make_shared<QuestionService>(
                                  AssetStore::inMemory({{QStringLiteral("assets/questions.json"), bankJson()}}),
                                  PreferencesStore::inMemory(), clock, std::make_shared<SeededRandom>(5)),
                              .transport = player.transport});
        // Set by property name with a plain pointer; the page keeps ownership of the queue and the
        // test reads the messages back from it.
        page->state->setProperty("snackBars", QVariant::fromValue(page->snacks.get()));
        // The vector holds pointers, so a Page& handed out earlier stays valid when further pages
        // are added. It ends only with pages.clear() or the fixture.
        pages.push_back(std::move(page));
        return *pages.back();
    }

    static bool reaches(Page &p, State::Phase phase)
    {
        // Looks at the phase as it is at each poll, so a phase that comes and goes between two
        // polls is missed. Tests that care about the path taken record phaseChanged instead.
        return spinUntil([&] { return p.state->phase() == phase; });
    }

    // A host's lobby and `guests` guests in it, the guests typing the code
    // in lower case.
    void gather(int guests)
    {
        // The host must be the first page made after a clear, because rejoined() and the tests
        // look for it at pages[0].
        Page &host = page();
        host.state->host();
        ASSERT_TRUE(reaches(host, State::Lobby)) << host.state->unavailableText().toStdString();
        for (int i = 0; i < guests; ++i) {
            Page &guest = page();
            guest.state->setCodeText(host.state->roomCode().toLower());
            guest.state->join();
            ASSERT_TRUE(reaches(guest, State::Lobby)) << guest.state->unavailableText().toStdString();
        }
        // A guest can be in its own lobby before the host has heard of it, so the host's side is
        // waited for separately. At least one guest is needed: a host alone cannot start, and with
        // none this wait would fail.
        ASSERT_TRUE(spinUntil([&] { return host.state->canStart(); }));
    }

    // The guest's socket closes as a lost network would; for good, its
    // rejoins are refused too.
    void drop(Page &guest, bool forGood)
    {
        // Set before the sockets are closed; the other way round, the first rejoin could slip in
        // before the refusal is in place. It counts the server's next upgrades, whoever asks for
        // them, so no other page should be connecting meanwhile.
        if (forGood)
            realtime.refuseNextUpgrades(2);
        realtime.dropSocketsOf(guest.player->userId());
    }
    // The dropped guest is back in the room, seen by the host.
    bool rejoined(Page &guest, int members)
    {
        // Two views have to agree: the guest's own transport is active again, and the host's
        // coordinator counts `members` people, the host included.
        return spinUntil([&] {
            return guest.player->transport->state() == QuizRoomTransportState::active &&
                   pages[0]->state->coordinator()->memberCount() == members;
        });
    }
    // The room snapshots the page's transport received.
    static int snapshotsOf(Page &p)
    {
        int count = 0;
        // Each comparison adds 0 or 1. The count covers everything the player has received so far,
        // not just what came since a drop.
        for (const auto &m : p.player->eventsOf<QuizRoomMessageEvent>())
            count += m.channel == QLatin1String("quiz_snapshot");
        return count;
    }
    // The guest's answer to the current question, right or wrong.
    static int choose(Page &p, bool right)
    {
        // Needs a question to be showing, since the current question is dereferenced without a
        // check.
        const int correct = int(p.state->coordinator()->currentQuestion()->correctIndex);
        // The wrong pick is the option after the right one, wrapping at three: with 1 correct it
        // is 2, with 2 correct it is 0. It can never land on the right one.
        const int choice = right ? correct : (correct + 1) % 3;
        p.state->answer(choice);
        return choice;
    }

    std::vector<std::unique_ptr<Page>> pages;
};

TEST(RoomCodeFilter, KeepsOnlyTheCodeAlphabetCutToSix)
{
    // Characters outside the alphabet are dropped first and the cut comes after, with upper and
    // lower case kept as typed. So "ab-cd ef9" loses the dash and the space, becomes "abcdef9",
    // and is then cut to "abcdef". Cutting first would have left only "abcde" or less. I, O, 0 and
    // 1 are not in the alphabet in either case, nor are accented letters.
    const struct {
        const char *typed;
        const char *kept;
    } cases[] = {
        {"", ""},
        {"ABC234", "ABC234"},
        {"abc234", "abc234"},
        {"ABCDEFGH", "ABCDEF"},
        {"IOio01", ""},
        {" -.!?@#", ""},
        {"ab-cd ef9", "abcdef"},
        {"  hj km np 2 9  ", "hjkmnp"},
        {"Zz8Éé", "Zz8"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(State::filterCode(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;

    // A bare state without dependencies is enough here: the code field works before setDeps is
    // called.
    State state;
    QSignalSpy changes(&state, &State::codeTextChanged);
    // The first call stores "abc" and signals once. The second filters "abc0" to the same "abc",
    // so there is no change to signal and the count stays at 1.
    state.setCodeText(QStringLiteral("ab1c"));
    EXPECT_EQ(state.codeText(), QStringLiteral("abc"));
    state.setCodeText(QStringLiteral("abc0"));
    EXPECT_EQ(changes.count(), 1) << "a dropped character changes nothing";
}

TEST_F(RoomQuizScreenStateTest, AHostWaitsForAFriendAndAGuestSeesNoHostControls)
{
    Page &host = page();
    EXPECT_EQ(host.state->viewKey(), QStringLiteral("room-entry"));
    QList<State::Phase> seen;
    QObject::connect(host.state.get(), &State::phaseChanged, [&] { seen << host.state->phase(); });
    host.state->host();
    // Checked without turning the event loop: host() itself must move the phase before it returns.
    EXPECT_EQ(host.state->phase(), State::Connecting) << "hosting shows the relay at once";
    ASSERT_TRUE(reaches(host, State::Lobby));
    // The whole path is compared, so an extra or repeated phase on the way to the lobby fails as
    // well.
    EXPECT_EQ(seen, (QList<State::Phase>{State::Connecting, State::Lobby}));
    EXPECT_EQ(host.state->viewKey(), QStringLiteral("room-lobby"));
    EXPECT_TRUE(host.state->isHost());
    EXPECT_EQ(host.state->lobbyHeading(), QStringLiteral("Room ready"));
    EXPECT_EQ(host.state->roomCode().size(), 6);
    EXPECT_EQ(host.state->memberLine(), QStringLiteral("1 of 4 in room"));
    EXPECT_EQ(host.state->statusLine(), QStringLiteral("Waiting for a friend to join…"));
    EXPECT_FALSE(host.state->canStart());

    // The code panel copies the code and says so.
    host.state->copyCode();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), host.state->roomCode());
    EXPECT_EQ(host.snacks->message(), QStringLiteral("Room code copied."));

    Page &guest = page();
    guest.state->setCodeText(host.state->roomCode().toLower());
    guest.state->join();
    ASSERT_TRUE(reaches(guest, State::Lobby));
    EXPECT_FALSE(guest.state->isHost());
    EXPECT_EQ(guest.state->lobbyHeading(), QStringLiteral("You’re in"));
    // The guest counts itself and the host, and knows this as soon as its own lobby shows; the
    // host's count is waited for further down.
    EXPECT_EQ(guest.state->memberLine(), QStringLiteral("2 of 4 in room"));
    EXPECT_EQ(guest.state->statusLine(), QStringLiteral("Waiting for the host to start…"));
    EXPECT_FALSE(guest.state->canStart());
    // A guest cannot start the room: neither page ever leaves the lobby for
    // a question, up to the guest's later leave, which both see.
    QList<State::Phase> guestSeen;
    QObject::connect(guest.state.get(), &State::phaseChanged, [&] { guestSeen << guest.state->phase(); });
    guest.state->start();
    // One turn of the loop only lets queued work run; it cannot show that nothing reached the
    // host. That is settled at the end, when the guest's leave has made the full trip to the host
    // and the recorded phases are looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(guest.state->phase(), State::Lobby);

    ASSERT_TRUE(spinUntil([&] { return host.state->canStart(); }));
    EXPECT_EQ(host.state->memberLine(), QStringLiteral("2 of 4 in room"));
    EXPECT_EQ(host.state->statusLine(), QStringLiteral("Everyone ready? Start when you are."));

    // The guest leaves: its entry view returns, and the host waits again.
    guest.state->leave();
    ASSERT_TRUE(reaches(guest, State::Idle));
    // The host's count falls from 2 back to 1, and with nobody to play against the start is
    // withdrawn.
    ASSERT_TRUE(spinUntil([&] { return !host.state->canStart(); }));
    EXPECT_EQ(host.state->statusLine(), QStringLiteral("Waiting for a friend to join…"));
    EXPECT_FALSE(guestSeen.contains(State::Question)) << "the guest's start went nowhere";
    EXPECT_EQ(seen, (QList<State::Phase>{State::Connecting, State::Lobby})) << "the guest's start went nowhere";
}

TEST_F(RoomQuizScreenStateTest, ThreePlayersPlayARoomToItsResult)
{
    gather(2);
    Page &host = *pages[0];
    host.state->start();
    // Per question: which option each page picks (-1 wrong, 1 right).
    const int right[5][3] = {{1, 1, -1}, {1, -1, -1}, {1, 1, 1}, {-1, 1, -1}, {1, -1, 1}};
    // Each row of the table is a question and each column a page: host, first guest, second guest.
    for (int q = 0; q < 5; ++q) {
        for (auto &p : pages) {
            // The view key counts questions from 0 while the number shown counts from 1. Progress
            // includes the question being shown, so it runs from 0.2 on the first to 1.0 on the
            // last, before that one is answered.
            ASSERT_TRUE(spinUntil([&] { return p->state->viewKey() == QStringLiteral("room-question-%1").arg(q); }));
            EXPECT_EQ(p->state->questionNumber(), q + 1);
            EXPECT_DOUBLE_EQ(p->state->progress(), (q + 1) / 5.0);
            EXPECT_FALSE(p->state->answered());
            EXPECT_EQ(p->optionTexts().size(), 3);
            EXPECT_TRUE(p->option(0).open);
            EXPECT_EQ(p->option(0).outlineAlpha, 90);
        }
        EXPECT_EQ(pages[1]->state->questionText(), host.state->questionText()) << "everyone sees one question";

        // The first guest answers first: no other answer seen yet.
        for (size_t i : {size_t(1), size_t(0), size_t(2)}) {
            // The order 1, 0, 2 is deliberate. Only for the page that answers first is the number
            // of other answers certain at this point; for the later ones it would depend on which
            // messages had already arrived.
            Page &p = *pages[i];
            const int correct = int(p.state->coordinator()->currentQuestion()->correctIndex);
            const int choice = right[q][i] > 0 ? correct : (correct + 1) % 3;
            p.state->answer(choice);
            ASSERT_TRUE(spinUntil([&] { return p.state->answered(); }));
            EXPECT_EQ(p.state->verdict(), right[q][i] > 0 ? QStringLiteral("Correct!") : QStringLiteral("Good try."));
            EXPECT_EQ(p.state->verdictPositive(), right[q][i] > 0);
            if (i == 1) {
                EXPECT_EQ(p.state->waitingLine(), QStringLiteral("Waiting for the host · 0 other answers seen"));
            }
            // Works because the bank gives each question its id as the number in its explanation.
            EXPECT_EQ(p.state->explanation(),
                      QStringLiteral("Because %1.").arg(p.state->coordinator()->currentQuestion()->id));
            // Answered: every option is closed; right green, a wrong pick red.
            for (int row = 0; row < 3; ++row) {
                // The right row is tested before the chosen one, so a right pick is only marked
                // right. With 1 correct and 2 chosen, row 0 stays plain (6, no mark), row 1 is the
                // right one (7, check_circle) and row 2 the wrong pick (17, cancel).
                const RoomAnswerOption o = p.option(row);
                EXPECT_FALSE(o.open);
                EXPECT_EQ(o.outlineAlpha, 220);
                EXPECT_EQ(o.outlineSlot, row == correct ? 7 : row == choice ? 17 : 6) << "row " << row;
                EXPECT_EQ(o.mark, row == correct ? "check_circle" : row == choice ? "cancel" : "") << "row " << row;
            }
        }
        // None and two other answers are plural (one is singular, below).
        for (size_t i : {size_t(1), size_t(2)}) {
            // answersSeen leaves out the page's own answer, so with three players 2 means that
            // everyone else has answered.
            ASSERT_TRUE(spinUntil([&] { return pages[i]->state->coordinator()->answersSeen() == 2; }));
            EXPECT_EQ(pages[i]->state->waitingLine(), QStringLiteral("Waiting for the host · 2 other answers seen"));
        }
        // The host waits for nobody, so it gets the advance label in place of a waiting line.
        EXPECT_EQ(host.state->waitingLine(), QString());
        EXPECT_EQ(host.state->advanceLabel(), q == 4 ? QStringLiteral("Finish room") : QStringLiteral("Next question"));
        EXPECT_EQ(pages[1]->state->advanceLabel(), QString()) << "only the host advances";
        // Both guests' answers are in before the host moves on, so none is still under way when
        // the question changes.
        ASSERT_TRUE(spinUntil([&] { return host.state->coordinator()->answersSeen() == 2; }));
        host.state->next();
    }
    for (auto &p : pages)
        ASSERT_TRUE(reaches(*p, State::Finished));
    EXPECT_EQ(host.state->viewKey(), QStringLiteral("room-finished"));
    // The scores are the count of 1s in each column of the table: the host misses only the fourth
    // question (4), the first guest the second and fifth (3), and the second guest gets the third
    // and fifth (2).
    EXPECT_EQ(host.state->scoreLine(), QStringLiteral("You got 4 of 5. Practice scores stay local."));
    EXPECT_EQ(pages[1]->state->scoreLine(), QStringLiteral("You got 3 of 5. Practice scores stay local."));
    EXPECT_EQ(pages[2]->state->scoreLine(), QStringLiteral("You got 2 of 5. Practice scores stay local."));

    // "Done" leaves; the room closes when the host goes.
    for (auto &p : pages) {
        // The host is pages[0] and leaves first, so the guests' leave is also tried on a room that
        // has already lost its host; each must still get back to the entry view.
        p->state->leave();
        ASSERT_TRUE(reaches(*p, State::Idle));
    }
    // One closing for the one room: the guests leaving afterwards add no second one.
    EXPECT_EQ(rooms.closed().size(), 1);
}

TEST_F(RoomQuizScreenStateTest, OneOtherAnswerIsSingular)
{
    gather(1);
    Page &host = *pages[0];
    Page &guest = *pages[1];
    host.state->start();
    // The guest must be on the question before the host answers, so that the answer is counted
    // against it.
    ASSERT_TRUE(reaches(guest, State::Question));
    // The fixed picks 0 and 1 may be right or wrong; this test looks only at how many answers were
    // seen.
    host.state->answer(0);
    // Waited for before the guest answers, so the line it then gets already counts the host's
    // answer.
    ASSERT_TRUE(spinUntil([&] { return guest.state->coordinator()->answersSeen() == 1; }));
    guest.state->answer(1);
    ASSERT_TRUE(spinUntil([&] { return guest.state->answered(); }));
    EXPECT_EQ(guest.state->waitingLine(), QStringLiteral("Waiting for the host · 1 other answer seen"));
}

TEST_F(RoomQuizScreenStateTest, AJoinThatFailsShowsTheTransportsTextAndKeepsTheCode)
{
    // A real room is open with two of its four places taken, so the well-formed code below fails
    // for being a different code and not for want of any room.
    gather(1);
    const QString code = pages[0]->state->roomCode();
    // The last case keeps five characters of the real code and changes the sixth to Z, or to Y if
    // it already is Z: a code ending in 4 then ends in Z, one ending in Z ends in Y. It passes the
    // length and alphabet checks yet never names the room that is open.
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("Enter a valid 6-character room code.")},
        {QStringLiteral("ABC"), QStringLiteral("Enter a valid 6-character room code.")},
        {code.left(5) + (code.endsWith(QLatin1Char('Z')) ? QStringLiteral("Y") : QStringLiteral("Z")),
         QStringLiteral("The room relay is unavailable. Leave and try again.")},
    };
    for (const auto &c : cases) {
        Page &p = page();
        p.state->setCodeText(c.typed);
        // Connected before join(), since the first phase is entered at once and would otherwise be
        // missed.
        QList<State::Phase> seen;
        QObject::connect(p.state.get(), &State::phaseChanged, [&] { seen << p.state->phase(); });
        p.state->join();
        ASSERT_TRUE(spinUntil([&] { return p.state->unavailableText() == c.message; }))
            << c.typed.toStdString() << ": " << p.state->unavailableText().toStdString();
        // Even an empty or short code passes through Connecting first; the failure text comes
        // afterwards, whichever way the join fails.
        EXPECT_EQ(seen.first(), State::Connecting);
        EXPECT_EQ(p.state->viewKey(), QStringLiteral("room-unavailable"));
        EXPECT_EQ(p.state->notice(), QString()) << "a notice shows only beside a question";
        // "Back to room entry": the entry view with the code as typed.
        p.state->leave();
        ASSERT_TRUE(reaches(p, State::Idle));
        // Compared with what was typed, so a failed join neither clears nor completes the field,
        // and the person can correct it.
        EXPECT_EQ(p.state->codeText(), c.typed);
    }
}

TEST_F(RoomQuizScreenStateTest, ThePageGoingLeavesTheRoomAndTheHostLeavingIsSeen)
{
    gather(2);
    Page &host = *pages[0];
    // The second guest is the one followed, because the first one's state is about to be
    // destroyed. From then on pages[1]->state is null, so this test must not loop over all pages.
    Page &guest = *pages[2];
    // A guest's page is closed in the lobby: it is gone from the room.
    pages[1]->state.reset();
    // The count goes from 3 to 2 without any call to leave(): destroying the state is enough to
    // give up the place.
    ASSERT_TRUE(spinUntil([&] { return host.state->memberLine() == QStringLiteral("2 of 4 in room"); }));

    host.state->start();
    ASSERT_TRUE(reaches(guest, State::Question));
    // The host leaves mid-room: the guest keeps its question and sees the count drop.
    host.state->leave();
    ASSERT_TRUE(reaches(host, State::Idle));
    // Only the guest itself is left in the count.
    ASSERT_TRUE(spinUntil([&] { return guest.state->coordinator()->memberCount() == 1; }));
    EXPECT_EQ(guest.state->phase(), State::Question);
    EXPECT_EQ(rooms.closed().size(), 1);
}

TEST_F(RoomQuizScreenStateTest, AGuestDroppingInTheLobbyMovesOnlyTheCount)
{
    const struct {
        const char *name;
        bool forGood;
    } cases[] = {{"for good", true}, {"for a moment", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first round's pages have to go before gather() runs again; otherwise the new host
        // would be added behind them and pages[0] would still be the old one.
        pages.clear();
        gather(1);
        Page &host = *pages[0];
        Page &guest = *pages[1];
        // Connected once the lobby is up, so the list starts empty and holds only what the drop
        // and the later start bring about.
        QList<State::Phase> hostPhases;
        QObject::connect(host.state.get(), &State::phaseChanged, [&] { hostPhases << host.state->phase(); });

        drop(guest, c.forGood);
        if (c.forGood) {
            // The host waits for a friend again and cannot start.
            ASSERT_TRUE(spinUntil([&] { return host.state->memberLine() == QStringLiteral("1 of 4 in room"); }));
            EXPECT_EQ(host.state->statusLine(), QStringLiteral("Waiting for a friend to join…"));
            EXPECT_FALSE(host.state->canStart());
            // Tried although canStart is false: the state itself must ignore the call, not just
            // the button that would be disabled.
            host.state->start();
            QCoreApplication::processEvents();
            EXPECT_EQ(host.state->phase(), State::Lobby);
            // The dropped guest learns it is out, and goes back to the entry.
            ASSERT_TRUE(spinUntil([&] { return guest.state->phase() == State::Unavailable; }));
            ASSERT_TRUE(spinUntil([&] { return guest.state->unavailableText() == "The room could not be rejoined."; }))
                << guest.state->unavailableText().toStdString();
            guest.state->leave();
            ASSERT_TRUE(reaches(guest, State::Idle));
            // The field still holds the code as this guest typed it, in lower case, which is why
            // the host's code is lowered for the comparison.
            EXPECT_EQ(guest.state->codeText(), host.state->roomCode().toLower());
            // All that came after the lone host's start: still no question.
            EXPECT_FALSE(hostPhases.contains(State::Question)) << "the lone host's start went nowhere";
        } else {
            QList<State::Phase> guestPhases;
            QObject::connect(guest.state.get(), &State::phaseChanged, [&] { guestPhases << guest.state->phase(); });
            ASSERT_TRUE(rejoined(guest, 2));
            ASSERT_TRUE(spinUntil([&] { return host.state->canStart(); }));
            EXPECT_EQ(guest.state->memberLine(), QStringLiteral("2 of 4 in room"));
            EXPECT_TRUE(guestPhases.isEmpty()) << "the guest's lobby stays up while it rejoins";
            // The room starts with it.
            host.state->start();
            ASSERT_TRUE(spinUntil([&] { return guest.state->viewKey() == QStringLiteral("room-question-0"); }));
        }
        // Holds in both rounds: a guest's lost connection never makes the room unavailable to the
        // host.
        EXPECT_EQ(hostPhases.contains(State::Unavailable), false);
    }
}

TEST_F(RoomQuizScreenStateTest, AGuestDroppingMidQuestionLeavesTheOthersOnTheirQuestion)
{
    const struct {
        const char *name;
        bool forGood;
    } cases[] = {{"for good", true}, {"for a moment", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        gather(2);
        Page &host = *pages[0];
        Page &dropping = *pages[1];
        Page &staying = *pages[2];
        host.state->start();
        for (auto &p : pages)
            ASSERT_TRUE(spinUntil([&] { return p->state->viewKey() == QStringLiteral("room-question-0"); }));
        // The pick is kept so that, after the rejoin, the same row can be checked for still being
        // marked as this guest's answer.
        const int dropped = choose(dropping, true);
        choose(staying, false);
        // This answer must have arrived before the connection is cut, or it could be lost with it
        // and the later counts would be wrong. The host has not answered yet, so the saved line
        // speaks of one other answer.
        ASSERT_TRUE(spinUntil([&] { return staying.state->coordinator()->answersSeen() == 1; }));
        const QString stayingLine = staying.state->waitingLine();
        QList<State::Phase> stayingPhases;
        QObject::connect(staying.state.get(), &State::phaseChanged, [&] { stayingPhases << staying.state->phase(); });

        drop(dropping, c.forGood);
        if (c.forGood) {
            ASSERT_TRUE(spinUntil([&] { return host.state->coordinator()->memberCount() == 2; }));
            ASSERT_TRUE(spinUntil([&] { return dropping.state->phase() == State::Unavailable; }));
            ASSERT_TRUE(
                spinUntil([&] { return dropping.state->unavailableText() == "The room could not be rejoined."; }));
        } else {
            ASSERT_TRUE(rejoined(dropping, 3));
            // The host's catch-up reaches it: it stays on its answered question,
            // scored once, and the notice of the drop is gone.
            ASSERT_TRUE(spinUntil([&] { return snapshotsOf(dropping) == 2 && dropping.state->notice().isEmpty(); }))
                << dropping.state->notice().toStdString();
            // The player's record keeps every notice it was given, while the state's notice is
            // only the current one. Together they show that the notice came and went.
            EXPECT_TRUE(dropping.player->notices().contains(
                QStringLiteral("Earlier room updates were not available; using the latest state.")))
                << "the catch-up came late from the host's side, with a notice that did not stay";
            EXPECT_EQ(dropping.state->viewKey(), QStringLiteral("room-question-0"));
            EXPECT_TRUE(dropping.state->answered());
            EXPECT_EQ(dropping.state->verdict(), QStringLiteral("Correct!"));
            // One description carries both facts, so the catch-up must have kept the guest's pick
            // as well as the right answer.
            EXPECT_EQ(dropping.option(dropped).description, QStringLiteral("Your answer. Correct answer."));
            // Still 1: taking in the host's latest state must not score the same answer a second
            // time.
            EXPECT_EQ(dropping.state->coordinator()->score(), 1);
        }
        // The others' question view is as it was: the answers they saw count.
        EXPECT_EQ(host.state->viewKey(), QStringLiteral("room-question-0"));
        EXPECT_EQ(staying.state->viewKey(), QStringLiteral("room-question-0"));
        EXPECT_EQ(staying.state->waitingLine(), stayingLine);
        EXPECT_EQ(staying.state->notice(), QString());
        choose(host, true);
        ASSERT_TRUE(spinUntil([&] { return host.state->advanceLabel() == QStringLiteral("Next question"); }));
        // The two are the dropped guest's answer, given before the cut, and the host's. This holds
        // for good drops too: an answer stays counted after its player has gone.
        ASSERT_TRUE(spinUntil([&] { return staying.state->coordinator()->answersSeen() == 2; }));
        EXPECT_EQ(staying.state->waitingLine(), QStringLiteral("Waiting for the host · 2 other answers seen"));
        // Looked at before the host moves on, so it covers just the drop, the possible rejoin and
        // the host's answer.
        EXPECT_TRUE(stayingPhases.isEmpty());

        // The host moves on; whoever is still in the room follows.
        host.state->next();
        ASSERT_TRUE(spinUntil([&] { return staying.state->viewKey() == QStringLiteral("room-question-1"); }));
        if (!c.forGood) {
            ASSERT_TRUE(spinUntil([&] { return dropping.state->viewKey() == QStringLiteral("room-question-1"); }));
            // The answer kept through the rejoin belongs to the first question only; the next one
            // starts open.
            EXPECT_FALSE(dropping.state->answered());
        } else {
            EXPECT_EQ(dropping.state->phase(), State::Unavailable);
        }
    }
}

} // namespace
