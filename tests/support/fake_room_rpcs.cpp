/*
 * Keeps rooms in memory behind three RPCs that share one table keyed by room code. Registering
 * stores a room under a fresh code with the caller as host, resolving looks it up by that code,
 * and closing removes it for its host only. Register and resolve build their answers with
 * details(), so both describe a room alike unless an edit hook changes the JSON.
 */
#include "support/fake_room_rpcs.h"

#include "utils/clock.h"

#include <QCryptographicHash>

namespace {
using Json = nlohmann::json;
using RpcReply = FakeGameServer::RpcReply;

// Parses without exceptions; broken JSON and values other than an object both come out as nullopt.
std::optional<Json> payloadOf(const FakeGameServer::RpcCall &call)
{
    Json value = Json::parse(call.payload.toStdString(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

QString hexOf(const QByteArray &input)
{
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}
} // namespace

// The handlers capture this, so the object must outlive the calls the server makes to them.
FakeRoomRpcs::FakeRoomRpcs(FakeGameServer &server, std::shared_ptr<Clock> clock) : m_clock(std::move(clock))
{
    server.setRpc(QStringLiteral("tamsel_room_register"), [this](const auto &call) { return registerRoom(call); });
    server.setRpc(QStringLiteral("tamsel_room_resolve"), [this](const auto &call) { return resolve(call); });
    server.setRpc(QStringLiteral("tamsel_room_close"), [this](const auto &call) { return close(call); });
}

// Writes a number in base 32 with an alphabet that omits I, O, 0 and 1. Counter 1 gives 112648,
// whose remainder 8 picks J, and the whole code is JAPC98.
QString FakeRoomRpcs::nextCode()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    int n = ++m_counter * 7919 + 104729;
    QString code;
    for (int i = 0; i < 6; ++i) {
        code.append(alphabet.at(n % alphabet.size()));
        n /= int(alphabet.size());
        // Without this the number would run down to zero and the last characters of early codes
        // would all be A.
        n += i * 31;
    }
    return code;
}

Json FakeRoomRpcs::details(const Room &room)
{
    Json out = Json::object();
    out["room_code"] = room.code.toStdString();
    out["match_id"] = room.matchId.toStdString();
    out["quiz_mode"] = room.mode.toStdString();
    out["category_id"] = room.categoryId ? Json(room.categoryId->toStdString()) : Json(nullptr);
    out["question_seed"] = room.seed.toStdString();
    // Derived from the seed alone, so equal seeds carry equal signatures.
    out["seed_signature"] = hexOf(room.seed.toUtf8() + "signed").toStdString();
    out["protocol_version"] = 1;
    out["max_players"] = room.maxPlayers;
    out["expires_at"] = room.expiresAt.toString(Qt::ISODate).toStdString();
    return out;
}

RpcReply FakeRoomRpcs::registerRoom(const FakeGameServer::RpcCall &call)
{
    const auto payload = payloadOf(call);
    if (!payload || !payload->contains("match_id") || !(*payload)["match_id"].is_string())
        return RpcReply::error(3, QStringLiteral("invalid room request"));
    Room room;
    room.code = nextCode();
    room.matchId = QString::fromStdString((*payload)["match_id"].get<std::string>());
    room.mode = QString::fromStdString(payload->value("quiz_mode", std::string("mixed")));
    const auto category = payload->find("category_id");
    if (category != payload->end() && category->is_string())
        room.categoryId = QString::fromStdString(category->get<std::string>());
    // A seed set by the test wins; otherwise the match id decides it, so the same match gets the
    // same 32 characters each time.
    room.seed = seed.isEmpty() ? hexOf(room.matchId.toUtf8()).left(32) : seed;
    room.maxPlayers = payload->value("max_players", 4);
    room.expiresAt = m_clock->nowUtc().addSecs(lifetimeSeconds);
    room.hostUserId = call.userId;
    m_rooms.insert(room.code, room);
    Json out = details(room);
    // Runs after the room is stored, so an edit changes this reply but not what resolve finds.
    if (editRegister)
        editRegister(out);
    return RpcReply::ok(QString::fromStdString(out.dump()));
}

RpcReply FakeRoomRpcs::resolve(const FakeGameServer::RpcCall &call)
{
    const auto payload = payloadOf(call);
    // A malformed payload gives an empty code and ends in the not-found reply.
    const QString code = payload ? QString::fromStdString(payload->value("room_code", std::string())) : QString();
    const auto room = m_rooms.constFind(code);
    if (room == m_rooms.constEnd())
        return RpcReply::error(5, QStringLiteral("Room not found."));
    Json out = details(*room);
    if (editResolve)
        editResolve(out);
    return RpcReply::ok(QString::fromStdString(out.dump()));
}

RpcReply FakeRoomRpcs::close(const FakeGameServer::RpcCall &call)
{
    const auto payload = payloadOf(call);
    const QString code = payload ? QString::fromStdString(payload->value("room_code", std::string())) : QString();
    const auto room = m_rooms.constFind(code);
    // An unknown room and another user's room get the same error.
    if (room == m_rooms.constEnd() || room->hostUserId != call.userId)
        return RpcReply::error(7, QStringLiteral("Not the room's host."));
    // Removing the entry invalidates `room`, so the lines from here on use only the separate
    // `code`.
    m_rooms.remove(code);
    m_closed.append(code);
    return RpcReply::ok(QStringLiteral("{}"));
}
