/*
 * Checks when the consent controller notifies its listeners and that disposal silences it. The
 * fixture layers a fake account and a session port over one service, feeds both to a native
 * transport and puts the controller on top with a spy on its signal. A notification from below
 * should pass upward only if the account stamp really changed. Disposal reaches the transport only
 * if the controller owns it.
 */
#include "services/referrals/public_referral_consent.h"

#include "support/fake_account.h"
#include "support/nakama_service_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using Kind = AccountPort::Kind;

class PublicReferralConsentTest : public NakamaServiceFixture {
public:
    void SetUp() override
    {
        NakamaServiceFixture::SetUp();
        start();
        // The empty deleter makes this a borrowed handle: the fixture's own service pointer still
        // destroys the object, and a default deleter would free it twice.
        nakama = std::shared_ptr<NakamaService>(service.get(), [](NakamaService *) {});
        account = std::make_shared<FakeAccount>(service.get());
        transport = std::make_shared<NativePublicReferralConsentTransport>(account,
                                                                           std::make_shared<NakamaSessionPort>(nakama));
        controller = std::make_unique<PublicReferralConsentController>(true, transport);
        // Created last, so nothing that happens during the setup is counted.
        spy = std::make_unique<QSignalSpy>(controller.get(), &PublicReferralConsentController::changed);
    }

    void waitForGuest() { waitForTask(service->ensureGuestSession()); }

    // Members are destroyed from the bottom up: the spy goes before the controller and the
    // controller before the transport.
    std::shared_ptr<NakamaService> nakama;
    std::shared_ptr<FakeAccount> account;
    std::shared_ptr<NativePublicReferralConsentTransport> transport;
    std::unique_ptr<PublicReferralConsentController> controller;
    std::unique_ptr<QSignalSpy> spy;
};

// One notification for each new stamp; notifications that leave the stamp
// as it was pass silently.
TEST_F(PublicReferralConsentTest, NotifiesOnceForEachNewAccountStamp)
{
    // The rows run on one controller, so their order matters: each starts from the stamp the row
    // above left behind.
    const struct {
        const char *name;
        std::function<void(PublicReferralConsentTest &)> step;
        int notifications;
    } steps[] = {
        {"an account notification that changes nothing", [](auto &t) { t.account->touch(); }, 0},
        {"a session notification that changes nothing", [](auto &t) { emit t.nakama->changed(); }, 0},
        {"the account becomes signed in", [](auto &t) { t.account->set(Kind::recoverable, false); }, 1},
        {"a silent change, then a notification", [](auto &t) {
             // Passing false withholds the notification, so the one expected count has to come
             // from the touch that follows.
             t.account->bumpGeneration(false);
             t.account->touch();
         }, 1},
        {"the session's user appears", [](auto &t) { t.waitForGuest(); }, 1},
        // Its start, the session's end, its end.
        {"a sign-out", [](auto &t) { waitForTask(t.account->signOut()); }, 3},
    };
    for (const auto &s : steps) {
        const int before = spy->count();
        s.step(*this);
        EXPECT_EQ(spy->count() - before, s.notifications) << s.name;
    }
}

TEST_F(PublicReferralConsentTest, InitializeAndRefreshSendNothingAndNotifyNobody)
{
    waitForTask(controller->initialize());
    waitForTask(controller->refresh());
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(PublicReferralConsentTest, AfterDisposeAnAccountChangeNotifiesNobody)
{
    controller->dispose();
    EXPECT_TRUE(controller->isDisposed());
    EXPECT_TRUE(transport->isDisposed()) << "owned";
    account->set(Kind::recoverable, false);
    account->bumpGeneration(true);
    EXPECT_EQ(spy->count(), 0);

    auto kept = std::make_shared<NativePublicReferralConsentTransport>(account,
                                                                       std::make_shared<NakamaSessionPort>(nakama));
    PublicReferralConsentController borrowing(false, kept);
    borrowing.dispose();
    EXPECT_FALSE(kept->isDisposed()) << "not owned";
}
