#pragma once

#include "screens/referrals/referral_prompt.h"

#include "support/referral_fixture.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>

// The referrals page's parts over the real referral controller and
// transport, the loopback game server's referral RPC and a fake account.
class ReferralsPageFixture : public ReferralFixture {
public:
    static inline const QString kCode
        = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

    void SetUp() override
    {
        ReferralFixture::SetUp();
        account->configured = true;
    }
    void TearDown() override { controller.reset(); }

    // The controller the parts work with (it owns the fixture's transport: one per test).
    void useController() { controller = makeController(); }
    // Signed in and the programme loaded, as the page loads it when it opens.
    void loadSignedIn()
    {
        useController();
        signIn();
        waitForTask(controller->initialize());
        ASSERT_TRUE(spinUntil([&] { return controller->snapshot().has_value() && !controller->busy(); }));
    }
    // The page's dialog answered as the person would.
    static void answerPromptWith(ReferralPrompt &prompt, bool yes)
    {
        ASSERT_TRUE(spinUntil([&] { return !prompt.title().isEmpty(); }));
        prompt.answer(yes);
    }

    std::unique_ptr<ReferralController> controller;
};
