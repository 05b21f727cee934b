// Eight players in one live room over the loopback game server's realtime
// socket: how long the host's "next question" takes to reach the last guest,
// and how many room messages per second one coordinator handles.
#include "bench_support.h"
#include "utils/random_source.h"

#include "support/fake_game_server.h"
#include "support/fake_realtime_server.h"
#include "support/fake_room_rpcs.h"
#include "support/room_player.h"

#include "services/content/question_service.h"
#include "services/rooms/room_quiz_coordinator.h"
#include "services/storage/asset_store.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kPlayers = 8;

QByteArray bankJson()
{
    nlohmann::json list = nlohmann::json::array();
    for (int id = 1; id <= 40; ++id) {
        list.push_back({{"id", id},
                        {"category", "plants"},
                        {"subcategory", "s" + std::to_string(id)},
                        {"question", "Question " + std::to_string(id) + "?"},
                        {"options", {"A", "B", "C"}},
                        {"correct_index", 0},
                        {"explanation", "Because."},
                        {"difficulty", 3}});
    }
    return QByteArray::fromStdString(list.dump());
}

std::shared_ptr<QuestionService> bank()
{
    return std::make_shared<QuestionService>(AssetStore::inMemory({{QStringLiteral("assets/questions.json"), bankJson()}}),
                                             PreferencesStore::inMemory(), Clock::system(),
                                             RandomSource::secure());
}

bool spin(const std::function<bool()> &done, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

template<typename T>
void run(QCoro::Task<T> task)
{
    bool finished = false;
    [](QCoro::Task<T> inner, bool *flag) -> QCoro::Task<> {
        co_await std::move(inner);
        *flag = true;
    }(std::move(task), &finished);
    spin([&] { return finished; });
}

// One room of eight over the loopback server; rebuilt when its five questions are used up.
struct Room {
    std::shared_ptr<Clock> clock = Clock::system();
    FakeGameServer server{clock};
    FakeRealtimeServer realtime{server};
    FakeRoomRpcs rooms{server, clock};
    std::vector<std::unique_ptr<RoomPlayer>> players;
    std::vector<std::unique_ptr<RoomQuizCoordinator>> seats;

    Room()
    {
        for (int i = 0; i < kPlayers; ++i) {
            players.push_back(std::make_unique<RoomPlayer>(server, clock, quint32(i + 1)));
            seats.push_back(std::make_unique<RoomQuizCoordinator>(bank(), players.back()->transport, kPlayers));
        }
    }
    RoomQuizCoordinator &host() { return *seats[0]; }

    bool open()
    {
        for (auto &seat : seats)
            run(seat->leave());
        run(host().host());
        if (host().phase() != RoomQuizPhase::lobby)
            return false;
        for (int i = 1; i < kPlayers; ++i)
            run(seats[size_t(i)]->join(host().descriptor()->roomCode));
        if (!spin([&] { return host().memberCount() == kPlayers; }))
            return false;
        run(host().start());
        return spin([&] { return everyoneOn(0); });
    }

    bool everyoneOn(int index)
    {
        for (auto &seat : seats) {
            if (seat->phase() != RoomQuizPhase::question || seat->questionIndex() != index)
                return false;
        }
        return true;
    }
};

void nextQuestionToLastGuest(benchmark::State &state)
{
    Room room;
    if (!room.open()) {
        state.SkipWithError("the room did not open");
        return;
    }
    for (auto _ : state) {
        if (room.host().questionIndex() == 4 && !room.open()) {
            state.SkipWithError("the room did not reopen");
            return;
        }
        run(room.host().answer(0));
        const int target = room.host().questionIndex() + 1;
        const auto start = std::chrono::steady_clock::now();
        run(room.host().next());
        if (!spin([&] { return room.everyoneOn(target); })) {
            state.SkipWithError("a guest never reached the next question");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(nextQuestionToLastGuest)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A transport that hands the coordinator events straight away.
class DirectTransport : public QuizRoomTransport {
public:
    QuizRoomDescriptor room;
    QCoro::Task<QuizRoomDescriptor> create(QuizRoomCreateOptions) override { co_return room; }
    QCoro::Task<QuizRoomMembership> join(QString) override { co_return QuizRoomMembership{room, kPlayers}; }
    QCoro::Task<> send(QString, OrderedJson) override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
    void deliver(const QuizRoomEvent &event) { emit roomEvent(stamped(event)); }
};

void coordinatorMessages(benchmark::State &state)
{
    constexpr int kBatch = 1000;
    auto transport = std::make_shared<DirectTransport>();
    transport->room.roomCode = QStringLiteral("ABC2DE");
    transport->room.matchId = QStringLiteral("bench-match.");
    transport->room.questionSeed = QString(32, QLatin1Char('a'));
    transport->room.maxPlayers = kPlayers;
    RoomQuizCoordinator guest(bank(), transport, kPlayers);
    run(guest.join(QStringLiteral("ABC2DE")));
    OrderedJson ids = OrderedJson::array({1, 2, 3, 4, 5});
    transport->deliver(QuizRoomEvent{QuizRoomMessageEvent{
        QStringLiteral("quiz_snapshot"), {{"question_ids", ids}, {"question_index", 0}, {"status", "active"}}}});
    spin([&] { return guest.phase() == RoomQuizPhase::question; });
    const QuizRoomEvent answer{QuizRoomMessageEvent{
        QStringLiteral("quiz_answer"), {{"question_index", 0}, {"answer_index", 1}, {"correct", false}}}};
    for (auto _ : state) {
        const int before = guest.answersSeen();
        for (int i = 0; i < kBatch; ++i)
            transport->deliver(answer);
        if (!spin([&] { return guest.answersSeen() == before + kBatch; })) {
            state.SkipWithError("messages were lost");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["messages_per_second"] =
        benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}
// In the same unit as the latency above, so their ratio reads directly.
BENCHMARK(coordinatorMessages)->Iterations(20)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksWithRatios(argc, argv,
        { { "next question to the last of 8 guests / 1000 coordinator messages",
            { "nextQuestionToLastGuest/iterations:40/manual_time", "coordinatorMessages/iterations:20/real_time" } } });
}
