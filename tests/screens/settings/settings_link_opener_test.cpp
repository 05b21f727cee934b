#include "screens/settings/settings_link_opener.h"
#include "screens/settings/settings_links.h"

#include "channel_names.h"
#include "config/app_platform_config.h"
#include "message_channel.h"
#include "services/shell/user_feedback_launcher.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A URL launcher that records what it was asked and answers `opens`.
struct Launcher {
    Launcher()
    {
        channels->setHandler(QString::fromLatin1(Channels::urlLauncher),
                             [this](QString, QVariant arguments) -> QCoro::Task<QVariant> {
                                 asked << arguments.toMap().value(QStringLiteral("url")).toString();
                                 co_return opens;
                             });
    }
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    QStringList asked;
    bool opens = false;
};

} // namespace

// Nothing opened: the feedback row says so, a link row says where to go.
TEST(SettingsLinkOpener, WhatEachRowSaysWhenNothingOpens)
{
    Launcher launcher;
    SettingsLinkOpener opener(std::make_shared<UserFeedbackLauncher>(launcher.channels));
    QSignalSpy said(&opener, &SettingsLinkOpener::said);

    opener.openAppFeedback(QStringLiteral("2.1.0"));
    ASSERT_TRUE(spinUntil([&] { return said.size() == 1; }));
    EXPECT_EQ(said.takeFirst().first().toString(), QStringLiteral("Could not open your email app."));
    EXPECT_EQ(launcher.asked.size(), 1);

    for (const QString &which : {QStringLiteral("support"), QStringLiteral("terms")}) {
        SCOPED_TRACE(which.toStdString());
        const QString address = settingsLinkAddress(which, QStringLiteral("2.1.0"));
        opener.openLink(which, QStringLiteral("2.1.0"));
        ASSERT_TRUE(spinUntil([&] { return said.size() == 1; }));
        EXPECT_EQ(launcher.asked.last(), address);
        EXPECT_EQ(said.takeFirst().first().toString(), settingsLinkFailureText(address));
    }
}

TEST(SettingsLinkOpener, AnOpenedLinkSaysNothingAndAnUnknownRowOpensNothing)
{
    Launcher launcher;
    launcher.opens = true;
    SettingsLinkOpener opener(std::make_shared<UserFeedbackLauncher>(launcher.channels));
    QSignalSpy said(&opener, &SettingsLinkOpener::said);
    opener.openLink(QStringLiteral("other"), QString());
    opener.openLink(QStringLiteral("merch"), QString());
    opener.openAppFeedback(QString());
    ASSERT_TRUE(spinUntil([&] { return launcher.asked.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(launcher.asked.first(), settingsLinkAddress(QStringLiteral("merch"), QString()));
    EXPECT_TRUE(said.isEmpty());
}

// A build that cannot open anything: the links say where to go, the
// feedback row stays quiet.
TEST(SettingsLinkOpener, WithoutALauncherTheLinksSayWhereToGo)
{
    SettingsLinkOpener opener(nullptr);
    QSignalSpy said(&opener, &SettingsLinkOpener::said);
    opener.openAppFeedback(QString());
    opener.openLink(QStringLiteral("privacy"), QString());
    ASSERT_TRUE(spinUntil([&] { return !said.isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.first().first().toString(),
              settingsLinkFailureText(settingsLinkAddress(QStringLiteral("privacy"), QString())));
}

// The page went before the launcher answered: nobody is told.
TEST(SettingsLinkOpener, APageThatWentIsNotTold)
{
    auto channels = std::make_shared<ChannelRegistry>();
    Completion<bool> answer;
    int asked = 0;
    channels->setHandler(QString::fromLatin1(Channels::urlLauncher), [&](QString, QVariant) -> QCoro::Task<QVariant> {
        ++asked;
        co_return co_await answer.wait();
    });
    auto opener = std::make_unique<SettingsLinkOpener>(std::make_shared<UserFeedbackLauncher>(channels));
    int said = 0;
    QObject::connect(opener.get(), &SettingsLinkOpener::said, [&] { ++said; });
    opener->openLink(QStringLiteral("terms"), QString());
    opener->openAppFeedback(QString());
    ASSERT_TRUE(spinUntil([&] { return asked == 2; }));
    opener.reset();
    answer.setValue(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(said, 0);
}
