#pragma once

#include "services/referrals/referral_controller.h"
#include "services/referrals/referral_transport.h"

#include "support/fake_account.h"
#include "support/fake_referral_rpcs.h"
#include "support/nakama_service_fixture.h"

#include <QSignalSpy>

#include <chrono>
#include <memory>

// The referral programme over a loopback game server: the real session
// service, an account whose sign-ins are ticket sign-ins on that server,
// the real referral transport, and the server's referral RPC answering
// from its model of each account. The first sign-in is the game server's
// user `me`; `other` is another account with sessions of its own. A stalled
// answer ends with the session service's short limit; the controller's own
// limit is long unless a test times it out.
class ReferralFixture : public NakamaServiceFixture {
public:
    void SetUp() override
    {
        NakamaServiceFixture::SetUp();
        me = server.addUser(QStringLiteral("ada"));
        server.linkCustomId(FakeAccount::ticketFor(1), me);
        other = server.addUser(QStringLiteral("bea"));
        NakamaServiceOptions o = options();
        o.requestTimeout = kSessionLimit;
        service = std::make_unique<NakamaService>(deviceIds, o);
        spy = std::make_unique<QSignalSpy>(service.get(), &NakamaService::changed);
        nakama = std::shared_ptr<NakamaService>(service.get(), [](NakamaService *) {});
        account = std::make_shared<FakeAccount>(service.get());
        transport = std::make_shared<NativeReferralTransport>(account, nakama);
    }

    void signIn() { waitForTask(account->signIn()); }

    // What the server keeps for the account signed in first.
    FakeReferralRpcs::Account &mine() { return rpcs.account(me); }
    // The other account invites, from a session of its own; the code.
    QString invitationOfAnotherAccount()
    {
        const QString code = rpcs.inviteAs(other);
        EXPECT_EQ(code.size(), 64);
        return code;
    }

    // Waits until every stalled request sent so far has ended: a request of
    // the same length sent now ends after them, so none is still waiting
    // when the services go.
    void drainStalledRequests()
    {
        rpcs.queue(RpcReply::stalled());
        EXPECT_TRUE(failureOf(service->rpc(QString::fromLatin1(FakeReferralRpcs::kId))));
    }

    // Long enough for an ordinary request on a loaded machine; a stalled one ends by it.
    static constexpr std::chrono::milliseconds kSessionLimit{2500};

    // A controller over the fixture's transport, owning it.
    static constexpr std::chrono::milliseconds kShortLimit{300};
    std::unique_ptr<ReferralController> makeController(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        ReferralController::Options options;
        options.clock = clock;
        options.random = std::make_shared<SeededRandom>(++seed);
        options.requestLimit = limit;
        return std::make_unique<ReferralController>(true, transport, options);
    }

    QString me;
    QString other;
    std::shared_ptr<NakamaService> nakama;
    std::shared_ptr<FakeAccount> account;
    std::shared_ptr<NativeReferralTransport> transport;
    FakeReferralRpcs rpcs{server, clock};
};
