// The Community tab and the referrals page through the accessibility bus
// alone, in the shipped build that reaches no game server: the tab's
// headings and buttons, the board saying it needs a game server, the forum entry
// opening the forum; the referrals page's headline, what it says of sign-in and
// the code field with its hint and count, each found and pressed as a screen
// reader user does.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

bool has(const QString &tree, const QString &line)
{
    for (const QString &l : tree.split(QLatin1Char('\n'))) {
        if (l.trimmed() == line)
            return true;
    }
    return false;
}

// A line of that start, on screen or scrolled out of view.
bool shows(const QString &tree, const QString &start)
{
    for (const QString &l : tree.split(QLatin1Char('\n'))) {
        if (l.trimmed().startsWith(start))
            return true;
    }
    return false;
}

} // namespace

TEST(AccessibilityCommunityBus, TheCommunityTabAndTheReferralsPageByActionsAlone)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start());
    QString tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("page tab \"Community\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("page tab"), QStringLiteral("Community"))) << qPrintable(tree);

    // This build has no game server: the board says it needs one and offers
    // no retry that could never work.
    const QList<TreePiece> serverless = {
        TreePiece::line(QStringLiteral("heading \"Community\" []")),
        TreePiece::line(QStringLiteral("heading \"Got a minute?\" []")),
        TreePiece::starting(QStringLiteral("push button \"Open today’s Daily\"")),
        TreePiece::starting(QStringLiteral("push button \"Community forum\"")),
        TreePiece::line(QStringLiteral("heading \"Not available here\" []")),
    };
    tree = tamsel.treeWithAll(serverless);
    EXPECT_EQ(missingPieces(tree, serverless), QStringList()) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_FALSE(has(tree, QStringLiteral("push button \"Retry\" []"))) << qPrintable(tree);

    // The forum entry opens the forum, and back returns.
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Community forum")));
    const QString closed = QStringLiteral("heading \"The community forum opens soon.\" []");
    tree = tamsel.treeWhen([&](const QString &t) { return has(t, closed); });
    EXPECT_TRUE(has(tree, closed)) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Back")));
    tree = tamsel.treeWhen([&](const QString &t) { return !has(t, closed); });

    // The referrals page from the You tab.
    ASSERT_TRUE(tamsel.press(QStringLiteral("page tab"), QStringLiteral("You")));
    tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("push button \"Referrals\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Referrals"))) << qPrintable(tree);
    const QList<TreePiece> referrals = {
        TreePiece::line(QStringLiteral("heading \"Three invitations, shared curiosity\" []")),
        TreePiece::line(QStringLiteral("heading \"Have an invitation code?\" []")),
        TreePiece::starting(QStringLiteral("text \"Invitation code\" [editable")),
        TreePiece::line(QStringLiteral("heading \"Referrals\" []")),
        // This build offers no account sign-in, and the page says so.
        TreePiece::line(QStringLiteral("label \"Referrals are not available on this device.\" []")),
    };
    tree = tamsel.treeWithAll(referrals);
    EXPECT_EQ(missingPieces(tree, referrals), QStringList()) << qPrintable(tree);
    // The field's hint and count are read with it.
    EXPECT_EQ(tamsel.description(QStringLiteral("text"), QStringLiteral("Invitation code")),
              QStringLiteral("Paste the 64-character code. Accepting always needs your confirmation. 0 of 64 characters"));
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Back")));
    tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("push button \"Referrals\"")); });
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Referrals\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.stop());
}
