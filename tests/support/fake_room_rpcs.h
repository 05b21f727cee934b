#pragma once

#include "support/fake_game_server.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class Clock;

// The room RPCs of the game server: "tamsel_room_register" keeps a room
// under a new six-character code, "tamsel_room_resolve" finds it by code and
// "tamsel_room_close" ends it. Answers carry the nine room-detail keys.
class FakeRoomRpcs {
public:
    struct Room {
        QString code;
        QString matchId;
        QString mode;
        std::optional<QString> categoryId;
        QString seed;
        int maxPlayers = 4;
        QDateTime expiresAt;
        QString hostUserId;
    };

    FakeRoomRpcs(FakeGameServer &server, std::shared_ptr<Clock> clock);

    // Rewrites the details of the next answers before they go out.
    std::function<void(nlohmann::json &)> editRegister;
    std::function<void(nlohmann::json &)> editResolve;
    // How long a room lives.
    qint64 lifetimeSeconds = 3600;
    // The seed every new room gets; empty: one derived from its match id.
    QString seed;

    const QHash<QString, Room> &rooms() const { return m_rooms; }
    const QStringList &closed() const { return m_closed; }
    static nlohmann::json details(const Room &room);

private:
    FakeGameServer::RpcReply registerRoom(const FakeGameServer::RpcCall &call);
    FakeGameServer::RpcReply resolve(const FakeGameServer::RpcCall &call);
    FakeGameServer::RpcReply close(const FakeGameServer::RpcCall &call);
    QString nextCode();

    std::shared_ptr<Clock> m_clock;
    QHash<QString, Room> m_rooms;
    QStringList m_closed;
    int m_counter = 0;
};
