/*
 * Tests the quiz that runs on top of a room: how five questions are picked from a seed, how host
 * and guests move through lobby, questions and end, and how bad input or lost connections are
 * handled. Tests on RoomQuizTest give each seat a coordinator over a real transport to the
 * loopback servers, first gathering a lobby, then starting, then playing question by question. The
 * RoomQuizRules tests replace the transport with a scripted one, so that they can inject single
 * events. Messages take effect asynchronously, so a change in another seat is awaited with
 * spinUntil before it is checked.
 */
#include "room_test_support.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "services/backend/nakama_service.h"
#include "services/content/question_service.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "services/storage/asset_store.h"
#include "support/log_capture.h"
#include "support/question_fixtures.h"

namespace {

using Phase = RoomQuizPhase;

// A bank of mcq questions on independent facts: `plants` of category
// "plants", then `grains` of category "grains".
QByteArray bankJson(int plants, int grains, const std::function<void(OrderedJson &)> &edit = {})
{
    // Ids run from 1 without gaps, so bankJson(12, 3) holds plants 1 to 12 and grains 13 to 15.
    // Tests rely on this when they name ids in a snapshot or use 99 as an unknown one.
    OrderedJson list = OrderedJson::array();
    for (int i = 1; i <= plants + grains; ++i) {
        OrderedJson question = questionJson(i, {{"category", i <= plants ? "plants" : "grains"}});
        list.push_back(question);
    }
    // The edit sees the finished list, where index i holds the question with id i + 1.
    if (edit)
        edit(list);
    return QByteArray::fromStdString(list.dump());
}

std::shared_ptr<QuestionService> bankOf(const QByteArray &json)
{
    // Each call builds a separate service with its own stores, clock and equally seeded random
    // source, so two seats share no question objects and can agree only through the room.
    return std::make_shared<QuestionService>(AssetStore::inMemory({{QStringLiteral("assets/questions.json"), json}}),
                                             PreferencesStore::inMemory(), std::make_shared<FakeClock>(),
                                             std::make_shared<SeededRandom>(5));
}

// Questions loaded by different services are different objects, so tests compare picks by id,
// keeping the order.
QList<qint64> idsOf(const QList<QuestionPtr> &questions)
{
    QList<qint64> ids;
    for (const auto &q : questions)
        ids.append(q->id);
    return ids;
}

QuizRoomDescriptor roomWithSeed(const QString &seed, std::optional<QString> category = std::nullopt)
{
    QuizRoomDescriptor room;
    room.roomCode = QStringLiteral("ABC2DE");
    room.matchId = QStringLiteral("match-0001.");
    room.mode = category ? QuizRoomMode::category : QuizRoomMode::mixed;
    room.categoryId = category;
    room.questionSeed = seed;
    room.maxPlayers = 4;
    return room;
}

// A transport scripted by the test: rooms are made at once, sends are
// recorded, and events are delivered when the test says so.
class ScriptedTransport : public QuizRoomTransport {
public:
    QCoro::Task<QuizRoomDescriptor> create(QuizRoomCreateOptions) override { co_return room; }
    QCoro::Task<QuizRoomMembership> join(QString) override { co_return QuizRoomMembership{room, 2}; }
    QCoro::Task<> send(QString channel, OrderedJson payload) override
    {
        // The message is recorded before the scripted failure, so a send that throws still appears
        // in the list. As this is a coroutine, the exception reaches the caller when it awaits the
        // task.
        sent.append({channel, payload});
        if (failSends)
            throw QuizRoomTransportException(QuizRoomErrorCode::invalidState, QStringLiteral("nope"));
        co_return;
    }
    QCoro::Task<> leave() override
    {
        ++leaves;
        co_return;
    }
    QCoro::Task<> dispose() override { co_return; }

    // Emits the signal directly. Tests that check the phase right after a members, error or state
    // event rely on the coordinator having handled it by the time this returns.
    void deliver(QuizRoomEvent event) { emit roomEvent(stamped(std::move(event))); }
    void message(const char *channel, OrderedJson payload)
    {
        deliver(QuizRoomEvent{QuizRoomMessageEvent{QString::fromLatin1(channel), std::move(payload)}});
    }

    QuizRoomDescriptor room = roomWithSeed(QString(32, QLatin1Char('a')));
    QList<std::pair<QString, OrderedJson>> sent;
    bool failSends = false;
    int leaves = 0;
};

// A player with a coordinator over its own transport and question bank.
struct Seat {
    // Not owned here: the player belongs to the fixture's list, which outlives the seats.
    RoomPlayer *player;
    std::unique_ptr<RoomQuizCoordinator> coordinator;
};

class RoomQuizTest : public RoomServerFixture {
public:
    Seat &seat(int roomSize = 4, const QByteArray &bank = bankJson(12, 3))
    {
        RoomPlayer &player = addPlayer();
        // Seats are held by pointer so that a reference returned here stays valid when more seats
        // are added and the vector grows; gather() keeps using the host's seat while it adds
        // guests.
        seats.push_back(std::make_unique<Seat>(
            Seat{&player, std::make_unique<RoomQuizCoordinator>(bankOf(bank), player.transport, roomSize)}));
        return *seats.back();
    }
    static RoomQuizCoordinator &of(Seat &s) { return *s.coordinator; }

    // A host and `guests` guests in one lobby, everybody counted.
    void gather(int guests, int roomSize = 4)
    {
        Seat &host = seat(roomSize);
        waitForTask(of(host).host());
        ASSERT_EQ(of(host).phase(), Phase::lobby) << of(host).message().value_or(QString()).toStdString();
        for (int i = 0; i < guests; ++i) {
            Seat &guest = seat(roomSize);
            waitForTask(of(guest).join(of(host).descriptor()->roomCode));
            ASSERT_EQ(of(guest).phase(), Phase::lobby) << of(guest).message().value_or(QString()).toStdString();
        }
        // A guest that has joined is not yet counted by the host, which learns of it through an
        // event. Starting needs more than one counted member, so callers can start only after this
        // wait. A failed ASSERT leaves just this function, not the test that called it.
        ASSERT_TRUE(spinUntil([&] { return of(host).memberCount() == guests + 1; }));
    }

    // Everyone answers the current question (the first `right` seats
    // correctly), then the host moves on once it has seen every answer.
    void playQuestion(int right)
    {
        RoomQuizCoordinator &host = of(*seats[0]);
        // Taken before anyone answers, because next() moves the host on. Every seat must reach
        // this same question first; a guest may still be on the previous one when the host has
        // already advanced.
        const int index = host.questionIndex();
        for (size_t i = 0; i < seats.size(); ++i) {
            RoomQuizCoordinator &c = of(*seats[i]);
            ASSERT_TRUE(spinUntil([&] { return c.phase() == Phase::question && c.questionIndex() == index; }))
                << "seat " << i << " phase " << int(c.phase()) << " index " << c.questionIndex();
            const QuestionPtr q = c.currentQuestion();
            ASSERT_TRUE(q);
            // A wrong answer is the option after the correct one, wrapping round: with four
            // options and correct index 3 it is (3 + 1) % 4 = 0. It stays a valid choice, so it is
            // accepted and counted as an answer.
            const int choice = int(i) < right ? int(q->correctIndex) : int(q->correctIndex + 1) % int(q->options.size());
            waitForTask(c.answer(choice));
        }
        // The host's own answer is not among those it has seen, so with three seats it waits for
        // two. Without the wait the host could move on while answers are still under way.
        const int others = int(seats.size()) - 1;
        ASSERT_TRUE(spinUntil([&] { return host.answersSeen() == others; }));
        waitForTask(host.next());
    }

    // Being a member of the derived fixture, this is destroyed before the players and servers of
    // the base, so no coordinator outlives the player it points to.
    std::vector<std::unique_ptr<Seat>> seats;
};

} // namespace

TEST(RoomQuestionPick, SameSeedSameFiveAndOneQuestionPerFact)
{
    const auto bank = waitForTask(bankOf(bankJson(12, 3))->loadQuestions());
    // A second load gives equal questions in new objects, so equal picks show that the result
    // rests on the seed and the bank's content, as two devices in one room need.
    const auto again = waitForTask(bankOf(bankJson(12, 3))->loadQuestions());
    const QuizRoomDescriptor room = roomWithSeed(QStringLiteral("0123456789abcdef0123456789abcdef"));
    const auto picked = RoomQuizCoordinator::seededPick(bank, room);
    ASSERT_EQ(picked.size(), 5);
    EXPECT_EQ(idsOf(picked), idsOf(RoomQuizCoordinator::seededPick(again, room)));
    // The pick comes out in strictly rising key order, so the key decides the order of play as
    // well as the choice.
    for (qsizetype i = 1; i < picked.size(); ++i)
        EXPECT_LT(RoomQuizCoordinator::seededKey(room.questionSeed, picked[i - 1]->id),
                  RoomQuizCoordinator::seededKey(room.questionSeed, picked[i]->id));
    EXPECT_NE(idsOf(picked), idsOf(RoomQuizCoordinator::seededPick(bank, roomWithSeed(QString(32, QLatin1Char('b'))))));

    // Every question shares one fact: only the one whose key sorts first is taken, and five cannot be found.
    const auto oneFact = waitForTask(
        bankOf(bankJson(12, 0, [](OrderedJson &list) { for (auto &q : list) q["fact_id"] = "fact-1"; }))->loadQuestions());
    try {
        RoomQuizCoordinator::seededPick(oneFact, room);
        FAIL() << "five questions from one fact";
    } catch (const RoomQuizStateError &e) {
        EXPECT_EQ(e.userMessage(),
                  QStringLiteral("The local question bundle does not contain five independent facts for this room."));
    }
    // Pairs sharing a fact: of each pair only the first by key.
    const auto paired = waitForTask(bankOf(bankJson(12, 0, [](OrderedJson &list) {
        // Ids 1 and 2 share fact-0, 3 and 4 share fact-1, up to 11 and 12 with fact-5. That leaves
        // six facts for five places, so the pick succeeds but has to drop one question of each
        // pair.
        for (size_t i = 0; i < list.size(); ++i)
            list[i]["fact_id"] = "fact-" + std::to_string(i / 2);
    }))->loadQuestions());
    const auto fromPairs = RoomQuizCoordinator::seededPick(paired, room);
    for (const QuestionPtr &q : fromPairs) {
        // The other id of the pair: 5 gives 6, and 6 gives 5. The picked one must have the smaller
        // key, whether or not it comes first in the bank.
        const qint64 partner = q->id % 2 == 1 ? q->id + 1 : q->id - 1;
        EXPECT_LT(RoomQuizCoordinator::seededKey(room.questionSeed, q->id),
                  RoomQuizCoordinator::seededKey(room.questionSeed, partner));
    }
}

TEST_F(RoomQuizTest, TwoPlayersPlayAFullRoomToTheEnd)
{
    gather(1);
    RoomQuizCoordinator &host = of(*seats[0]);
    RoomQuizCoordinator &guest = of(*seats[1]);
    EXPECT_TRUE(host.isHost());
    EXPECT_FALSE(guest.isHost());
    waitForTask(host.start());
    // The guest gets the questions through the host's snapshot, which arrives after start() has
    // finished on the host.
    ASSERT_TRUE(spinUntil([&] { return guest.questions().size() == 5; }));
    EXPECT_EQ(idsOf(guest.questions()), idsOf(host.questions()));
    // Both seats are right on questions 0, 2 and 4, and only the host on 1 and 3, which gives the
    // scores 5 and 3 checked below.
    for (int q = 0; q < 5; ++q)
        playQuestion(q % 2 == 0 ? 2 : 1);
    ASSERT_TRUE(spinUntil([&] { return guest.phase() == Phase::finished; }));
    EXPECT_EQ(host.phase(), Phase::finished);
    EXPECT_EQ(host.score(), 5);
    EXPECT_EQ(guest.score(), 3);

    waitForTask(guest.leave());
    EXPECT_EQ(guest.phase(), Phase::idle);
    waitForTask(host.leave());
    // Both have left, yet one closing is recorded: the host's departure closes the room, the
    // guest's does not.
    EXPECT_EQ(rooms.closed().size(), 1);
}

TEST_F(RoomQuizTest, EightPlayersPlayAFullRoomToTheEnd)
{
    gather(7, 8);
    RoomQuizCoordinator &host = of(*seats[0]);
    waitForTask(host.start());
    // Question q is answered correctly by seats 0 to q. Seat 1 therefore misses only question 0
    // and ends with 4, seat 4 gets only the last one right, and seats 5 to 7 end with 0, which is
    // why the expected score is clamped at zero.
    for (int q = 0; q < 5; ++q)
        playQuestion(q + 1);
    for (auto &s : seats)
        ASSERT_TRUE(spinUntil([&] { return of(*s).phase() == Phase::finished; }));
    // Seat i answered right on every question from index i - 1 on.
    for (size_t i = 0; i < seats.size(); ++i)
        EXPECT_EQ(of(*seats[i]).score(), std::max(0, 5 - int(i))) << "seat " << i;
}

TEST_F(RoomQuizTest, AGuestWhoDropsRejoinsAndTheRoomGoesOn)
{
    gather(2);
    RoomQuizCoordinator &host = of(*seats[0]);
    RoomQuizCoordinator &dropping = of(*seats[1]);
    waitForTask(host.start());
    playQuestion(3);
    realtime.dropSocketsOf(seats[1]->player->userId());
    // The transport has to be active and the host has to count three members before play resumes,
    // since playQuestion() needs an answer from every seat.
    ASSERT_TRUE(spinUntil([&] { return seats[1]->player->transport->state() == QuizRoomTransportState::active &&
                                       host.memberCount() == 3; }));
    playQuestion(3);
    playQuestion(3);
    // Three rounds lead to index 3, but the guest follows the host with a delay. A score of 3
    // shows that the rejoin neither lost a point nor counted one twice.
    ASSERT_TRUE(spinUntil([&] { return dropping.questionIndex() == 3; }));
    EXPECT_EQ(dropping.score(), 3);
    EXPECT_NE(dropping.phase(), Phase::unavailable);
}

TEST_F(RoomQuizTest, TheHostLeavingEndsTheRoomForNobodyElseButIsSeen)
{
    gather(1);
    RoomQuizCoordinator &host = of(*seats[0]);
    RoomQuizCoordinator &guest = of(*seats[1]);
    waitForTask(host.start());
    ASSERT_TRUE(spinUntil([&] { return guest.phase() == Phase::question; }));
    waitForTask(host.leave());
    EXPECT_EQ(host.phase(), Phase::idle);
    ASSERT_TRUE(spinUntil([&] { return guest.memberCount() == 1; }));
    EXPECT_EQ(rooms.closed().size(), 1);
    // Nobody can join the closed room any more.
    Seat &late = seat();
    // The code is read from the guest, which is still in the room after the host has gone.
    waitForTask(of(late).join(guest.descriptor()->roomCode));
    EXPECT_EQ(of(late).phase(), Phase::unavailable);
}

TEST_F(RoomQuizTest, ALateMemberCatchesUpAndARepeatedSnapshotNeverScoresTwice)
{
    gather(1);
    RoomQuizCoordinator &host = of(*seats[0]);
    RoomQuizCoordinator &guest = of(*seats[1]);
    waitForTask(host.start());
    playQuestion(2);
    playQuestion(2);
    // On the third question the guest has answered, then someone joins.
    ASSERT_TRUE(spinUntil([&] { return guest.questionIndex() == 2; }));
    const int choice = int(guest.currentQuestion()->correctIndex);
    waitForTask(guest.answer(choice));
    EXPECT_EQ(guest.score(), 3);

    // This seat joins in the middle of question index 2. It takes over the current question from a
    // snapshot but starts with no points for the two it missed.
    Seat &late = seat();
    waitForTask(of(late).join(host.descriptor()->roomCode));
    ASSERT_TRUE(spinUntil([&] { return of(late).phase() == Phase::question; }));
    EXPECT_EQ(of(late).questionIndex(), 2);
    EXPECT_EQ(of(late).score(), 0);

    // The guest got the same snapshot again: nothing changed, and it cannot answer twice.
    const auto snapshotsSeen = [&] {
        int count = 0;
        for (const auto &m : seats[1]->player->eventsOf<QuizRoomMessageEvent>())
            count += m.channel == QLatin1String("quiz_snapshot");
        return count;
    };
    // The first snapshot came with the start, the second with the late member's arrival. This
    // counts what the player's transport received, so the event loop then gets a few more turns
    // for the coordinator to act on it before the test checks that nothing changed.
    ASSERT_TRUE(spinUntil([&] { return snapshotsSeen() == 2; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(guest.phase(), Phase::question);
    EXPECT_EQ(guest.questionIndex(), 2);
    EXPECT_EQ(guest.answerIndex(), choice);
    // Repeats a correct answer. The score would become 4 if the second snapshot had cleared the
    // stored answer.
    waitForTask(guest.answer(choice));
    EXPECT_EQ(guest.score(), 3);
}

TEST_F(RoomQuizTest, HostingFailsWhenTheCategoryHasTooFewFactsAndTheRoomIsClosed)
{
    // The bank has 14 questions, but only ids 1 to 4 are plants, one fact short of five. The pick
    // needs the room's seed, so the room already exists when it fails and must be closed again.
    Seat &host = seat(4, bankJson(4, 10));
    waitForTask(of(host).host(QStringLiteral("plants")));
    EXPECT_EQ(of(host).phase(), Phase::unavailable);
    EXPECT_EQ(of(host).message(),
              QStringLiteral("The local question bundle does not contain five independent facts for this room."));
    EXPECT_EQ(rooms.closed().size(), 1);
    EXPECT_EQ(host.player->transport->state(), QuizRoomTransportState::left);
}

TEST_F(RoomQuizTest, JoinFailuresKeepTheTextThatMatters)
{
    Seat &unknown = seat();
    waitForTask(of(unknown).join(QStringLiteral("ZZZ2ZZ")));
    ASSERT_TRUE(spinUntil([&] {
        // Awaited rather than checked at once, because this text may be set by an event that
        // arrives after join() has returned.
        return of(unknown).message() == QStringLiteral("The room relay is unavailable. Leave and try again.");
    }));
    EXPECT_EQ(of(unknown).phase(), Phase::unavailable);

    Seat &malformed = seat();
    // The code has six characters, so it is not refused for its length.
    waitForTask(of(malformed).join(QStringLiteral("ABC1DE")));
    // Gives queued events a chance to run, so that a general relay message replacing the specific
    // one would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(of(malformed).phase(), Phase::unavailable);
    EXPECT_EQ(of(malformed).message(), QStringLiteral("Enter a valid 6-character room code."));
}

TEST_F(RoomQuizTest, NoLogLineCarriesASessionToken)
{
    // Installed before any seat exists, so that debug lines from connecting and joining are
    // captured as well as those from the reconnect forced below.
    LogCapture log(LogCapture::withDebug);
    gather(1);
    waitForTask(of(*seats[0]).start());
    playQuestion(1);
    realtime.dropSocketsOf(seats[1]->player->userId());
    ASSERT_TRUE(spinUntil([&] { return of(*seats[0]).memberCount() == 2 &&
                                       seats[1]->player->transport->state() == QuizRoomTransportState::active; }));
    for (const auto &s : seats) {
        const auto session = s->player->session->currentSession();
        ASSERT_TRUE(session);
        EXPECT_TRUE(log.linesWith(session->token).isEmpty());
        EXPECT_TRUE(log.linesWith(session->refreshToken).isEmpty());
        // The part after the second dot: "a.b.c" gives "c". Searching for it alone catches a line
        // that carries only the end of the token.
        EXPECT_TRUE(log.linesWith(session->token.section(QLatin1Char('.'), 2)).isEmpty()) << "nor its signature";
    }
}

TEST(RoomQuizRules, SnapshotsAreCheckedBeforeTheyAreUsed)
{
    const QByteArray bank = bankJson(12, 3);
    struct Case {
        const char *name;
        OrderedJson payload;
        QString failure;
    };
    const QString invalid = QStringLiteral("The host sent an invalid room snapshot.");
    // An index must lie between 0 and 4, as five ids are required, so 5 is the first one refused.
    // The id 99 is well formed but absent from the bank of 15, which gives a different message
    // from that for a malformed snapshot.
    const std::vector<Case> cases = {
        {"four ids", {{"question_ids", {1, 2, 3, 4}}, {"question_index", 0}, {"status", "active"}}, invalid},
        {"an id as text", {{"question_ids", {1, 2, 3, 4, "5"}}, {"question_index", 0}, {"status", "active"}}, invalid},
        {"index 5", {{"question_ids", {1, 2, 3, 4, 5}}, {"question_index", 5}, {"status", "active"}}, invalid},
        {"other status", {{"question_ids", {1, 2, 3, 4, 5}}, {"question_index", 0}, {"status", "paused"}}, invalid},
        {"unknown id", {{"question_ids", {1, 2, 3, 4, 99}}, {"question_index", 0}, {"status", "active"}},
         QStringLiteral("This app version does not contain the host’s question bundle.")},
        {"valid", {{"question_ids", {1, 2, 3, 4, 5}}, {"question_index", 1}, {"status", "active"}}, {}},
    };
    for (const auto &c : cases) {
        // Every row needs a new transport and coordinator, because a refused snapshot leaves the
        // guest unavailable.
        auto transport = std::make_shared<ScriptedTransport>();
        RoomQuizCoordinator guest(bankOf(bank), transport);
        waitForTask(guest.join(QStringLiteral("ABC2DE")));
        transport->message("quiz_snapshot", c.payload);
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(spinUntil([&] { return guest.phase() == Phase::question; })) << c.name;
            // The expected 1 is the index in the single accepted row; another accepted row with a
            // different index would need its own expected value.
            EXPECT_EQ(guest.questionIndex(), 1);
        } else {
            ASSERT_TRUE(spinUntil([&] { return guest.phase() == Phase::unavailable; })) << c.name;
            EXPECT_EQ(guest.message(), c.failure) << c.name;
        }
    }
    // Five ids where two share a fact.
    auto transport = std::make_shared<ScriptedTransport>();
    // Indexes 0 and 1 are ids 1 and 2, both named in the snapshot. Its status is "finished", so
    // the check for repeated facts is shown to cover more than active rooms.
    RoomQuizCoordinator guest(bankOf(bankJson(12, 0, [](OrderedJson &list) {
                                  list[0]["fact_id"] = "same";
                                  list[1]["fact_id"] = "same";
                              })),
                              transport);
    waitForTask(guest.join(QStringLiteral("ABC2DE")));
    transport->message("quiz_snapshot", {{"question_ids", {1, 2, 3, 4, 5}}, {"question_index", 0}, {"status", "finished"}});
    ASSERT_TRUE(spinUntil([&] { return guest.phase() == Phase::unavailable; }));
    EXPECT_EQ(guest.message(), QStringLiteral("The host sent a question bundle that repeats the same fact."));
}

TEST(RoomQuizRules, OnlyTheMovesThePhaseAllowsDoAnything)
{
    auto transport = std::make_shared<ScriptedTransport>();
    RoomQuizCoordinator host(bankOf(bankJson(12, 3)), transport);
    waitForTask(host.host());
    ASSERT_EQ(host.phase(), Phase::lobby);
    waitForTask(host.start());
    EXPECT_EQ(host.phase(), Phase::lobby) << "one member cannot start";
    // Raises the member count to two without a second player, which is all that start() was
    // waiting for.
    transport->deliver(QuizRoomEvent{QuizRoomMembersEvent{2, 1}});
    waitForTask(host.start());
    ASSERT_EQ(host.phase(), Phase::question);
    waitForTask(host.next());
    EXPECT_EQ(host.questionIndex(), 0) << "the host answers before moving on";
    // Options count from 0, so the size is the first choice out of range; it must leave the
    // question unanswered.
    waitForTask(host.answer(int(host.currentQuestion()->options.size())));
    EXPECT_FALSE(host.answerIndex());
    // The first valid answer is final: the later choice of 1 leaves 0 in place.
    waitForTask(host.answer(0));
    waitForTask(host.answer(1));
    EXPECT_EQ(host.answerIndex(), 0);

    // The host ignores snapshots and progress; a guest ignores progress backwards.
    transport->message("quiz_progress", {{"question_index", 3}});
    QCoreApplication::processEvents();
    EXPECT_EQ(host.questionIndex(), 0);

    auto guestTransport = std::make_shared<ScriptedTransport>();
    RoomQuizCoordinator guest(bankOf(bankJson(12, 3)), guestTransport);
    waitForTask(guest.join(QStringLiteral("ABC2DE")));
    guestTransport->message("quiz_snapshot", {{"question_ids", {1, 2, 3, 4, 5}}, {"question_index", 2}, {"status", "active"}});
    ASSERT_TRUE(spinUntil([&] { return guest.questionIndex() == 2; }));
    // Index 1 is behind the guest and 2 repeats its position. The 4 sent afterwards is still
    // accepted, so neither has ended the room, and it skips 3 because progress carries the index
    // itself, not a step.
    for (int index : {1, 2})
        guestTransport->message("quiz_progress", {{"question_index", index}});
    guestTransport->message("quiz_progress", {{"question_index", 4}});
    ASSERT_TRUE(spinUntil([&] { return guest.questionIndex() == 4; }));

    // A failed send keeps the answer on this device and says so.
    guestTransport->failSends = true;
    // The scripted send throws inside answer(), which has to keep the choice and turn the failure
    // into a message instead of passing the exception on.
    waitForTask(guest.answer(0));
    EXPECT_EQ(guest.answerIndex(), 0);
    EXPECT_EQ(guest.message(), QStringLiteral("Your answer is shown locally; the room relay is catching up."));

    // A transport that becomes unavailable ends the room; a recoverable notice only informs.
    guestTransport->deliver(QuizRoomEvent{QuizRoomErrorEvent{QStringLiteral("A duplicate room update was ignored."), true}});
    EXPECT_EQ(guest.phase(), Phase::question);
    guestTransport->deliver(QuizRoomEvent{QuizRoomStateEvent{QuizRoomTransportState::unavailable}});
    EXPECT_EQ(guest.phase(), Phase::unavailable);
    EXPECT_EQ(guest.message(), QStringLiteral("The room relay is unavailable. Leave and try again."));
}
