/*
 * Builds a complete client for one simulated player, so that a test can put several in the same
 * room. The constructor wires preferences, secure store and device ids into a session service, and
 * the session into a room transport. Events from the transport are appended to one list, which
 * eventsOf(), states() and notices() filter without changing it.
 */
#pragma once

#include "message_channel.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/rooms/nakama_relayed_transport.h"
#include "services/storage/preferences_store.h"
#include "services/storage/secure_store.h"
#include "support/fake_game_server.h"
#include "support/memory_secure_storage.h"
#include "utils/random_source.h"

#include <QList>

#include <memory>

// One simulated player: a device of its own (preferences, secure store,
// device id), so its own guest account, session and token on the fake game
// server, and its own room transport.
struct RoomPlayer {
    RoomPlayer(FakeGameServer &server, std::shared_ptr<Clock> clock, quint32 seed,
               NakamaRelayedTransportOptions transportOptions = {})
    {
        NakamaServiceOptions options;
        options.endpoint = server.endpoint();
        options.serverKey = server.serverKey();
        options.allowPlainLoopback = true;
        options.requestTimeout = std::chrono::milliseconds(5000);
        // The same store backs the session and the device id service, so both see one device.
        options.preferences = preferences;
        options.secureStore = std::make_shared<SecureStore>(channels);
        options.clock = clock;
        options.random = std::make_shared<SeededRandom>(seed);
        // Derives a second seed so the device ids and the session draw from different random
        // streams: seed 1 gives 7932 here. The arithmetic is unsigned, so a large seed wraps
        // harmlessly.
        deviceIds = std::make_shared<DeviceIdService>(preferences, std::make_shared<SeededRandom>(seed * 7919u + 13u));
        session = std::make_shared<NakamaService>(deviceIds, std::move(options));
        // A clock set by the caller wins; otherwise the transport shares the session's clock.
        if (!transportOptions.clock)
            transportOptions.clock = clock;
        transport = std::make_shared<NakamaRelayedTransport>(session, std::move(transportOptions));
        // The page under test may keep the transport after this player goes.
        QObject::connect(transport.get(), &QuizRoomTransport::roomEvent, &receiver,
                         [this](const QuizRoomEvent &event) { events.append(event); });
    }

    // Empty while there is no current session, as is token().
    QString userId() const { return session->currentSession() ? session->currentSession()->userId : QString(); }
    QString token() const { return session->currentSession() ? session->currentSession()->token : QString(); }

    // Returns copies of the events of type T, in order of arrival.
    template<typename T>
    QList<T> eventsOf() const
    {
        QList<T> found;
        for (const QuizRoomEvent &event : events) {
            if (const T *e = event.as<T>())
                found.append(*e);
        }
        return found;
    }
    QList<QuizRoomTransportState> states() const
    {
        QList<QuizRoomTransportState> found;
        for (const auto &e : eventsOf<QuizRoomStateEvent>())
            found.append(e.state);
        return found;
    }
    QStringList notices() const
    {
        QStringList found;
        for (const auto &e : eventsOf<QuizRoomErrorEvent>())
            found.append(e.message);
        return found;
    }

    // Declared before `storage`, whose initializer uses it; members are built in declaration
    // order.
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage{channels};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<DeviceIdService> deviceIds;
    std::shared_ptr<NakamaService> session;
    std::shared_ptr<NakamaRelayedTransport> transport;
    QList<QuizRoomEvent> events;
    QObject receiver; // last: goes first, and its connection with it
};
