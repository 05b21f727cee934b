// The settings page through the accessibility bus alone: a screen reader
// user changes the switches, the theme mode and the palette with their
// actions, each once, and finds them so after the program starts again; the
// "Delete gameplay data?" dialog takes the focus and gives it back; the page
// titles are headings and the links say where they lead.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Changes settings through accessibility actions and reads the outcome from the tree's state
// brackets, such as [checked], [focused] or an empty []. Both tests seed the preferences, start
// the program and go through openSettings before they touch a control. After an action they wait
// for the tree to show the new state, then assert on the tree that came back. A line must match
// whole once its indentation is trimmed, so "check box \"Haptics\" []" is found only while no
// state is listed, which is how a switch that is off is told from one that is on.
bool has(const QString &tree, const QString &line)
{
    for (const QString &l : tree.split(QLatin1Char('\n'))) {
        if (l.trimmed() == line)
            return true;
    }
    return false;
}

// Counts lines by how they begin and by a state found anywhere after trimming: with "radio button"
// and "checked", a line ending in [checked] adds one and a line ending in [] adds none.
int count(const QString &tree, const QString &prefix, const QString &state)
{
    int n = 0;
    for (const QString &l : tree.split(QLatin1Char('\n'))) {
        const QString line = l.trimmed();
        if (line.startsWith(prefix) && line.contains(state))
            ++n;
    }
    return n;
}

// From the tabs to the settings page: the You tab, then its settings row.
QString openSettings(AccessibleTamsel &tamsel)
{
    const QString you = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("page tab \"You\"")); });
    // A press that fails returns the last tree read instead of stopping the test, so callers have
    // to check that they reached the settings page.
    if (!tamsel.press(QStringLiteral("page tab"), QStringLiteral("You")))
        return you;
    const QString row = QStringLiteral("push button \"Account and settings\" []");
    const QString tab = tamsel.treeWhen([&](const QString &t) { return has(t, row); });
    EXPECT_TRUE(has(tab, QStringLiteral("heading \"You\" []"))) << qPrintable(tab);
    if (!tamsel.press(QStringLiteral("push button"), QStringLiteral("Account and settings")))
        return tab;
    // The pattern stops before the brackets, so the page is recognised with Haptics on, as in the
    // first run, and with it off, as after the restart.
    return tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("check box \"Haptics\"")); });
}

} // namespace

TEST(AccessibilitySettingsBus, SwitchesModeAndPaletteByActionsAloneAndAfterARestart)
{
    AccessibleTamsel tamsel;
    // Written before the start because openSettings looks for the tabs straight away, which needs
    // onboarding to count as done.
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start());
    openSettings(tamsel);
    const QList<TreePiece> first = {
        TreePiece::line(QStringLiteral("check box \"Haptics\" [checked]")),
        TreePiece::line(QStringLiteral("check box \"Sound Effects\" [checked]")),
    };
    QString tree = tamsel.treeWithAll(first);
    ASSERT_EQ(missingPieces(tree, first), QStringList()) << qPrintable(tree) << tamsel.output().constData();
    // Theme mode and palette are separate groups of radio buttons with one choice each, so 1 + 1 =
    // 2 are checked.
    EXPECT_EQ(count(tree, QStringLiteral("radio button"), QStringLiteral("checked")), 2) << qPrintable(tree);

    // Each action applies once: a doubled one would turn the switch back.
    ASSERT_TRUE(tamsel.press(QStringLiteral("check box"), QStringLiteral("Haptics")));
    // Sound Effects is listed although it was not pressed: it shows that the action reached one
    // switch and left its neighbour alone.
    const QList<TreePiece> switched = {
        TreePiece::line(QStringLiteral("check box \"Haptics\" []")),
        TreePiece::line(QStringLiteral("check box \"Sound Effects\" [checked]")),
    };
    tree = tamsel.treeWithAll(switched);
    EXPECT_EQ(missingPieces(tree, switched), QStringList()) << qPrintable(tree);

    ASSERT_TRUE(tamsel.press(QStringLiteral("radio button"), QStringLiteral("Dark")));
    ASSERT_TRUE(tamsel.press(QStringLiteral("radio button"), QStringLiteral("Earth")));
    // The two presses run without a wait between them, so this one wait covers both. The count
    // that follows would be 3 if an earlier mode or palette stayed checked beside the new one.
    tree = tamsel.treeWhen(
        [](const QString &t) {
            return has(t, QStringLiteral("radio button \"Dark\" [checked]"))
                && has(t, QStringLiteral("radio button \"Earth\" [checked]"));
        });
    EXPECT_TRUE(has(tree, QStringLiteral("radio button \"Dark\" [checked]"))) << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("radio button \"Earth\" [checked]"))) << qPrintable(tree);
    // One mode and one palette: nothing else stays checked.
    EXPECT_EQ(count(tree, QStringLiteral("radio button"), QStringLiteral("checked")), 2) << qPrintable(tree);

    // The first run has to end before the second starts. Preferences are not seeded again, so the
    // states expected below can come only from what the first run saved.
    ASSERT_TRUE(tamsel.stop());
    ASSERT_TRUE(tamsel.start());
    openSettings(tamsel);
    const QList<TreePiece> kept = {
        TreePiece::line(QStringLiteral("check box \"Haptics\" []")),
        TreePiece::line(QStringLiteral("check box \"Sound Effects\" [checked]")),
        TreePiece::line(QStringLiteral("radio button \"Dark\" [checked]")),
        TreePiece::line(QStringLiteral("radio button \"Earth\" [checked]")),
    };
    tree = tamsel.treeWithAll(kept);
    EXPECT_EQ(missingPieces(tree, kept), QStringList()) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_EQ(count(tree, QStringLiteral("radio button"), QStringLiteral("checked")), 2) << qPrintable(tree);
}

TEST(AccessibilitySettingsBus, TheDeletionDialogTakesTheFocusAndGivesItBack)
{
    // With a game server, as the deletion is offered only with one.
    AccessibleTamsel tamsel;
    tamsel.setProgram(QStringLiteral("tests/fixed_day_host"));
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start({QStringLiteral("--game-server")}));
    QString tree = openSettings(tamsel);
    ASSERT_TRUE(has(tree, QStringLiteral("heading \"Settings\" []"))) << qPrintable(tree) << tamsel.output().constData();
    // Where the links lead.
    EXPECT_EQ(tamsel.description(QStringLiteral("push button"), QStringLiteral("Privacy Policy")),
              QStringLiteral("Opens in your browser"));
    // The destination is read from the description, so the button's name stays short and can still
    // be used to find it.
    EXPECT_EQ(tamsel.description(QStringLiteral("push button"), QStringLiteral("Contact support")),
              QStringLiteral("Opens your email app"));

    // The name differs from the dialog's title only by the question mark, so patterns for either
    // one need their closing quote.
    const QString opener = QStringLiteral("Delete gameplay data");
    // Each action once.
    EXPECT_EQ(tamsel.actions(QStringLiteral("push button"), opener),
              QStringList({QStringLiteral("Press"), QStringLiteral("SetFocus")}));
    // Focus is put on the opener and confirmed before the dialog opens; otherwise finding it there
    // at the end would not show that it had been given back.
    ASSERT_TRUE(tamsel.act(QStringLiteral("push button"), opener, QStringLiteral("SetFocus")));
    tree = tamsel.treeWhen([&](const QString &t) { return has(t, QStringLiteral("push button \"%1\" [focused]").arg(opener)); });
    ASSERT_TRUE(has(tree, QStringLiteral("push button \"%1\" [focused]").arg(opener))) << qPrintable(tree);

    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), opener));
    const QString cancel = QStringLiteral("push button \"Cancel\" [focused]");
    // Waiting for the focused Cancel, not just for the dialog, covers the moment when the dialog
    // is up but focus has not moved yet. The deletion button is then expected with empty brackets:
    // present, but not focused.
    tree = tamsel.treeWhen([&](const QString &t) { return has(t, cancel); });
    EXPECT_TRUE(has(tree, QStringLiteral("dialog \"Delete gameplay data?\" []"))) << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("heading \"Delete gameplay data?\" []"))) << qPrintable(tree);
    EXPECT_TRUE(has(tree, cancel)) << "focus moved into the dialog\n" << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("push button \"Delete server data\" []"))) << qPrintable(tree);

    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Cancel")));
    // Both conditions must hold in one tree, since the dialog may vanish before the focus returns.
    // The dialog is sought by substring, so it counts as still open whatever states its line
    // lists.
    tree = tamsel.treeWhen([&](const QString &t) {
        return !t.contains(QStringLiteral("dialog \"Delete gameplay data?\""))
               && has(t, QStringLiteral("push button \"%1\" [focused]").arg(opener));
    });
    EXPECT_FALSE(tree.contains(QStringLiteral("dialog \"Delete gameplay data?\""))) << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("push button \"%1\" [focused]").arg(opener))) << "focus came back\n" << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("heading \"Settings\" []"))) << "the page stays\n" << qPrintable(tree);
}
