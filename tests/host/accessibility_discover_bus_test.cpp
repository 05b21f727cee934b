// The Discover tab through the accessibility bus alone: a screen reader user
// finds the collection the device saved, filters it by a chip, opens a story
// and a fact by their press actions and comes back.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"
#include "support/discover_releases.h"

#include <QJsonObject>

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

bool hasShowing(const QString &tree, const QString &start)
{
    for (const QString &l : tree.split(QLatin1Char('\n'))) {
        const QString line = l.trimmed();
        if (line.startsWith(start) && !line.contains(QStringLiteral("hidden")))
            return true;
    }
    return false;
}

} // namespace

TEST(AccessibilityDiscoverBus, TheSavedCollectionIsReadFilteredAndOpenedByActions)
{
    AccessibleTamsel tamsel;
    // The build reaches no game server: the release saved on the device is
    // what Discover shows.
    const QString envelope = QString::fromStdString(discover_releases::withStories().envelope().dump());
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true},
                                        {QStringLiteral("published_learning_v1"), envelope}}));
    ASSERT_TRUE(tamsel.start());
    QString tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("page tab \"Discover\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("page tab"), QStringLiteral("Discover"))) << qPrintable(tree);

    const QString market = QStringLiteral("push button \"Event notice: Summer market\"");
    tree = tamsel.treeWhen([&](const QString &t) { return hasShowing(t, market); });
    ASSERT_TRUE(hasShowing(tree, market)) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_TRUE(hasShowing(tree, QStringLiteral("heading \"Learn\""))) << qPrintable(tree);
    EXPECT_TRUE(hasShowing(tree, QStringLiteral("label \"Showing facts saved on this device. We couldn't check for updates.\"")))
        << qPrintable(tree);
    EXPECT_TRUE(tree.contains(QStringLiteral("\"Search Discover\""))) << qPrintable(tree);
    EXPECT_TRUE(tree.contains(QStringLiteral("\"Filter Discover by content type\""))) << qPrintable(tree);

    // The recipes chip leaves the recipe alone in the list.
    ASSERT_TRUE(tamsel.press(QStringLiteral("check box"), QStringLiteral("Recipes"))) << qPrintable(tree);
    tree = tamsel.treeWhen([&](const QString &t) { return !hasShowing(t, market); });
    EXPECT_TRUE(has(tree, QStringLiteral("check box \"Recipes\" [checked]"))) << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("check box \"All\" []"))) << qPrintable(tree);
    EXPECT_TRUE(hasShowing(tree, QStringLiteral("push button \"Recipe: Red lentil dal\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Recipe: Red lentil dal")));
    tree = tamsel.treeWhen([](const QString &t) { return hasShowing(t, QStringLiteral("heading \"Red lentil dal\"")); });
    ASSERT_TRUE(hasShowing(tree, QStringLiteral("heading \"Red lentil dal\""))) << qPrintable(tree);
    EXPECT_TRUE(hasShowing(tree, QStringLiteral("label \"• 2 cloves garlic\""))) << qPrintable(tree);
    // Below the fold, still in the tree.
    EXPECT_TRUE(tree.contains(QStringLiteral("push button \"Open source\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Back")));

    // Every story again, then the fact behind the feature.
    tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("\"All\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("check box"), QStringLiteral("All"))) << qPrintable(tree);
    const QString feature = QStringLiteral("push button \"Sourced fact: About b12\"");
    tree = tamsel.treeWhen([&](const QString &t) { return hasShowing(t, feature); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Sourced fact: About b12"))) << qPrintable(tree);
    tree = tamsel.treeWhen([](const QString &t) { return hasShowing(t, QStringLiteral("heading \"About b12\"")); });
    ASSERT_TRUE(hasShowing(tree, QStringLiteral("heading \"About b12\""))) << qPrintable(tree);
    EXPECT_TRUE(hasShowing(tree, QStringLiteral("push button \"Practice this fact\""))) << qPrintable(tree);
    EXPECT_TRUE(hasShowing(tree, QStringLiteral("heading \"Explore the source\""))) << qPrintable(tree);
}
