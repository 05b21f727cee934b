/*
 * Provides the shared setting for room tests: loopback servers on one fake clock, players added on
 * demand, and helpers that turn a failed task into a comparable text.
 */
#pragma once

#include "support/fake_game_server.h"
#include "support/fake_realtime_server.h"
#include "support/fake_room_rpcs.h"
#include "support/room_player.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A loopback game server with its realtime socket and room RPCs, and as many
// simulated players as a test asks for.
class RoomServerFixture : public ::testing::Test {
public:
    RoomPlayer &addPlayer(NakamaRelayedTransportOptions options = {})
    {
        // Exactly 12000 ms is replaced by 4000 ms, even when a test asks for it; other values are
        // kept.
        if (options.stepTimeout == std::chrono::milliseconds(12000))
            options.stepTimeout = std::chrono::milliseconds(4000);
        if (options.reconnectBackoff == std::chrono::milliseconds(500))
            options.reconnectBackoff = std::chrono::milliseconds(500);
        players.push_back(std::make_unique<RoomPlayer>(server, clock, quint32(players.size() + 1), std::move(options)));
        return *players.back();
    }

    template<typename T>
    static std::exception_ptr failure(QCoro::Task<T> task)
    {
        return failureOf(std::move(task));
    }

    static QString failureText(const std::exception_ptr &error)
    {
        try {
            // No exception gives an empty text, and rethrowing a null pointer is undefined. The
            // "other: " prefix keeps a different exception from matching an expected transport
            // message.
            if (error)
                std::rethrow_exception(error);
        } catch (const QuizRoomTransportException &e) {
            return e.message();
        } catch (const std::exception &e) {
            return QStringLiteral("other: ") + QString::fromUtf8(e.what());
        }
        return {};
    }

    // Order matters: the servers are built from the members above them, and the players, declared
    // last, are destroyed first.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeGameServer server{clock};
    FakeRealtimeServer realtime{server};
    FakeRoomRpcs rooms{server, clock};
    std::vector<std::unique_ptr<RoomPlayer>> players;
};
