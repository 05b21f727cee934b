/*
 * Runs the relayed quiz room transports of several players against fake servers and checks what
 * each player sees of a room: its states, member counts, messages and error notices. openRoom()
 * builds a host with guests and waits until all have been told of each other; tests then disturb
 * the room through realtime, rooms or clock. Events are queued behind the change they report, so a
 * test spins the event loop until they arrive instead of reading them straight after a call. The
 * reader of room details and the option checks are also tested directly, from tables of cases.
 */
#include "room_test_support.h"

#include "services/backend/nakama_service.h"

// Reaches the strict reader of the server's room details.
class NakamaRelayedTransportProbe {
public:
    // The time is passed in, so expiry is judged against the caller's clock. Bad details are
    // reported by a QuizRoomTransportException whose message tells the kind of failure.
    static QuizRoomDescriptor parseDescriptor(const Json &answer, const QDateTime &now)
    {
        return NakamaRelayedTransport::_parseDescriptor(answer, now);
    }
};

namespace {

using State = QuizRoomTransportState;

// Compares only the last states, so a test need not know what came before. A list shorter than the
// tail gives false; the size check comes first because mid() would otherwise be asked for a
// negative position.
bool endsWith(const QList<State> &states, const QList<State> &tail)
{
    return states.size() >= tail.size() && states.mid(states.size() - tail.size()) == tail;
}

// The envelope of a room message as it goes on the wire.
QByteArray envelope(qint64 sequence, const char *channel = "quiz_answer", int version = 1)
{
    // The ordered type keeps the keys as written here. The payload is the same for each call, so
    // only version, channel and sequence vary between cases.
    OrderedJson value = {{"version", version},
                         {"channel", channel},
                         {"sequence", sequence},
                         {"payload", {{"question_index", 0}}}};
    return QByteArray::fromStdString(value.dump());
}

// Adds rooms to the server fixture. host() and guest() count from m_first, so they find the
// members of the latest room even when a test has added other players before it.
class RelayedTransportTest : public RoomServerFixture {
public:
    // A host with a room and `guests` guests in it, every member counted.
    QuizRoomDescriptor openRoom(int guests = 1)
    {
        // Taken before anyone is added: with one earlier player, m_first is 1, the host is player
        // 1 and guest(0) is player 2.
        m_first = players.size();
        RoomPlayer &host = addPlayer();
        room = waitForTask(host.transport->create(QuizRoomCreateOptions::mixed()));
        // The room is made for 4 players, so at most 3 guests fit.
        for (int i = 0; i < guests; ++i) {
            RoomPlayer &guest = addPlayer();
            waitForTask(guest.transport->join(room.roomCode));
        }
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot stand
        // in a function that returns one. A first guest who has only heard of 2 members out of 3
        // keeps the wait going until everyone has the final count.
        EXPECT_TRUE(spinUntil([&] {
            return std::all_of(players.begin() + qsizetype(m_first), players.end(),
                               [&](const auto &p) {
                                   // The count changes at once; its event comes a turn later.
                                   const auto members = p->template eventsOf<QuizRoomMembersEvent>();
                                   return p->transport->memberCount() == guests + 1 && !members.isEmpty()
                                       && members.last().memberCount == guests + 1;
                               });
        }));
        return room;
    }
    RoomPlayer &host() { return *players.at(m_first); }
    RoomPlayer &guest(int i = 0) { return *players.at(m_first + size_t(i + 1)); }
    // A sender who never joined through a transport. Tests vary the session, since that is what
    // the transport tells senders apart by.
    FakeRealtimeServer::Member stranger(const QString &session = QStringLiteral("stranger-session"))
    {
        return FakeRealtimeServer::Member{QStringLiteral("stranger"), QStringLiteral("stranger"), session};
    }
    QList<QString> channelsReceived(RoomPlayer &player) const
    {
        QList<QString> channels;
        for (const auto &m : player.eventsOf<QuizRoomMessageEvent>())
            channels.append(m.channel);
        return channels;
    }

    QuizRoomDescriptor room;
    size_t m_first = 0;
};

} // namespace

TEST_F(RelayedTransportTest, HostAndGuestMeetInARoomAndExchangeMessages)
{
    RoomPlayer &hosting = addPlayer();
    // The caller resumes before the events its call emitted last.
    // A listener that subscribes then sees none of them.
    QList<State> seenOnResume;
    QObject lateListener;
    QList<QuizRoomEvent> late;
    // The closure is kept in a variable because its captures live in it, not in the coroutine, and
    // must still be there when the body resumes.
    auto hostRoom = [&]() -> QCoro::Task<QuizRoomDescriptor> {
        const QuizRoomDescriptor made = co_await hosting.transport->create(QuizRoomCreateOptions::mixed());
        seenOnResume = hosting.states();
        hosting.transport->subscribe(&lateListener, [&late](const QuizRoomEvent &event) { late.append(event); });
        co_return made;
    };
    const QuizRoomDescriptor created = waitForTask(hostRoom());
    // The event for active is still queued at that moment, so the states read on resuming lack it.
    EXPECT_FALSE(seenOnResume.contains(State::active));
    EXPECT_EQ(created.maxPlayers, 4);
    EXPECT_EQ(created.mode, QuizRoomMode::mixed);
    EXPECT_FALSE(created.categoryId);
    EXPECT_TRUE(created.matchId.endsWith(QLatin1Char('.')));
    ASSERT_EQ(rooms.rooms().size(), 1);
    EXPECT_EQ(rooms.rooms().begin()->matchId, created.matchId);
    // Three events: the connecting and active states and one member count. Waiting for all of them
    // first gives the check on the late listener its meaning.
    ASSERT_TRUE(spinUntil([&] { return hosting.events.size() == 3; }));
    EXPECT_EQ(hosting.states(), (QList<State>{State::connecting, State::active}));
    EXPECT_EQ(hosting.eventsOf<QuizRoomMembersEvent>().value(0).memberCount, 1);
    EXPECT_TRUE(late.isEmpty());

    RoomPlayer &joining = addPlayer();
    const QString typed = QStringLiteral("  ") + created.roomCode.toLower() + QStringLiteral(" ");
    const QuizRoomMembership membership = waitForTask(joining.transport->join(typed));
    EXPECT_EQ(membership.descriptor.roomCode, created.roomCode);
    EXPECT_EQ(membership.memberCount, 2) << "the host and this guest";
    // The count changes at once; its event comes one turn of the event loop later.
    ASSERT_TRUE(spinUntil([&] {
        return hosting.transport->memberCount() == 2 && joining.transport->memberCount() == 2
            && hosting.eventsOf<QuizRoomMembersEvent>().last().memberCount == 2;
    }));
    EXPECT_EQ(hosting.eventsOf<QuizRoomMembersEvent>().last().joined, 1);
    ASSERT_FALSE(late.isEmpty()) << "what comes later reaches it";
    EXPECT_EQ(late.last().as<QuizRoomMembersEvent>()->memberCount, 2);
    EXPECT_NE(hosting.userId(), joining.userId()) << "each player has an account of its own";

    waitForTask(hosting.transport->send(QStringLiteral("quiz_answer"), {{"question_index", 0}, {"answer_index", 2}}));
    waitForTask(hosting.transport->send(QStringLiteral("quiz_progress"), {{"question_index", 1}}));
    // Waiting for both messages also makes sure that the last frame the server received is the
    // second send, which is read from the wire below.
    ASSERT_TRUE(spinUntil([&] { return joining.eventsOf<QuizRoomMessageEvent>().size() == 2; }));
    const auto first = joining.eventsOf<QuizRoomMessageEvent>().first();
    EXPECT_EQ(first.channel, QStringLiteral("quiz_answer"));
    EXPECT_EQ(first.payload, (OrderedJson{{"question_index", 0}, {"answer_index", 2}}));
    EXPECT_TRUE(hosting.eventsOf<QuizRoomMessageEvent>().isEmpty()) << "the sender never gets its own data";

    // On the wire: op code 1 and the four keys in their order, numbered from 1.
    const QString sent = realtime.received().last();
    const auto wire = Json::parse(sent.toStdString());
    EXPECT_EQ(wire["match_data_send"]["op_code"], "1");
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(wire["match_data_send"]["data"]));
    // Compared as bytes and not as parsed JSON, since parsing could hide a change in key order.
    // The sequence is 2 because the quiz_answer before it took 1.
    EXPECT_EQ(bytes, QByteArray(R"({"version":1,"channel":"quiz_progress","sequence":2,"payload":{"question_index":1}})"));
}

TEST_F(RelayedTransportTest, RoomDetailsAreReadStrictly)
{
    const QDateTime now = clock->nowUtc();
    const Json good = {{"room_code", "ABC2DE"},
                       {"match_id", "c27a244f-9ce7-46fd-ab9d-61602a045ef7."},
                       {"quiz_mode", "category"},
                       {"category_id", "plants"},
                       {"question_seed", std::string(32, 'a')},
                       {"seed_signature", std::string(64, 'f')},
                       {"protocol_version", 1},
                       {"max_players", 4},
                       {"expires_at", now.addSecs(600).toString(Qt::ISODate).toStdString()}};
    // Three texts for three kinds of failure: a wrong set of keys or a wrong type, values outside
    // their form or range, and another protocol version.
    const QString keys = QStringLiteral("The relay returned invalid room details.");
    const QString range = QStringLiteral("The relay returned invalid or expired room details.");
    const QString version = QStringLiteral("This room uses an incompatible quiz version.");
    struct Case {
        const char *name;
        std::function<void(Json &)> change;
        // Empty means the details are accepted and nothing is thrown.
        QString failure;
    };
    // Some cases show where the line is drawn. 4.0 equals 4 as a number but is refused because it
    // is not an integer. A signature is judged here by its form: 64 zeros pass, 63 characters do
    // not. The category must agree with the mode, null for mixed and a name for category, so
    // changing only the mode of the valid details fails and changing both passes.
    const std::vector<Case> cases = {
        {"as given", [](Json &) {}, {}},
        {"a tenth key", [](Json &j) { j["extra"] = 1; }, keys},
        {"no seed signature", [](Json &j) { j.erase("seed_signature"); }, keys},
        {"numeric room code", [](Json &j) { j["room_code"] = 5; }, keys},
        {"real max players", [](Json &j) { j["max_players"] = 4.0; }, keys},
        {"protocol 2", [](Json &j) { j["protocol_version"] = 2; }, version},
        {"signature of 63", [](Json &j) { j["seed_signature"] = std::string(63, 'f'); }, range},
        {"any signature of 64", [](Json &j) { j["seed_signature"] = std::string(64, '0'); }, {}},
        {"nine players", [](Json &j) { j["max_players"] = 9; }, range},
        {"one player", [](Json &j) { j["max_players"] = 1; }, range},
        {"category room without category", [](Json &j) { j["category_id"] = nullptr; }, range},
        {"mixed room with category", [](Json &j) { j["quiz_mode"] = "mixed"; }, range},
        {"mixed room", [](Json &j) { j["quiz_mode"] = "mixed"; j["category_id"] = nullptr; }, {}},
        {"expired", [now](Json &j) { j["expires_at"] = now.addSecs(-1).toString(Qt::ISODate).toStdString(); }, range},
        {"room code with O", [](Json &j) { j["room_code"] = "ABCDEO"; }, range},
        {"short match id", [](Json &j) { j["match_id"] = "abc"; }, range},
        {"upper-case seed", [](Json &j) { j["question_seed"] = std::string(32, 'A'); }, range},
        {"unknown mode", [](Json &j) { j["quiz_mode"] = "ranked"; }, range},
    };
    for (const auto &c : cases) {
        Json answer = good;
        c.change(answer);
        QString text;
        try {
            NakamaRelayedTransportProbe::parseDescriptor(answer, now);
        } catch (const QuizRoomTransportException &e) {
            text = e.message();
        }
        EXPECT_EQ(text, c.failure) << c.name;
    }
}

TEST_F(RelayedTransportTest, EarlyChecksFailWithoutAnyEventOrNetworkStep)
{
    RoomPlayer &player = addPlayer();
    // Counted after addPlayer(), so that only requests made by the refused calls could change it.
    const auto rpcsBefore = server.requests().size();
    // ABC1DE holds a 1 and ABCODE an O, which room codes do not use; ABC2DEF has seven characters.
    for (const QString &code : {QStringLiteral("ABC1DE"), QStringLiteral("ABCODE"), QStringLiteral("ABC2DEF")}) {
        EXPECT_EQ(failureText(failure(player.transport->join(code))), QStringLiteral("Enter a valid 6-character room code."));
    }
    QuizRoomCreateOptions wrong = QuizRoomCreateOptions::category(QStringLiteral("Plants"));
    EXPECT_EQ(failureText(failure(player.transport->create(wrong))), QStringLiteral("The room quiz selection is invalid."));
    // Gives queued events a chance to arrive; without it the empty list below would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(player.events.isEmpty());
    EXPECT_EQ(server.requests().size(), rpcsBefore);
    EXPECT_EQ(player.transport->state(), State::idle);

    struct Case {
        QuizRoomCreateOptions options;
        bool valid;
    };
    // An id of one letter, one that begins with a digit and one that ends in a line break are
    // refused; the last would slip past a pattern that merely ends in $. The two entries in braces
    // go around the helper functions to build a mode and a category that disagree.
    const std::vector<Case> cases = {
        {QuizRoomCreateOptions::category(QStringLiteral("plants")), true},
        {QuizRoomCreateOptions::category(QStringLiteral("p")), false},
        {QuizRoomCreateOptions::category(QStringLiteral("1plants")), false},
        {QuizRoomCreateOptions::category(QStringLiteral("plants\n")), false},
        {{QuizRoomMode::category, std::nullopt, 4}, false},
        {{QuizRoomMode::mixed, QStringLiteral("plants"), 4}, false},
        {QuizRoomCreateOptions::mixed(), true},
    };
    for (const auto &c : cases) {
        bool valid = true;
        try {
            c.options.validate();
        } catch (const QuizRoomTransportException &) {
            valid = false;
        }
        EXPECT_EQ(valid, c.valid) << c.options.categoryId.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST_F(RelayedTransportTest, AStartedRoomMustBeLeftBeforeAnotherAndLeaveAlwaysEndsInLeft)
{
    RoomPlayer &fresh = addPlayer();
    waitForTask(fresh.transport->leave());
    ASSERT_TRUE(spinUntil([&] { return fresh.states() == QList<State>{State::left}; }));

    openRoom();
    // The refused calls below must leave the running room alone: they add no event, and join() is
    // refused even for the room the host is already in.
    const auto before = host().events.size();
    EXPECT_EQ(failureText(failure(host().transport->create(QuizRoomCreateOptions::mixed()))),
              QStringLiteral("Leave the current room before starting another."));
    EXPECT_EQ(failureText(failure(host().transport->join(room.roomCode))),
              QStringLiteral("Leave the current room before starting another."));
    QCoreApplication::processEvents();
    EXPECT_EQ(host().events.size(), before);

    // Two leaves at once share one.
    auto first = host().transport->leave();
    // Started before the first is awaited, so both are under way together.
    auto second = host().transport->leave();
    waitForTask(std::move(first));
    waitForTask(std::move(second));
    ASSERT_TRUE(spinUntil([&] { return guest().transport->memberCount() == 1; }));
    EXPECT_EQ(host().states().count(State::left), 1);
    EXPECT_EQ(rooms.closed(), QStringList{room.roomCode}) << "the host closes its room on the server";
    EXPECT_EQ(guest().transport->state(), State::active) << "the guest stays in the match";
    // The count covers the whole test: the first player had no match to leave, the guest stays,
    // and the host's two calls send one frame.
    EXPECT_EQ(realtime.countReceived(QStringLiteral("match_leave")), 1);

    // A new room works after leaving, with its own numbering.
    waitForTask(host().transport->create(QuizRoomCreateOptions::category(QStringLiteral("plants"))));
    EXPECT_EQ(host().transport->state(), State::active);
}

TEST_F(RelayedTransportTest, FailedJoinsEndUnavailableWithTheirText)
{
    RoomPlayer &player = addPlayer();
    EXPECT_EQ(failureText(failure(player.transport->join(QStringLiteral("ABC2DE")))),
              QStringLiteral("That room is expired, full, or temporarily unavailable."));
    ASSERT_TRUE(spinUntil([&] { return player.states() == QList<State>{State::connecting, State::unavailable}; }));

    openRoom(0);
    // The answer names another room than the one asked for, and join() must compare the two. The
    // player's transport is unavailable after the first failure, which does not stop it from
    // trying again.
    rooms.editResolve = [](Json &answer) { answer["room_code"] = "ZZZ2ZZ"; };
    EXPECT_EQ(failureText(failure(player.transport->join(room.roomCode))), QStringLiteral("The relay returned the wrong room."));
    // Cleared first, or the slow join below would fail on the room code before it reaches the
    // match step.
    rooms.editResolve = {};
    // A join that waits too long for its match is given up after the step limit.
    realtime.delayNextReply(QStringLiteral("match_join"), -1);
    RoomPlayer &slow = addPlayer({.connect = {}, .stepTimeout = std::chrono::milliseconds(300)});
    EXPECT_EQ(failureText(failure(slow.transport->join(room.roomCode))),
              QStringLiteral("That room is expired, full, or temporarily unavailable."));
    EXPECT_EQ(slow.transport->state(), State::unavailable);
}

TEST_F(RelayedTransportTest, ARefusedSocketFailsFromTheAnswerNotTheStepLimit)
{
    // Nakama answers the upgrade with 401 and keeps the connection open; the
    // step limit here is far longer than the test may run.
    const auto tenMinutes = std::chrono::milliseconds(600000);
    // The host connects before the refusal is set up, so that the refusal falls on the guest's
    // socket.
    openRoom(0);
    RoomPlayer &guest = addPlayer({.connect = {}, .stepTimeout = tenMinutes});
    realtime.refuseNextUpgrades();
    EXPECT_EQ(failureText(failure(guest.transport->join(room.roomCode))),
              QStringLiteral("That room is expired, full, or temporarily unavailable."));
    EXPECT_EQ(guest.transport->state(), State::unavailable);
    EXPECT_EQ(realtime.refusedUpgrades(), 1);

    RoomPlayer &host = addPlayer({.connect = {}, .stepTimeout = tenMinutes});
    realtime.refuseNextUpgrades();
    EXPECT_TRUE(failure(host.transport->create(QuizRoomCreateOptions::mixed())));
    EXPECT_EQ(realtime.refusedUpgrades(), 2);
}

TEST_F(RelayedTransportTest, RegistrationThatDoesNotMatchTheRequestFailsHosting)
{
    // mixed() asks for 4 players. An answer with 6 can be read but is not the room that was asked
    // for, so its text differs from that of malformed details.
    rooms.editRegister = [](Json &answer) { answer["max_players"] = 6; };
    RoomPlayer &player = addPlayer();
    EXPECT_EQ(failureText(failure(player.transport->create(QuizRoomCreateOptions::mixed()))),
              QStringLiteral("The room details did not match the request."));
    EXPECT_EQ(player.transport->state(), State::unavailable);
    // A failure after the socket has opened must not leave it behind. The closing may take some
    // turns of the event loop after create() has failed, hence the wait.
    EXPECT_TRUE(spinUntil([&] { return realtime.connectionCount() == 0; })) << "the socket is closed again";
}

TEST_F(RelayedTransportTest, AGuestWhoseSocketDropsRejoinsAndGoesOn)
{
    openRoom(2);
    waitForTask(guest(0).transport->send(QStringLiteral("quiz_answer"), {{"question_index", 0}}));
    ASSERT_TRUE(spinUntil([&] { return host().eventsOf<QuizRoomMessageEvent>().size() == 1; }));

    realtime.dropSocketsOf(guest(0).userId());
    ASSERT_TRUE(spinUntil([&] {
        return endsWith(guest(0).states(), {State::reconnecting, State::active});
    }));
    // The rejoined guest counts once: the host and two guests make 3, with nothing left over from
    // the dropped session.
    ASSERT_TRUE(spinUntil([&] { return host().transport->memberCount() == 3 && guest(0).transport->memberCount() == 3; }));

    // Its numbering goes on; the others see a new sender that starts late.
    waitForTask(guest(0).transport->send(QStringLiteral("quiz_answer"), {{"question_index", 1}}));
    ASSERT_TRUE(spinUntil([&] { return host().eventsOf<QuizRoomMessageEvent>().size() == 2; }));
    // The rejoined guest has a new session, so the host has no earlier number for it, and the
    // first message from that session is number 2. A first number above 1 is delivered all the
    // same and reported with this notice.
    EXPECT_TRUE(host().notices().contains(QStringLiteral("Earlier room updates were not available; using the latest state.")));
    waitForTask(host().transport->send(QStringLiteral("quiz_progress"), {{"question_index", 1}}));
    ASSERT_TRUE(spinUntil([&] { return guest(0).eventsOf<QuizRoomMessageEvent>().size() == 1; }));
}

TEST_F(RelayedTransportTest, ARoomPastItsExpiryIsNotRejoined)
{
    openRoom(1);
    const int joinsBefore = realtime.countReceived(QStringLiteral("match_join"));
    // Two hours is past the room's expiry. The clock moves before the socket drops, because the
    // guest starts to reconnect by itself once the socket is gone.
    clock->advance(std::chrono::hours(2));
    realtime.dropSocketsOf(guest().userId());
    // Events come queued after the state they report has changed: the test
    // waits for the events themselves, and the notice comes after its state.
    ASSERT_TRUE(spinUntil([&] { return endsWith(guest().states(), {State::reconnecting, State::unavailable}); }));
    ASSERT_TRUE(spinUntil([&] { return guest().notices().contains(QStringLiteral("The room could not be rejoined.")); }))
        << guest().notices().join(QStringLiteral(" | ")).toStdString();
    const auto error = guest().eventsOf<QuizRoomErrorEvent>().last();
    EXPECT_EQ(error.message, QStringLiteral("The room could not be rejoined."));
    EXPECT_FALSE(error.recoverable);
    // The unchanged count shows that the guest gave up without asking to join the match again.
    EXPECT_EQ(realtime.countReceived(QStringLiteral("match_join")), joinsBefore);
}

TEST_F(RelayedTransportTest, TwoFailedRejoinsWaitOneAndAHalfSecondsBeforeGivingUp)
{
    RoomPlayer &hosting = addPlayer();
    room = waitForTask(hosting.transport->create(QuizRoomCreateOptions::mixed()));
    RoomPlayer &joining = addPlayer();
    waitForTask(joining.transport->join(room.roomCode));
    // Both rejoins fail from the relay's answer; no step limit has to run out.
    realtime.refuseNextUpgrades(2);
    // The time is taken before the drop, so the measured span can only be longer than the waiting
    // between tries. Only a lower bound is checked, so a slow machine does not fail here.
    const qint64 start = clock->monotonicMs();
    realtime.dropSocketsOf(joining.userId());
    ASSERT_TRUE(spinUntil([&] { return !joining.states().isEmpty() && joining.states().last() == State::unavailable; }, 10000));
    EXPECT_GE(clock->monotonicMs() - start, 1500);
    EXPECT_EQ(realtime.refusedUpgrades(), 2) << "one socket for each rejoin";
    ASSERT_TRUE(spinUntil([&] { return joining.notices().contains(QStringLiteral("The room could not be rejoined.")); }))
        << joining.notices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(joining.notices().last(), QStringLiteral("The room could not be rejoined."))
        << joining.notices().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(RelayedTransportTest, AnAccountChangeWhileHostingClosesTheSocketAndLeavesQuietly)
{
    openRoom(1);
    const int leavesBefore = realtime.countReceived(QStringLiteral("match_leave"));
    waitForTask(host().session->signOut());
    ASSERT_TRUE(spinUntil([&] { return host().transport->state() == State::left; }));
    EXPECT_TRUE(rooms.closed().isEmpty()) << "the room is not closed on the server";
    EXPECT_EQ(realtime.countReceived(QStringLiteral("match_leave")), leavesBefore);
    // The guest still sees the host go, from the closed socket alone.
    ASSERT_TRUE(spinUntil([&] { return guest().transport->memberCount() == 1; }));

    // The next room works as usual, sends included.
    waitForTask(host().transport->create(QuizRoomCreateOptions::mixed()));
    // A send is tried as well, since create() has to work with a new session after the sign-out
    // and nothing kept from the old room may block it.
    waitForTask(host().transport->send(QStringLiteral("quiz_snapshot"), {{"question_index", 0}}));
}

TEST_F(RelayedTransportTest, ForeignMalformedAndOutOfPlaceDataIsDroppedWithANotice)
{
    openRoom(1);
    const QString guestId = guest().userId();
    struct Case {
        const char *name;
        QString matchId;
        QByteArray data;
        qint64 opCode;
        QString session;
        QString notice; // empty: dropped silently
        bool recoverable = true;
    };
    // Several inputs sit next to a limit: 16385 bytes is one more than 16384, 0 is one below the
    // first sequence, and 2147483648 is one more than a signed 32-bit integer holds. The oversized
    // data is not JSON either, so its text shows that size is checked first. "no payload" has four
    // keys, the right number, but one has the wrong name. In this table only data for another
    // match is dropped silently, and only another version is reported as not recoverable.
    const std::vector<Case> cases = {
        {"another match", QStringLiteral("other-match."), envelope(1), 1, QStringLiteral("s1"), {}},
        {"op code 2", room.matchId, envelope(1), 2, QStringLiteral("s1"), QStringLiteral("The room sent an unsupported update.")},
        {"oversized", room.matchId, QByteArray(16385, ' '), 1, QStringLiteral("s1"), QStringLiteral("A room update exceeded the size limit.")},
        {"no sender", room.matchId, envelope(1), 1, QString(), QStringLiteral("A room update had no authenticated sender.")},
        {"not JSON", room.matchId, QByteArray("hello"), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"bad UTF-8", room.matchId, QByteArray("{\"version\":1,\"channel\":\"\xff\"}"), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"fifth key", room.matchId, QByteArray(R"({"version":1,"channel":"a","sequence":1,"payload":{},"x":1})"), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"no payload", room.matchId, QByteArray(R"({"version":1,"channel":"a","sequence":1,"extra":{}})"), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"sequence 0", room.matchId, envelope(0), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"sequence 2147483648", room.matchId, envelope(2147483648LL), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"sequence 1.5", room.matchId, QByteArray(R"({"version":1,"channel":"a","sequence":1.5,"payload":{}})"), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"ranked channel", room.matchId, envelope(1, "ranked"), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"disallowed key", room.matchId, QByteArray(R"({"version":1,"channel":"a","sequence":1,"payload":{"user_id":"x"}})"), 1, QStringLiteral("s1"), QStringLiteral("A malformed room update was ignored.")},
        {"version 2", room.matchId, envelope(1, "quiz_answer", 2), 1, QStringLiteral("s1"), QStringLiteral("This room uses an incompatible quiz version."), false},
    };
    for (const auto &c : cases) {
        guest().events.clear();
        realtime.injectData(c.matchId, c.data, c.opCode, stranger(c.session), guestId);
        // A ping after it: once its answer is back, the injected frame was handled.
        waitForTask(guest().transport->send(QStringLiteral("quiz_answer"), {{"question_index", 9}}));
        ASSERT_TRUE(spinUntil([&] { return host().eventsOf<QuizRoomMessageEvent>().size() >= 1; }));
        // Cleared so that the next case waits for its own message and is not satisfied by this
        // one.
        host().events.clear();
        // The result is not checked here, because the lines below say more precisely what is
        // missing. Silence has no event to wait for, so the silent cases wait a short time and
        // then look.
        spinUntil([&] { return !guest().notices().isEmpty(); }, c.notice.isEmpty() ? 200 : 5000);
        EXPECT_TRUE(guest().eventsOf<QuizRoomMessageEvent>().isEmpty()) << c.name;
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(guest().notices().isEmpty()) << c.name;
        } else {
            ASSERT_EQ(guest().notices().size(), 1) << c.name;
            EXPECT_EQ(guest().notices().first(), c.notice) << c.name;
            EXPECT_EQ(guest().eventsOf<QuizRoomErrorEvent>().first().recoverable, c.recoverable) << c.name;
        }
        // Bad data from one sender, even of another version, does not end the room for the guest.
        EXPECT_EQ(guest().transport->state(), State::active) << c.name;
    }
}

TEST_F(RelayedTransportTest, EachSendersSequenceIsFollowed)
{
    openRoom(1);
    const QString guestId = guest().userId();
    const auto sender = stranger(QStringLiteral("member-x"));
    // Of six frames, three become messages and three become notices. The second 2 is a duplicate,
    // the 1 after it is a replay, and the 4 and 3 together give one more message and the notice
    // about order.
    for (qint64 sequence : {1, 2, 2, 1, 4, 3})
        realtime.injectData(room.matchId, envelope(sequence, "quiz_progress"), 1, sender, guestId);
    ASSERT_TRUE(spinUntil([&] { return guest().eventsOf<QuizRoomMessageEvent>().size() == 3; }));
    ASSERT_TRUE(spinUntil([&] { return guest().notices().size() == 3; }));
    EXPECT_EQ(guest().notices(), (QStringList{QStringLiteral("A duplicate room update was ignored."),
                                              QStringLiteral("A replayed room update was ignored."),
                                              QStringLiteral("A room update arrived out of order.")}));

    // A session not heard before has a sequence of its own: its 7 is delivered as the fourth
    // message, with a notice that earlier ones are missing.
    realtime.injectData(room.matchId, envelope(7), 1, stranger(QStringLiteral("late-y")), guestId);
    ASSERT_TRUE(spinUntil([&] { return guest().eventsOf<QuizRoomMessageEvent>().size() == 4; }));
    EXPECT_EQ(guest().notices().last(), QStringLiteral("Earlier room updates were not available; using the latest state."));
}

TEST_F(RelayedTransportTest, SendsAreCheckedNumberedAndBoundedInSize)
{
    RoomPlayer &alone = addPlayer();
    // Refused before anything is sent, so this call does not upset the count of data frames below.
    EXPECT_EQ(failureText(failure(alone.transport->send(QStringLiteral("quiz_answer"), OrderedJson::object()))),
              QStringLiteral("Join an active room before sending quiz state."));
    openRoom(1);
    // Finds the nth data frame the server received, counting from 1 and skipping other frames, and
    // unpacks its base64 envelope to read the number. It waits first, because the frame may not
    // have arrived yet.
    const auto sequenceOfSend = [&](int nth) {
        EXPECT_TRUE(spinUntil([&] { return realtime.countReceived(QStringLiteral("match_data_send")) >= nth; }));
        QString sent;
        int seen = 0;
        for (const QString &text : realtime.received()) {
            if (text.contains(QStringLiteral("match_data_send")) && ++seen == nth)
                sent = text;
        }
        const auto wire = Json::parse(sent.toStdString());
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(wire["match_data_send"]["data"]));
        return Json::parse(bytes.toStdString())["sequence"].get<int>();
    };
    waitForTask(host().transport->send(QStringLiteral("quiz_answer"), {{"question_index", 0}}));
    EXPECT_EQ(sequenceOfSend(1), 1);
    // The envelope around this text is 60 bytes: 16384 in all is sent, one more is refused.
    const std::string prefix = R"({"version":1,"channel":"quiz_answer","sequence":2,"payload":{"t":")";
    // Builds a list of strings, each at most 2048 characters, whose envelope comes near the total.
    // Each string after the first costs 3 more bytes for its quotes and comma. For 16385, left
    // starts at 16385 - 66 - 4 = 16315, which gives seven strings of 2048 and one of 1958.
    const auto textOf = [&](int total) {
        OrderedJson list = OrderedJson::array();
        int left = total - int(prefix.size()) - 4;
        while (left > 0) {
            const int part = std::min(left - (list.empty() ? 0 : 3), 2048);
            list.push_back(std::string(size_t(part), 'x'));
            left -= part + (list.size() > 1 ? 3 : 0);
        }
        return list;
    };
    OrderedJson tooLarge = {{"t", textOf(16385)}};
    // A copy of the envelope that the next send would make, built only to measure it. Key order
    // aside, its size depends on the sequence having one digit; here it comes to 16386 bytes.
    OrderedJson envelopeOf = {{"version", 1}, {"channel", "quiz_answer"}, {"sequence", 2}, {"payload", tooLarge}};
    ASSERT_GT(envelopeOf.dump().size(), 16384u);
    EXPECT_EQ(failureText(failure(host().transport->send(QStringLiteral("quiz_answer"), tooLarge))),
              QStringLiteral("The room update is too large."));
    // Trim it to exactly the limit.
    std::string last = tooLarge["t"].back().get<std::string>();
    // The excess is 16386 - 16384 = 2, so the last string shrinks from 1958 to 1956 characters.
    // Each x is one byte, so characters and bytes can be exchanged one for one.
    const size_t excess = envelopeOf.dump().size() - 16384;
    tooLarge["t"].back() = last.substr(0, last.size() - excess);
    envelopeOf["payload"] = tooLarge;
    ASSERT_EQ(envelopeOf.dump().size(), 16384u);
    waitForTask(host().transport->send(QStringLiteral("quiz_answer"), tooLarge));
    EXPECT_EQ(sequenceOfSend(2), 2) << "a refused send does not use up its number";
    EXPECT_EQ(failureText(failure(host().transport->send(QStringLiteral("Quiz"), OrderedJson::object()))),
              QStringLiteral("The room update channel is invalid."));
}

TEST_F(RelayedTransportTest, MoreMembersThanTheRoomHoldsCloseIt)
{
    openRoom(3);
    // The host and three guests fill the room of 4, so one injected presence makes a fifth.
    realtime.injectPresence(room.matchId, 1);
    ASSERT_TRUE(spinUntil([&] { return !host().states().isEmpty() && host().states().last() == State::unavailable; }));
    ASSERT_TRUE(spinUntil([&] {
        return host().notices().contains(QStringLiteral("The room exceeded its member limit and was closed."));
    })) << host().notices().join(QStringLiteral(" | ")).toStdString();
    const auto error = host().eventsOf<QuizRoomErrorEvent>().last();
    EXPECT_EQ(error.message, QStringLiteral("The room exceeded its member limit and was closed."));
    EXPECT_FALSE(error.recoverable);
    // The count stays at 4: the member too many is not added to it.
    EXPECT_EQ(host().transport->memberCount(), 4);
}

TEST_F(RelayedTransportTest, DisposeLeavesAndEndsTheStream)
{
    openRoom(1);
    waitForTask(guest().transport->dispose());
    // Disposing leaves the room first, so left comes before disposed.
    ASSERT_TRUE(spinUntil([&] { return endsWith(guest().states(), {State::left, State::disposed}); }));
    // A disposed transport cannot be used again; it answers with the same text as one that is
    // still in a room.
    EXPECT_EQ(failureText(failure(guest().transport->join(room.roomCode))),
              QStringLiteral("Leave the current room before starting another."));
    ASSERT_TRUE(spinUntil([&] { return host().transport->memberCount() == 1; }));
}

TEST_F(RelayedTransportTest, AnAccountChangeWithNoRoomOpenStillEndsInLeft)
{
    RoomPlayer &player = addPlayer();
    waitForTask(player.session->ensureGuestSession());
    waitForTask(player.session->signOut());
    // The transport reports left although it never connected, and that state does not keep
    // create() below from working.
    ASSERT_TRUE(spinUntil([&] { return player.states() == QList<State>{State::left}; }));
    // The next room works as usual, sends included.
    waitForTask(player.transport->create(QuizRoomCreateOptions::mixed()));
    waitForTask(player.transport->send(QStringLiteral("quiz_snapshot"), {{"question_index", 0}}));
    EXPECT_EQ(player.transport->state(), State::active);
}
