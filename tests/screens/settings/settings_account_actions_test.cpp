#include "screens/settings/settings_account_actions.h"

#include "support/account_world.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

// The page went while the browser was open: the sign-in ends on its own
// and nobody is told.
TEST(SettingsAccountActions, APageThatWentDuringASignInIsNotTold)
{
    AccountWorld world;
    AccountService &account = world.start();
    world.signInAsGuest();
    waitForTask(account.initialize());
    world.browser.mode = ScriptedBrowser::Mode::Nothing;
    auto actions = std::make_unique<SettingsAccountActions>(account);
    int said = 0;
    QObject::connect(actions.get(), &SettingsAccountActions::said, [&] { ++said; });
    actions->signIn();
    ASSERT_TRUE(spinUntil([&] { return !world.browser.opened.isEmpty() && account.busy(); }, 15000));
    actions.reset();
    account.cancelSignIn();
    ASSERT_TRUE(spinUntil([&] { return !account.busy(); }, 15000));
    QCoreApplication::processEvents();
    EXPECT_EQ(said, 0);
    EXPECT_NE(account.snapshot().kind, PlatformAccountKind::recoverable);
}

// Signed in, then out: each said once, in order.
TEST(SettingsAccountActions, EachStepIsSaidOnce)
{
    AccountWorld world;
    AccountService &account = world.start();
    world.signInAsGuest();
    waitForTask(account.initialize());
    SettingsAccountActions actions(account);
    QStringList said;
    QObject::connect(&actions, &SettingsAccountActions::said, [&](const QString &message) { said << message; });
    actions.signIn();
    ASSERT_TRUE(spinUntil([&] { return said.size() == 1; }, 15000));
    EXPECT_EQ(account.snapshot().kind, PlatformAccountKind::recoverable);
    actions.signOut();
    ASSERT_TRUE(spinUntil([&] { return said.size() == 2; }, 15000));
    EXPECT_EQ(said, (QStringList{QStringLiteral("Signed in."), QStringLiteral("Signed out.")}));
}
