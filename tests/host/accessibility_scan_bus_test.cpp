// The scan pages through the accessibility bus alone, opened from the scan
// entry card: the typed entry offline (its field read with its count), and
// against the loopback services a label photo to its verdict and a fridge
// photo to its foods and recipes, each step by the actions a screen reader
// user runs.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"

#include <gtest/gtest.h>

namespace {

// Walks the scan pages in two tests, each with its own program run: one started plainly for the
// typed entry, one with photos for the label and the fridge. A step is a press by role and name,
// then a wait for a tree holding text of the page that should follow, and the checks read that
// same tree. The pages are visited in order, because the fridge part starts from the entry that
// "Back" returns to. Matching here is by substring over the whole tree, so a pattern may leave out
// the role or stop before the state brackets.
bool has(const QString &tree, const QString &text)
{
    return tree.contains(text);
}

} // namespace

TEST(AccessibilityScanBus, TheTypedEntryOpensTheLabelPageOnItsField)
{
    AccessibleTamsel tamsel;
    tamsel.setProgram(QStringLiteral("tests/scan_bus_host"));
    ASSERT_TRUE(tamsel.start());
    const QString button = QStringLiteral("push button \"Check an ingredient list\"");
    QString tree = tamsel.treeWhen([&](const QString &t) { return has(t, button); });
    ASSERT_TRUE(has(tree, button)) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_FALSE(has(tree, QStringLiteral("push button \"Ingredient label\" []"))) << "no photo tiles offline";

    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Check an ingredient list")));
    // One list serves the wait and the check after it, so a failure names the pieces that never
    // came instead of a bare false.
    const QList<TreePiece> label = {
        TreePiece::text(QStringLiteral("Paste or type the ingredient list")),
        TreePiece::text(QStringLiteral("push button \"Back\"")),
        TreePiece::text(QStringLiteral("\"Ingredient label\"")),
    };
    tree = tamsel.treeWithAll(label);
    EXPECT_EQ(missingPieces(tree, label), QStringList()) << qPrintable(tree);
    // The count the field shows is read with it.
    EXPECT_EQ(tamsel.description(QStringLiteral("text"), QStringLiteral("Paste or type the ingredient list")),
              QStringLiteral("0 of 8000 characters"));
}

TEST(AccessibilityScanBus, ALabelAndAFridgePhotoAreReadByActionsAlone)
{
    AccessibleTamsel tamsel;
    tamsel.setProgram(QStringLiteral("tests/scan_bus_host"));
    // Only this run passes the flag; the tiles it waits for next are the ones the plain run
    // expects to be absent.
    ASSERT_TRUE(tamsel.start({QStringLiteral("--photos")}));
    const QList<TreePiece> entry = {
        TreePiece::text(QStringLiteral("\"Fridge or food\"")),
        TreePiece::text(QStringLiteral("push button \"Ingredient label\"")),
        TreePiece::text(QStringLiteral("push button \"Type instead\"")),
    };
    QString tree = tamsel.treeWithAll(entry);
    ASSERT_TRUE(has(tree, QStringLiteral("push button \"Ingredient label\""))) << qPrintable(tree)
                                                                               << tamsel.output().constData();
    EXPECT_TRUE(has(tree, QStringLiteral("push button \"Type instead\""))) << qPrintable(tree);

    // The label: its hero, the disclosure dialog, then the verdict.
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Ingredient label")));
    tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("Choose a photo of the ingredient list")); });
    // The closing quote matters: the page's longer sentence also begins with "Choose a photo" and
    // must not pass for the button.
    ASSERT_TRUE(has(tree, QStringLiteral("push button \"Choose a photo\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Choose a photo")));
    tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("push button \"Continue\"")); });
    EXPECT_TRUE(has(tree, QStringLiteral("dialog \"Scan a photo\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Continue")));
    // Both halves of the verdict are wanted: "zorblax" set apart for checking, and the sentence
    // that clears the rest.
    const QList<TreePiece> verdict = {
        TreePiece::text(QStringLiteral("Everything else looks vegan.")),
        TreePiece::text(QStringLiteral("\"Check these\"")),
        TreePiece::text(QStringLiteral("\"zorblax\"")),
        TreePiece::text(QStringLiteral("push button \"Edit ingredients\"")),
    };
    tree = tamsel.treeWithAll(verdict);
    EXPECT_EQ(missingPieces(tree, verdict), QStringList()) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Back")));

    // The fridge: the foods found, the one not vegan marked, recipe ideas.
    tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("\"Fridge or food\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Fridge or food")));
    // The label page has a "Choose a photo" button too, so the wait goes by the sentence naming
    // the fridge, which tells the two pages apart.
    tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("Choose a photo of your fridge or pantry")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Choose a photo")));
    // The disclosure is expected again for the second photo; having continued once for the label
    // does not skip it here.
    tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("push button \"Continue\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Continue")));
    // The mark on the chicken is part of its accessible name, so it is read in one go with the
    // food, while the tofu is recognised by its own remove button.
    const QList<TreePiece> foods = {
        TreePiece::text(QStringLiteral("\"Recipe ideas\"")),
        TreePiece::text(QStringLiteral("\"chicken, Not vegan, left out of recipes\"")),
        TreePiece::text(QStringLiteral("push button \"Remove Tofu\"")),
        TreePiece::text(QStringLiteral("push button \"Add another photo\"")),
    };
    tree = tamsel.treeWithAll(foods);
    EXPECT_EQ(missingPieces(tree, foods), QStringList()) << qPrintable(tree);
}
