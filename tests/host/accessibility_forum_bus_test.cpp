// The forum through the accessibility bus alone, in the shipped build that
// reaches no forum service: the You tab's "Forum profile" row opens the
// "Forum" page, which says the forum is not open yet and leaves by its back
// button. (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"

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

} // namespace

TEST(AccessibilityForumBus, TheClosedForumIsReadAndLeftByActionsAlone)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start());
    QString tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("page tab \"You\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("page tab"), QStringLiteral("You"))) << qPrintable(tree);
    tree = tamsel.treeWhen([](const QString &t) { return has(t, QStringLiteral("push button \"Forum profile\" []")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Forum profile"))) << qPrintable(tree);

    const QString heading = QStringLiteral("heading \"The community forum opens soon.\" []");
    const QList<TreePiece> closed = {
        TreePiece::line(heading),
        TreePiece::line(QStringLiteral("label \"Ask questions, swap ideas, and share discoveries.\" []")),
        TreePiece::text(QStringLiteral("\"Forum\"")),
    };
    tree = tamsel.treeWithAll(closed);
    EXPECT_EQ(missingPieces(tree, closed), QStringList()) << qPrintable(tree) << tamsel.output().constData();
    // Nothing to browse or write: no discussion is offered.
    EXPECT_FALSE(tree.contains(QStringLiteral("Read discussion"))) << qPrintable(tree);

    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Back")));
    // Back on the You tab once its row shows again (the page slides away first).
    tree = tamsel.treeWhen(
        [&](const QString &t) {
            return !has(t, heading) && has(t, QStringLiteral("push button \"Forum profile\" []"));
        });
    EXPECT_FALSE(has(tree, heading)) << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("push button \"Forum profile\" []"))) << qPrintable(tree);
}
