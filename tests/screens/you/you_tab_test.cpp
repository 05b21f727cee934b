// The You tab offscreen over the composed services, in a build without
// sign-in or forum (the default one) and in one with both: the page says
// only what the build offers, and what it says agrees with the settings
// page and the forum page it opens.
#include "support/screen_host.h"

#include <QAccessible>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

const QString kYouFile = QStringLiteral("screens/you/YouTab.qml");

struct Build {
    const char *name;
    bool signIn;
    bool forum;
    const char *intro;
    const char *settingsSubtitle;
};

std::unique_ptr<ScreenHost> hostFor(const Build &build)
{
    return std::make_unique<ScreenHost>(QSize(480, 900), [&build](AppServices::RootOptions &options) {
        if (build.signIn)
            options.account.redirectUri = QStringLiteral("http://127.0.0.1:17745/callback");
        // Nothing listens there: the forum is wired, not reached.
        if (build.forum)
            options.forumEndpoints = AppServices::RootOptions::ForumEndpoints{
                QUrl(QStringLiteral("https://127.0.0.1:9/app-platform/v1/forum/public")),
                QUrl(QStringLiteral("https://127.0.0.1:9/app-platform/v1/native/forum"))};
    });
}

} // namespace

TEST(YouTab, SaysOnlyWhatTheBuildOffers)
{
    const Build builds[] = {
        {"default, offline", false, false,
         "Your quiz progress stays on this device. Sounds, theme and other preferences are in Settings.",
         "Sounds, theme and preferences"},
        {"with sign-in and forum", true, true,
         "Your quiz progress stays on this device. Sign in and manage your account in Settings.",
         "Sign-in, sounds, theme and preferences"},
    };
    for (const Build &build : builds) {
        SCOPED_TRACE(build.name);
        auto host = hostFor(build);
        ASSERT_TRUE(host->loadPages()) << host->warnings().toStdString();
        ASSERT_TRUE(host->openPage(kYouFile, QStringLiteral("youTab")));
        EXPECT_EQ(host->text(QStringLiteral("youIntro")), QString::fromUtf8(build.intro));
        EXPECT_EQ(host->text(QStringLiteral("you_settings_subtitle")), QString::fromUtf8(build.settingsSubtitle));

        // The forum profile row keeps its words and says when there is no forum.
        QQuickItem *row = host->find(QStringLiteral("you_forum_profile"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->property("subtitle").toString(), QStringLiteral("Review your public name and visibility"));
        QQuickItem *note = host->find(QStringLiteral("you_forum_profile_note"));
        const QString noteText = QStringLiteral("Not available here: this version of Tamsel isn\u2019t connected to the forum.");
        if (build.forum) {
            EXPECT_EQ(note, nullptr);
        } else {
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->property("text").toString(), noteText);
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(row);
            ASSERT_NE(reader, nullptr);
            EXPECT_TRUE(reader->text(QAccessible::Description).endsWith(noteText))
                << reader->text(QAccessible::Description).toStdString();
            host->pictures(QStringLiteral("you_offline_480"));
        }
        EXPECT_TRUE(host->harness.warnings().isEmpty()) << host->warnings().toStdString();
    }
}

// In the default build the settings page the tab points to says sign-in is
// not available, and the forum profile page says why there is no profile.
TEST(YouTab, TheOfflinePagesItOpensAgreeWithIt)
{
    const Build offline{"default, offline", false, false, "", ""};
    auto host = hostFor(offline);
    ASSERT_TRUE(host->loadPages()) << host->warnings().toStdString();
    ASSERT_TRUE(host->openPage(kYouFile, QStringLiteral("youTab")));

    ASSERT_TRUE(host->clicks.click(QStringLiteral("you_settings")));
    ASSERT_NE(host->clicks.waitFor(QStringLiteral("settingsSignInUnavailable")), nullptr);
    EXPECT_TRUE(spinUntil([&] { return !host->harness.root()->property("busy").toBool(); }));
    ASSERT_TRUE(host->clicks.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(spinUntil([&] { return !host->find(QStringLiteral("you_settings_page")); }));

    ASSERT_TRUE(host->clicks.click(QStringLiteral("you_forum_profile")));
    ASSERT_NE(host->clicks.waitFor(QStringLiteral("forumProfileUnavailable")), nullptr);
    EXPECT_NE(host->find(QStringLiteral("forum_closed_card")), nullptr);
    EXPECT_EQ(host->text(QStringLiteral("forumProfileUnavailable")),
              QStringLiteral("Your forum profile isn\u2019t available: this version of Tamsel isn\u2019t connected to "
                             "the forum, so there is no public name or visibility to review."));
    EXPECT_TRUE(spinUntil([&] { return !host->harness.root()->property("busy").toBool(); }));
    host->pictures(QStringLiteral("you_forum_profile_offline_480"));
    EXPECT_TRUE(host->harness.warnings().isEmpty()) << host->warnings().toStdString();
}
