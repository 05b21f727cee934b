// The settings page through the accessibility bus alone: a screen reader
// user changes the switches, the theme mode and the palette with their
// actions, each once, and finds them so after the program starts again.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"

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
    if (!tamsel.press(QStringLiteral("page tab"), QStringLiteral("You")))
        return you;
    const QString row = QStringLiteral("push button \"Account and settings\" []");
    const QString tab = tamsel.treeWhen([&](const QString &t) { return has(t, row); });
    if (!tamsel.press(QStringLiteral("push button"), QStringLiteral("Account and settings")))
        return tab;
    return tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("check box \"Haptics\"")); });
}

} // namespace

TEST(AccessibilitySettingsBus, SwitchesModeAndPaletteByActionsAloneAndAfterARestart)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start());
    openSettings(tamsel);
    const QList<TreePiece> first = {
        TreePiece::line(QStringLiteral("check box \"Haptics\" [checked]")),
        TreePiece::line(QStringLiteral("check box \"Sound Effects\" [checked]")),
    };
    QString tree = tamsel.treeWithAll(first, 15000);
    ASSERT_EQ(missingPieces(tree, first), QStringList()) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_EQ(count(tree, QStringLiteral("radio button"), QStringLiteral("checked")), 2) << qPrintable(tree);

    // Each action applies once: a doubled one would turn the switch back.
    ASSERT_TRUE(tamsel.press(QStringLiteral("check box"), QStringLiteral("Haptics")));
    const QList<TreePiece> switched = {
        TreePiece::line(QStringLiteral("check box \"Haptics\" []")),
        TreePiece::line(QStringLiteral("check box \"Sound Effects\" [checked]")),
    };
    tree = tamsel.treeWithAll(switched, 15000);
    EXPECT_EQ(missingPieces(tree, switched), QStringList()) << qPrintable(tree);

    ASSERT_TRUE(tamsel.press(QStringLiteral("radio button"), QStringLiteral("Dark")));
    ASSERT_TRUE(tamsel.press(QStringLiteral("radio button"), QStringLiteral("Earth")));
    tree = tamsel.treeWhen(
        [](const QString &t) {
            return has(t, QStringLiteral("radio button \"Dark\" [checked]"))
                && has(t, QStringLiteral("radio button \"Earth\" [checked]"));
        },
        15000);
    EXPECT_TRUE(has(tree, QStringLiteral("radio button \"Dark\" [checked]"))) << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("radio button \"Earth\" [checked]"))) << qPrintable(tree);
    // One mode and one palette: nothing else stays checked.
    EXPECT_EQ(count(tree, QStringLiteral("radio button"), QStringLiteral("checked")), 2) << qPrintable(tree);

    ASSERT_TRUE(tamsel.stop());
    ASSERT_TRUE(tamsel.start());
    openSettings(tamsel);
    const QList<TreePiece> kept = {
        TreePiece::line(QStringLiteral("check box \"Haptics\" []")),
        TreePiece::line(QStringLiteral("check box \"Sound Effects\" [checked]")),
        TreePiece::line(QStringLiteral("radio button \"Dark\" [checked]")),
        TreePiece::line(QStringLiteral("radio button \"Earth\" [checked]")),
    };
    tree = tamsel.treeWithAll(kept, 15000);
    EXPECT_EQ(missingPieces(tree, kept), QStringList()) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_EQ(count(tree, QStringLiteral("radio button"), QStringLiteral("checked")), 2) << qPrintable(tree);
}
