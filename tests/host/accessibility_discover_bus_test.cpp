// The Discover tab through the accessibility bus alone: a screen reader user
// finds the collection the device saved, filters it by a chip, opens a story
// and a fact by their press actions and comes back.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"
#include "support/discover_releases.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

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
    const QList<TreePiece> learn = {
        TreePiece::showing(market),
        TreePiece::showing(QStringLiteral("heading \"Learn\"")),
        TreePiece::showing(QStringLiteral("label \"Showing facts saved on this device. We couldn't check for updates.\"")),
        TreePiece::text(QStringLiteral("\"Search Discover\"")),
        TreePiece::text(QStringLiteral("\"Filter Discover by content type\"")),
    };
    tree = tamsel.treeWithAll(learn);
    ASSERT_TRUE(hasShowing(tree, market)) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_EQ(missingPieces(tree, learn), QStringList()) << qPrintable(tree);

    // The recipes chip leaves the recipe alone in the list.
    ASSERT_TRUE(tamsel.press(QStringLiteral("check box"), QStringLiteral("Recipes"))) << qPrintable(tree);
    const QList<TreePiece> recipes = {
        TreePiece::no(TreePiece::showing(market)),
        TreePiece::line(QStringLiteral("check box \"Recipes\" [checked]")),
        TreePiece::line(QStringLiteral("check box \"All\" []")),
        TreePiece::showing(QStringLiteral("push button \"Recipe: Red lentil dal\"")),
    };
    tree = tamsel.treeWithAll(recipes);
    EXPECT_EQ(missingPieces(tree, recipes), QStringList()) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Recipe: Red lentil dal")));
    const QList<TreePiece> recipe = {
        TreePiece::showing(QStringLiteral("heading \"Red lentil dal\"")),
        TreePiece::showing(QStringLiteral("label \"• 2 cloves garlic\"")),
        // Below the fold, still in the tree.
        TreePiece::text(QStringLiteral("push button \"Open source\"")),
    };
    tree = tamsel.treeWithAll(recipe);
    ASSERT_TRUE(hasShowing(tree, QStringLiteral("heading \"Red lentil dal\""))) << qPrintable(tree);
    EXPECT_EQ(missingPieces(tree, recipe), QStringList()) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Back")));

    // Every story again, then the fact behind the feature.
    tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("\"All\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("check box"), QStringLiteral("All"))) << qPrintable(tree);
    // The fact lies below the fold.
    const QString feature = QStringLiteral("push button \"Sourced fact: About b12\"");
    const QList<TreePiece> everything = {
        TreePiece::line(QStringLiteral("check box \"All\" [checked]")),
        TreePiece::showing(market),
        TreePiece::starting(feature + QStringLiteral(" [")),
    };
    tree = tamsel.treeWithAll(everything);
    EXPECT_EQ(missingPieces(tree, everything), QStringList()) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Sourced fact: About b12"))) << qPrintable(tree);
    const QList<TreePiece> fact = {
        TreePiece::showing(QStringLiteral("heading \"About b12\"")),
        TreePiece::showing(QStringLiteral("push button \"Practice this fact\"")),
        TreePiece::showing(QStringLiteral("heading \"Explore the source\"")),
    };
    tree = tamsel.treeWithAll(fact);
    ASSERT_TRUE(hasShowing(tree, QStringLiteral("heading \"About b12\""))) << qPrintable(tree);
    EXPECT_EQ(missingPieces(tree, fact), QStringList()) << qPrintable(tree);
}
