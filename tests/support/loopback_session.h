#pragma once

#include "message_channel.h"
#include "services/backend/nakama_service.h"
#include "services/storage/preferences_store.h"
#include "services/storage/secure_store.h"
#include "support/fake_game_server.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <chrono>
#include <memory>

// Room for an ordinary exchange on a loaded machine under the sanitizers; a
// test that stalls an answer on purpose sets a shorter limit of its own.
inline constexpr std::chrono::milliseconds kLoopbackRequestLimit{15000};

// The session service's options over a loopback game server, as tests that
// compose services by hand set them: plain HTTP to the loopback allowed, the
// secrets in the store behind `channels` (a MemorySecureStorage answers
// there), the test's clock and a seeded random. A stalled answer ends after
// `requestTimeout`.
inline NakamaServiceOptions loopbackSessionOptions(const FakeGameServer &server,
                                                   std::shared_ptr<PreferencesStore> preferences,
                                                   const std::shared_ptr<ChannelRegistry> &channels,
                                                   std::shared_ptr<Clock> clock,
                                                   std::chrono::milliseconds requestTimeout = kLoopbackRequestLimit,
                                                   quint32 seed = 3)
{
    NakamaServiceOptions o;
    o.endpoint = server.endpoint();
    o.serverKey = server.serverKey();
    o.allowPlainLoopback = true;
    o.requestTimeout = requestTimeout;
    o.preferences = std::move(preferences);
    o.secureStore = std::make_shared<SecureStore>(channels);
    o.clock = std::move(clock);
    o.random = std::make_shared<SeededRandom>(seed);
    return o;
}
