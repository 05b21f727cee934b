// The live room page through the accessibility bus alone, against the
// loopback game server with a second player in the host program: the app
// hosts (the code panel, the lobby alone and with a friend, five questions
// answered right or wrong by the shipped library, the result), and the app
// joins a room and leaves it mid-question by the back button, each step by
// the actions a screen reader user runs.
// (Run under run-with-accessibility-bus.sh.)
#include "support/accessibility_tree.h"
#include "support/test_util.h"
#include "utils/unit_spacing.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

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

// The tree once every piece shows at once: a page's pieces reach the bus
// one after another, so a wait for one of them may read a page half made.
QString treeShowing(const AccessibleTamsel &tamsel, const QStringList &pieces)
{
    return tamsel.treeWhen([&](const QString &t) {
        return std::all_of(pieces.begin(), pieces.end(), [&](const QString &piece) { return shows(t, piece); });
    });
}

QString questionLabel(int number)
{
    return QStringLiteral("label \"Question %1 of 5\"").arg(number);
}

// A name as the tree writes it, read back: \n, \" and \\ undone.
QString unescaped(const QString &name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char('\\') && i + 1 < name.size()) {
            const QChar next = name.at(++i);
            out += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
        } else {
            out += name.at(i);
        }
    }
    return out;
}

// Where question `number`'s label stands among the showing lines, its
// heading right after it; -1 when it does not show.
qsizetype labelAt(const QStringList &lines, int number)
{
    qsizetype at = 0;
    while (at < lines.size() && !lines.at(at).startsWith(questionLabel(number) + QStringLiteral(" [")))
        ++at;
    if (at == lines.size() || at + 1 >= lines.size() || !lines.at(at + 1).startsWith(QStringLiteral("heading \"")))
        return -1;
    return at;
}

// The options of question `number`: the push buttons right after its heading.
QStringList optionsOf(const QString &tree, int number)
{
    const QStringList lines = showing(tree);
    qsizetype at = labelAt(lines, number);
    if (at < 0)
        return {};
    static const QRegularExpression button(QStringLiteral("^push button \"(.*)\" \\["));
    QStringList options;
    for (at += 2; at < lines.size(); ++at) {
        const auto match = button.match(lines.at(at));
        if (!match.hasMatch())
            break;
        options << unescaped(match.captured(1));
    }
    return options;
}

// The text of question `number`, from its heading.
QString questionText(const QString &tree, int number)
{
    const QStringList lines = showing(tree);
    const qsizetype at = labelAt(lines, number);
    static const QRegularExpression heading(QStringLiteral("^heading \"(.*)\" \\["));
    const auto match = at < 0 ? QRegularExpressionMatch() : heading.match(lines.at(at + 1));
    return match.hasMatch() ? unescaped(match.captured(1)) : QString();
}

// The right option of each question of the shipped library, by its text.
const QHash<QString, QString> &rightOptions()
{
    static const QHash<QString, QString> right = [] {
        QHash<QString, QString> out;
        // The bundled bank and the additions published up to the room's day.
        const QString source = qEnvironmentVariable("TAMSEL_SOURCE_DIR");
        QStringList files{source + QStringLiteral("/assets/questions.json")};
        const QDir additions(source + QStringLiteral("/content/additions"));
        for (const QString &name : additions.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            files << additions.filePath(name);
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QJsonValue &entry : QJsonDocument::fromJson(file.readAll()).array()) {
                const QJsonObject question = entry.toObject();
                const QJsonArray options = question.value(QStringLiteral("options")).toArray();
                if (options.isEmpty())
                    continue;
                // As the room shows it: a number kept with its unit.
                out.insert(keepNumbersWithUnits(question.value(QStringLiteral("question")).toString()),
                           options.at(question.value(QStringLiteral("correct_index")).toInt()).toString());
            }
        }
        return out;
    }();
    return right;
}

// The option of question `number` that the library holds right, or one it
// holds wrong; empty when the question is not the library's.
QString optionFor(const QString &tree, int number, bool right)
{
    const QString correct = rightOptions().value(questionText(tree, number));
    const QStringList options = optionsOf(tree, number);
    if (correct.isEmpty() || !options.contains(correct))
        return {};
    if (right)
        return correct;
    for (const QString &option : options) {
        if (option != correct)
            return option;
    }
    return {};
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
    tree = treeShowing(tamsel, {QStringLiteral("push button \"Live Room\""), QStringLiteral("heading \"Quiz together\""),
                                QStringLiteral("push button \"Nearby Room\"")});
    ASSERT_TRUE(shows(tree, QStringLiteral("heading \"Quiz together\""))) << qPrintable(tree);
    EXPECT_TRUE(tree.contains(QStringLiteral("\"Nearby Room\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Live Room")));
    tree = treeShowing(tamsel, {QStringLiteral("push button \"Join room\""), QStringLiteral("heading \"Host a live quiz\""),
                                QStringLiteral("push button \"Create mixed room\""),
                                QStringLiteral("text \"Room code\" [editable"), QStringLiteral("push button \"Back\"")});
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
    // The lobby's pieces arrive one after another: wait for the whole of it.
    static const QRegularExpression panel(QStringLiteral("push button \"(Room code ([A-Z2-9]{6}))\""));
    QString tree = tamsel.treeWhen([](const QString &t) {
        return shows(t, QStringLiteral("heading \"Room ready\"")) && panel.match(t).hasMatch()
            && shows(t, QStringLiteral("push button \"Leave room\""));
    });
    const auto code = panel.match(tree);
    ASSERT_TRUE(code.hasMatch()) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_TRUE(shows(tree, QStringLiteral("label \"1 of 4 in room\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("label \"Waiting for a friend to join…\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Start 5-question room\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("push button \"Leave room\""))) << qPrintable(tree);
    EXPECT_FALSE(tree.contains(QStringLiteral("SHARE THIS CODE"))) << "the panel reads as one button";

    // Copying the code shares it: the friend joins.
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), code.captured(1)));
    tree = treeShowing(tamsel, {QStringLiteral("label \"2 of 4 in room\""),
                                QStringLiteral("label \"Everyone ready? Start when you are.\""),
                                QStringLiteral("push button \"Start 5-question room\"")});
    ASSERT_TRUE(shows(tree, QStringLiteral("label \"Everyone ready? Start when you are.\""))) << qPrintable(tree);
    // The message bar says so for a few seconds.
    EXPECT_TRUE(tamsel.readings().join('\n').contains(QStringLiteral("\"Room code copied.\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Start 5-question room")));

    // Five questions: the right option of the first, third and fifth, a
    // wrong one of the second and fourth, then on.
    for (int q = 1; q <= 5; ++q) {
        tree = tamsel.treeWhen([&](const QString &t) { return showsQuestion(t, q); });
        ASSERT_TRUE(showsQuestion(tree, q)) << qPrintable(tree);
        EXPECT_TRUE(shows(tree, QStringLiteral("progress bar \"Room progress\""))) << qPrintable(tree);
        const bool right = q % 2 == 1;
        const QString option = optionFor(tree, q, right);
        ASSERT_FALSE(option.isEmpty()) << "not a question of the library: " << qPrintable(tree);
        ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), option));
        const QString advance = q == 5 ? QStringLiteral("Finish room") : QStringLiteral("Next question");
        tree = tamsel.treeWhen([&](const QString &t) {
            return shows(t, QStringLiteral("push button \"%1\"").arg(advance))
                && (shows(t, QStringLiteral("alert \"Correct!\"")) || shows(t, QStringLiteral("alert \"Good try.\"")));
        });
        ASSERT_TRUE(shows(tree, QStringLiteral("push button \"%1\"").arg(advance))) << qPrintable(tree);
        EXPECT_EQ(shows(tree, QStringLiteral("alert \"Correct!\"")), right) << q << qPrintable(tree);
        EXPECT_EQ(shows(tree, QStringLiteral("alert \"Good try.\"")), !right) << q << qPrintable(tree);
        ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), advance));
    }

    // The result, and "Done" back to the entry.
    tree = treeShowing(tamsel, {QStringLiteral("heading \"Room complete\""),
                                QStringLiteral("label \"You got 3 of 5. Practice scores stay local.\""),
                                QStringLiteral("push button \"Done\"")});
    ASSERT_TRUE(shows(tree, QStringLiteral("heading \"Room complete\""))) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("label \"You got 3 of 5. Practice scores stay local.\""))) << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Done")));
    tree = treeShowing(tamsel, {QStringLiteral("push button \"Create mixed room\""), QStringLiteral("heading \"Host a live quiz\"")});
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

    // Once the code stands in the field, "Join room" brings the guest's lobby.
    ASSERT_TRUE(spinUntil([&] { return tamsel.output().contains("room code typed"); }, 60000))
        << tamsel.output().constData();
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Join room")));
    QString tree = tamsel.treeWhen([](const QString &t) {
        return shows(t, QStringLiteral("heading \"You’re in\"")) && shows(t, QStringLiteral("push button \"Leave room\""))
            && shows(t, QStringLiteral("label \"Waiting for the host to start…\""));
    });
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
    const QString wrong = optionFor(tree, 1, false);
    ASSERT_FALSE(wrong.isEmpty()) << "not a question of the library: " << qPrintable(tree);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), wrong));
    const QString waiting = QStringLiteral("label \"Waiting for the host · 1 other answer seen\"");
    tree = tamsel.treeWhen([&](const QString &t) {
        return shows(t, waiting) && (shows(t, QStringLiteral("alert \"Good try.\"")) || shows(t, QStringLiteral("alert \"Correct!\"")));
    });
    ASSERT_TRUE(shows(tree, waiting)) << qPrintable(tree);
    EXPECT_TRUE(shows(tree, QStringLiteral("alert \"Good try.\""))) << qPrintable(tree);
    EXPECT_FALSE(shows(tree, QStringLiteral("alert \"Correct!\""))) << qPrintable(tree);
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
