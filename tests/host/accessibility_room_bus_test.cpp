// The live room page through the accessibility bus alone, against the
// loopback game server with a second player in the host program: the app
// hosts (the code panel, the lobby alone and with a friend, five questions,
// the result), and the app joins a room and leaves it mid-question by the
// back button, each step by the actions a screen reader user runs.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The tree's lines that are showing, trimmed.
QStringList showing(const QString &tree)
{
    QStringList lines;
    for (const QString &l : tree.split(QLatin1Char('\n'))) {
        if (!l.contains(QStringLiteral("hidden")))
            lines << l.trimmed();
    }
    return lines;
}

bool shows(const QString &tree, const QString &start)
{
    for (const QString &line : showing(tree)) {
        if (line.startsWith(start))
            return true;
    }
    return false;
}

QString questionLabel(int number)
{
    return QStringLiteral("label \"Question %1 of 5\"").arg(number);
}

// The options of question `number`: the push buttons right after its heading.
QStringList optionsOf(const QString &tree, int number)
{
    const QStringList lines = showing(tree);
    qsizetype at = 0;
    while (at < lines.size() && !lines.at(at).startsWith(questionLabel(number) + QStringLiteral(" [")))
        ++at;
    if (at == lines.size() || at + 1 >= lines.size() || !lines.at(at + 1).startsWith(QStringLiteral("heading \"")))
        return {};
    static const QRegularExpression button(QStringLiteral("^push button \"(.*)\" \\["));
    QStringList options;
    for (at += 2; at < lines.size(); ++at) {
        const auto match = button.match(lines.at(at));
        if (!match.hasMatch())
            break;
        options << match.captured(1);
    }
    return options;
}

// Question `number` alone on screen (the one before it has faded out) with its options.
bool showsQuestion(const QString &tree, int number)
{
    return optionsOf(tree, number).size() >= 2 && !shows(tree, questionLabel(number - 1));
}

// Opens the live room page from the Together tab by actions.
void openRoom(AccessibleTamsel &tamsel)
{
    QString tree = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("page tab \"Together\"")); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("page tab"), QStringLiteral("Together")))
        << qPrintable(tree) << tamsel.output().constData();
    tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("push button \"Live Room\"")); });
    ASSERT_TRUE(shows(tree, QStringLiteral("heading \"Quiz together\""))) << qPrintable(tree);
    EXPECT_TRUE(tree.contains(QStringLiteral("\"Nearby Room\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Live Room")));
    tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("push button \"Join room\"")); });
    ASSERT_TRUE(shows(tree, QStringLiteral("heading \"Host a live quiz\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Create mixed room\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("text \"Room code\" [editable"))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Back\""))) << qPrintable(tree);
}

} // namespace

TEST(AccessibilityRoomBus, AHostSharesTheCodeAndPlaysTheRoomToItsResult)
{
    AccessibleTamsel tamsel;
    tamsel.setProgram(QStringLiteral("tests/room_bus_host"));
    ASSERT_TRUE(tamsel.start());
    openRoom(tamsel);
    if (HasFatalFailure())
        return;

    // The lobby alone: the code panel is one button named by the code.
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Create mixed room")));
    QString tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("heading \"Room ready\"")); });
    static const QRegularExpression panel(QStringLiteral("push button \"(Room code ([A-Z2-9]{6}))\""));
    const auto code = panel.match(tree);
    ASSERT_TRUE(code.hasMatch()) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_TRUE(shows(tree, QStringLiteral("label \"1 of 4 in room\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("label \"Waiting for a friend to join…\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Start 5-question room\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Leave room\""))) << qPrintable(tree);
    EXPECT_FALSE(tree.contains(QStringLiteral("SHARE THIS CODE"))) << "the panel reads as one button";

    // Copying the code shares it: the friend joins.
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), code.captured(1)));
    tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("label \"2 of 4 in room\"")); });
    ASSERT_TRUE(shows(tree, QStringLiteral("label \"Everyone ready? Start when you are.\""))) << qPrintable(tree);
    // The message bar says so for a few seconds.
    EXPECT_TRUE(tamsel.readings().join('\n').contains(QStringLiteral("\"Room code copied.\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Start 5-question room")));

    // Five questions: the first option each time, then on.
    for (int q = 1; q <= 5; ++q) {
        tree = tamsel.treeWhen([&](const QString &t) { return showsQuestion(t, q); });
        ASSERT_TRUE(showsQuestion(tree, q)) << qPrintable(tree);
        EXPECT_TRUE(shows(tree, QStringLiteral("progress bar \"Room progress\""))) << qPrintable(tree);
        ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), optionsOf(tree, q).first()));
        const QString advance = q == 5 ? QStringLiteral("Finish room") : QStringLiteral("Next question");
        tree = tamsel.treeWhen([&](const QString &t) { return shows(t, QStringLiteral("push button \"%1\"").arg(advance)); });
        ASSERT_TRUE(shows(tree, QStringLiteral("push button \"%1\"").arg(advance))) << qPrintable(tree);
        EXPECT_TRUE(shows(tree, QStringLiteral("alert \"Correct!\"")) || shows(tree, QStringLiteral("alert \"Good try.\"")))
            << qPrintable(tree);
        ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), advance));
    }

    // The result, and "Done" back to the entry.
    tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("heading \"Room complete\"")); });
    ASSERT_TRUE(shows(tree, QStringLiteral("heading \"Room complete\""))) << qPrintable(tree);
    static const QRegularExpression score(QStringLiteral("label \"You got [0-5] of 5. Practice scores stay local.\""));
    EXPECT_TRUE(score.match(tree).hasMatch()) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Done")));
    tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("push button \"Create mixed room\"")); });
    EXPECT_TRUE(shows(tree, QStringLiteral("heading \"Host a live quiz\""))) << qPrintable(tree);
}

TEST(AccessibilityRoomBus, AGuestJoinsAnswersAndLeavesByTheBackButton)
{
    AccessibleTamsel tamsel;
    tamsel.setProgram(QStringLiteral("tests/room_bus_host"));
    ASSERT_TRUE(tamsel.start({QStringLiteral("--guest")}));
    openRoom(tamsel);
    if (HasFatalFailure())
        return;

    // The code stands in the field; "Join room" brings the guest's lobby.
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Join room")));
    QString tree = tamsel.treeWhen([](const QString &t) { return shows(t, QStringLiteral("heading \"You’re in\"")); });
    ASSERT_TRUE(shows(tree, QStringLiteral("heading \"You’re in\""))) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_TRUE(shows(tree, QStringLiteral("label \"2 of 4 in room\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("label \"Waiting for the host to start…\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Leave room\""))) << qPrintable(tree);
    EXPECT_FALSE(shows(tree, QStringLiteral("push button \"Room code "))) << qPrintable(tree);
    EXPECT_FALSE(shows(tree, QStringLiteral("push button \"Start 5-question room\""))) << qPrintable(tree);

    // The host starts and answers; the guest answers second.
    ASSERT_TRUE(tamsel.tell("start"));
    tree = tamsel.treeWhen([](const QString &t) { return showsQuestion(t, 1); });
    ASSERT_TRUE(showsQuestion(tree, 1)) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), optionsOf(tree, 1).last()));
    const QString waiting = QStringLiteral("label \"Waiting for the host · 1 other answer seen\"");
    tree = tamsel.treeWhen([&](const QString &t) { return shows(t, waiting); });
    ASSERT_TRUE(shows(tree, waiting)) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("alert \"Correct!\"")) || shows(tree, QStringLiteral("alert \"Good try.\"")))
        << qPrintable(tree);
    EXPECT_FALSE(shows(tree, QStringLiteral("push button \"Next question\""))) << "only the host advances";

    // The host moves on.
    ASSERT_TRUE(tamsel.tell("next"));
    tree = tamsel.treeWhen([](const QString &t) { return showsQuestion(t, 2); });
    ASSERT_TRUE(showsQuestion(tree, 2)) << qPrintable(tree);

    // The back button leaves the room for the play page.
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Back")));
    tree = tamsel.treeWhen([](const QString &t) {
        return shows(t, QStringLiteral("push button \"Live Room\"")) && !shows(t, questionLabel(2));
    });
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Live Room\""))) << qPrintable(tree);
}
