#pragma once

#include "services/referrals/referral_controller.h"
#include "services/referrals/referral_transport.h"

#include "support/fake_account.h"
#include "support/fake_referral_rpcs.h"
#include "support/nakama_service_fixture.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <chrono>
#include <memory>

// The real transport, counting its requests still under way, so a test that
// held answers back can wait for their requests to end.
class CountedReferralTransport : public NativeReferralTransport {
public:
    CountedReferralTransport(std::shared_ptr<AccountPort> account, std::shared_ptr<NakamaService> session,
                             std::shared_ptr<int> underWay)
        : NativeReferralTransport(std::move(account), std::move(session)), m_underWay(std::move(underWay))
    {
    }
    QCoro::Task<Json> referralRequest(OrderedJson request) override
    {
        const std::shared_ptr<int> underWay = m_underWay;
        ++*underWay;
        const auto ended = qScopeGuard([underWay] { --*underWay; });
        QCoro::Task<Json> sent = NativeReferralTransport::referralRequest(std::move(request));
        co_return co_await std::move(sent);
    }

private:
    std::shared_ptr<int> m_underWay;
};

// The referral programme over a loopback game server: the real session
// service, an account whose sign-ins are ticket sign-ins on that server,
// the real referral transport, and the server's referral RPC answering
// from its model of each account. The first sign-in is the game server's
// user `me`; `other` is another account with sessions of its own. An
// answer a test holds back comes when it releases it; the controller's own
// limit is long unless a test times it out.
class ReferralFixture : public NakamaServiceFixture {
public:
    void SetUp() override
    {
        NakamaServiceFixture::SetUp();
        me = server.addUser(QStringLiteral("ada"));
        server.linkCustomId(FakeAccount::ticketFor(1), me);
        other = server.addUser(QStringLiteral("bea"));
        start();
        nakama = std::shared_ptr<NakamaService>(service.get(), [](NakamaService *) {});
        account = std::make_shared<FakeAccount>(service.get());
        transport = makeTransport();
    }

    // The real transport over the fixture's account and session service.
    std::shared_ptr<NativeReferralTransport> makeTransport()
    {
        return std::make_shared<CountedReferralTransport>(account, nakama, requestsUnderWay);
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

    // An answer the server holds back until releaseHeldAnswers(): the
    // controller gives up on it first.
    static RpcReply heldAnswer() { return RpcReply::held(RpcReply::empty()); }
    // Sends every held answer and waits until each referral request has
    // ended, so none is still waiting when the services go.
    void releaseHeldAnswers()
    {
        server.http().releaseHeld();
        EXPECT_TRUE(spinUntil([&] { return *requestsUnderWay == 0; })) << *requestsUnderWay << " still under way";
    }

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
    std::shared_ptr<int> requestsUnderWay = std::make_shared<int>(0);
    std::shared_ptr<NativeReferralTransport> transport;
    FakeReferralRpcs rpcs{server, clock};
};
