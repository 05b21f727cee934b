#pragma once

#include "message_channel.h"
#include "services/account/account_service.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/storage/preferences_store.h"
#include "services/storage/secure_store.h"
#include "support/fake_account_rpcs.h"
#include "support/fake_game_server.h"
#include "support/fake_identity_provider.h"
#include "support/fixed_day_clock.h"
#include "support/memory_secure_storage.h"
#include "support/signal_tally.h"
#include "support/task_wait.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>

#include <memory>

// Everything a sign-in meets, over loopback: the game server with its
// account RPCs, the identity provider over TLS, a scripted system browser
// on the browser channel, the encrypted store in memory, and the real
// session and account services. start() makes fresh services over the same
// stores, as after a restart.
struct AccountWorld {
    AccountWorld()
    {
        browser.install(*channels);
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }

    NakamaServiceOptions sessionOptions()
    {
        NakamaServiceOptions o;
        o.endpoint = server.endpoint();
        o.serverKey = server.serverKey();
        o.allowPlainLoopback = true;
        o.requestTimeout = std::chrono::milliseconds(3000);
        o.preferences = preferences;
        o.secureStore = std::make_shared<SecureStore>(channels);
        o.clock = clock;
        o.random = std::make_shared<SeededRandom>(++seed);
        return o;
    }

    AccountServiceOptions accountOptions()
    {
        AccountServiceOptions o;
        o.redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
        o.oidc.issuer = idp.issuer();
        o.oidc.redirectUri = o.redirectUri;
        o.oidc.enrolledRedirectUri = o.redirectUri;
        o.channels = channels;
        o.clock = clock;
        o.random = std::make_shared<SeededRandom>(++seed);
        o.rpcLimit = rpcLimit;
        return o;
    }

    AccountService &start()
    {
        if (account)
            account->dispose();
        account.reset();
        session = std::make_shared<NakamaService>(deviceIds, sessionOptions());
        sessionSpy = std::make_unique<QSignalSpy>(session.get(), &NakamaService::changed);
        account = std::make_unique<AccountService>(session, accountOptions());
        accountSpy = std::make_unique<SignalTally>(account.get(), &AccountService::kindChanged,
                                                   &AccountService::busyChanged, &AccountService::errorChanged,
                                                   &AccountService::signedInChanged, &AccountService::generationChanged,
                                                   &AccountService::signInAttemptChanged);
        return *account;
    }

    // A guest session in use, as after the first start.
    QString signInAsGuest()
    {
        return waitForTask(session->ensureGuestSession()).userId;
    }

    std::optional<Json> envelope() const
    {
        const auto text = storage.value(QString::fromLatin1(SessionStore::kEnvelopeKey));
        if (!text)
            return std::nullopt;
        return json_util::tryParse(text->toUtf8());
    }

    QString currentUser() const
    {
        return session && session->currentSession() ? session->currentSession()->userId : QString();
    }

    quint32 seed = 1;
    std::chrono::milliseconds rpcLimit{3000};
    // A fixed day; the sign-in's own limits still run in real time.
    std::shared_ptr<Clock> clock = std::make_shared<FixedDayClock>();
    FakeGameServer server{clock};
    FakeAccountRpcs rpcs{server, clock};
    FakeIdentityProvider idp{clock};
    ScriptedBrowser browser;
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage storage{channels};
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<DeviceIdService> deviceIds =
        std::make_shared<DeviceIdService>(preferences, std::make_shared<SeededRandom>(99));
    quint16 port = 0;
    std::shared_ptr<NakamaService> session;
    std::unique_ptr<QSignalSpy> sessionSpy;
    std::unique_ptr<AccountService> account;
    // Every notification of the account service.
    std::unique_ptr<SignalTally> accountSpy;
};
