// The quiz as a screen reader user plays it on the real `tamsel`, through
// the accessibility bus by actions alone (run under
// run-with-accessibility-bus.sh): the intro quiz from the welcome screen,
// every question kind answered by its objects' actions (a ranking reordered
// by "Move up"/"Move down", a slider set through its value), the verdict
// read from the tree after each answer, the sheet as a named dialog; then
// quizzes from the home screen until every kind has been played.
#include "support/accessibility_tree.h"

#include <QRegularExpression>
#include <QSet>

#include <iostream>

#include <gtest/gtest.h>

namespace {

// The lines of a tree that are on screen, without their indentation (a
// question may well say "hidden" in its name: only the states count).
QStringList showing(const QString &tree)
{
    QStringList lines;
    for (const QString &line : tree.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString states = line.mid(line.lastIndexOf(QStringLiteral("\" [")));
        if (!states.contains(QStringLiteral("hidden")))
            lines.append(line.trimmed());
    }
    return lines;
}

bool has(const QString &tree, const QString &line)
{
    return showing(tree).contains(line);
}

// The names of the objects on screen with this role, in tree order.
QStringList namesOf(const QString &tree, const QString &role)
{
    QStringList names;
    const QString start = role + QStringLiteral(" \"");
    for (const QString &line : showing(tree)) {
        const qsizetype end = line.lastIndexOf(QStringLiteral("\" ["));
        if (line.startsWith(start) && end >= start.size()) {
            QString name = line.mid(start.size(), end - start.size());
            name.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            names << name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        }
    }
    return names;
}

bool hasRole(const QString &tree, const QString &role, const QString &nameStart = {})
{
    for (const QString &name : namesOf(tree, role)) {
        if (name.startsWith(nameStart))
            return true;
    }
    return false;
}

// Written the way the tree writes a name.
QString quoted(QString name)
{
    return name.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

const QString kButton = QStringLiteral("push button");

// The quiz page on screen, as a tree of its own (empty when none shows): what
// a page beneath still shows while the pages slide is left out.
QString quizPage(const QString &tree)
{
    QStringList page;
    qsizetype depth = -1;
    for (const QString &line : tree.split(QLatin1Char('\n'))) {
        const qsizetype indent = line.size() - line.trimmed().size();
        if (depth >= 0 && indent <= depth)
            break;
        if (depth >= 0)
            page << line;
        else if (line.trimmed() == QStringLiteral("panel \"Quiz\" []"))
            depth = indent;
    }
    return page.join(QLatin1Char('\n'));
}

// What the question on screen is, from what the tree shows of it.
QString kindOf(const QString &tree)
{
    if (has(tree, QStringLiteral("push button \"Reveal answer\" []")))
        return QStringLiteral("rank");
    if (hasRole(tree, QStringLiteral("slider")))
        return QStringLiteral("slider");
    if (hasRole(tree, kButton, QStringLiteral("Pair all ")))
        return QStringLiteral("match");
    if (has(tree, QStringLiteral("label \"Tap the false statement\" []")))
        return QStringLiteral("two_truths_lie");
    if (has(tree, QStringLiteral("label \"Swipe or tap an answer\" []")))
        return QStringLiteral("binary");
    return QStringLiteral("mcq");
}

// The buttons that answer: every button but the way out.
QStringList answerButtons(const QString &tree)
{
    QStringList buttons = namesOf(tree, kButton);
    buttons.removeAll(QStringLiteral("Leave quiz"));
    return buttons;
}

// The question on screen, from the welcome's intro quiz or the home
// screen's quizzes: answers it by actions, reads the verdict, continues.
struct Player {
    AccessibleTamsel &tamsel;
    QSet<QString> kinds;
    bool rankMoved = false;
    int sliderSets = 0;

    QString waitFor(const std::function<bool(const QString &)> &done) { return tamsel.treeWhen(done); }

    // Plays question `number` of `total`; `last` names the continue button.
    void playQuestion(int number, int total, const QString &next)
    {
        SCOPED_TRACE(number);
        const QString position = QStringLiteral("label \"Question %1 of %2\" []").arg(number).arg(total);
        // The new question's heading has focus, so it is read.
        const QString tree = waitFor([&](const QString &t) {
            return has(t, position) && showing(t).filter(QRegularExpression(QStringLiteral("^heading \".+\" \\[focused\\]$"))).size() == 1
                   && !answerButtons(quizPage(t)).isEmpty();
        });
        ASSERT_TRUE(has(tree, position)) << qPrintable(tree);
        ASSERT_EQ(showing(tree).filter(QRegularExpression(QStringLiteral("^heading \".+\" \\[focused\\]$"))).size(), 1)
            << qPrintable(tree);
        EXPECT_TRUE(showing(tree).filter(QRegularExpression(QStringLiteral("^progress bar \"Quiz progress\""))).size() == 1)
            << qPrintable(tree);
        const QString page = quizPage(tree);
        const QString kind = kindOf(page);
        SCOPED_TRACE(kind.toStdString());
        kinds.insert(kind);
        answer(kind, page);
        if (testing::Test::HasFatalFailure())
            return;

        // The verdict, in a plain word, then the sheet named by it.
        const QString sheet = waitFor([&](const QString &t) {
            return (hasRole(t, QStringLiteral("alert"), QStringLiteral("Correct"))
                    || hasRole(t, QStringLiteral("alert"), QStringLiteral("Wrong")))
                   && hasRole(t, QStringLiteral("dialog")) && has(t, QStringLiteral("push button \"%1\" []").arg(quoted(next)));
        });
        const QStringList alerts = namesOf(sheet, QStringLiteral("alert"));
        ASSERT_EQ(alerts.size(), 1) << qPrintable(sheet);
        const QString word = alerts.first();
        ASSERT_TRUE(word == QStringLiteral("Correct") || word == QStringLiteral("Wrong")) << qPrintable(sheet);
        const QStringList dialogs = namesOf(sheet, QStringLiteral("dialog"));
        ASSERT_EQ(dialogs.size(), 1) << qPrintable(sheet);
        EXPECT_TRUE(dialogs.first().startsWith(word + QStringLiteral(". "))) << qPrintable(sheet);
        EXPECT_TRUE(has(sheet, QStringLiteral("heading \"%1\" []").arg(quoted(dialogs.first())))) << qPrintable(sheet);
        EXPECT_TRUE(has(sheet, QStringLiteral("image \"%1\" []").arg(word))) << qPrintable(sheet);
        EXPECT_TRUE(has(sheet, QStringLiteral("push button \"Copy text\" [focused]"))) << "focus moved into the sheet" << qPrintable(sheet);
        ASSERT_TRUE(tamsel.press(kButton, next)) << qPrintable(sheet);
    }

    void answer(const QString &kind, const QString &tree)
    {
        const QStringList buttons = answerButtons(tree);
        if (kind == QStringLiteral("rank")) {
            const QStringList rows = namesOf(tree, QStringLiteral("list item"));
            ASSERT_GE(rows.size(), 2) << qPrintable(tree);
            // "1. Oats" moves down: it reads "2. Oats" then.
            const QString first = rows.first();
            const QString label = first.mid(first.indexOf(QStringLiteral(". ")) + 2);
            EXPECT_EQ(tamsel.actions(QStringLiteral("list item"), first), QStringList{QStringLiteral("Move down")});
            // The row tells its keyboard way too.
            EXPECT_TRUE(tamsel.description(QStringLiteral("list item"), first).startsWith(QStringLiteral("Ctrl+Up or Ctrl+Down moves it")))
                << qPrintable(tamsel.description(QStringLiteral("list item"), first));
            EXPECT_EQ(tamsel.actions(QStringLiteral("list item"), rows[1]),
                      QStringList({QStringLiteral("Move up"), QStringLiteral("Move down")}));
            ASSERT_TRUE(tamsel.act(QStringLiteral("list item"), first, QStringLiteral("Move down")));
            const QString moved = QStringLiteral("2. ") + label;
            const QString after = waitFor([&](const QString &t) { return namesOf(t, QStringLiteral("list item")).contains(moved); });
            ASSERT_TRUE(namesOf(after, QStringLiteral("list item")).contains(moved)) << qPrintable(after);
            ASSERT_TRUE(tamsel.act(QStringLiteral("list item"), moved, QStringLiteral("Move up")));
            const QString back = waitFor([&](const QString &t) { return namesOf(t, QStringLiteral("list item")).contains(first); });
            ASSERT_TRUE(namesOf(back, QStringLiteral("list item")).contains(first)) << qPrintable(back);
            rankMoved = true;
            // A button lists each of its actions once.
            EXPECT_EQ(tamsel.actions(kButton, QStringLiteral("Reveal answer")),
                      QStringList({QStringLiteral("Press"), QStringLiteral("SetFocus")}));
            ASSERT_TRUE(tamsel.press(kButton, QStringLiteral("Reveal answer")));
        } else if (kind == QStringLiteral("slider")) {
            const QStringList sliders = namesOf(tree, QStringLiteral("slider"));
            ASSERT_EQ(sliders.size(), 1) << qPrintable(tree);
            EXPECT_TRUE(has(tree, QStringLiteral("push button \"Move the slider first\" []"))) << qPrintable(tree);
            // Set through the value interface, as a screen reader does; every
            // other slider is moved by "Increase" instead.
            const QList<double> range = tamsel.value(QStringLiteral("slider"), sliders.first());
            ASSERT_EQ(range.size(), 3) << qPrintable(sliders.first());
            if (sliderSets++ % 2 == 0) {
                const double quarter = range[0] + (range[2] - range[0]) / 4;
                ASSERT_TRUE(tamsel.setValue(QStringLiteral("slider"), sliders.first(), quarter));
            } else {
                ASSERT_TRUE(tamsel.act(QStringLiteral("slider"), sliders.first(), QStringLiteral("Increase")));
            }
            const QString lock = QStringLiteral("Lock it in →");
            const QString moved = waitFor([&](const QString &t) { return has(t, QStringLiteral("push button \"%1\" []").arg(lock)); });
            ASSERT_TRUE(has(moved, QStringLiteral("push button \"%1\" []").arg(lock))) << qPrintable(moved);
            ASSERT_TRUE(tamsel.press(kButton, lock));
        } else if (kind == QStringLiteral("match")) {
            // Left chips first, then the right ones; pair them in order.
            QStringList chips = buttons;
            chips.erase(std::remove_if(chips.begin(), chips.end(),
                                       [](const QString &b) { return b.startsWith(QStringLiteral("Pair all ")); }),
                        chips.end());
            ASSERT_EQ(chips.size() % 2, 0) << qPrintable(tree);
            const qsizetype pairs = chips.size() / 2;
            // Each press is seen in the tree before the next: the left text
            // selected, then, once paired, no longer.
            for (qsizetype i = 0; i < pairs; ++i) {
                const QString left = QStringLiteral("push button \"%1\" [checked selected]").arg(quoted(chips[i]));
                ASSERT_TRUE(tamsel.press(kButton, chips[i])) << qPrintable(chips[i]);
                const QString picked = waitFor([&](const QString &t) { return has(t, left); });
                ASSERT_TRUE(has(picked, left)) << qPrintable(picked);
                ASSERT_TRUE(tamsel.press(kButton, chips[pairs + i])) << qPrintable(chips[pairs + i]);
                const QString paired = waitFor([&](const QString &t) { return !has(t, left); });
                ASSERT_FALSE(has(paired, left)) << qPrintable(paired);
            }
            const QString ready = waitFor([](const QString &t) { return has(t, QStringLiteral("push button \"Check matches\" []")); });
            ASSERT_TRUE(has(ready, QStringLiteral("push button \"Check matches\" []"))) << qPrintable(ready);
            ASSERT_TRUE(tamsel.press(kButton, QStringLiteral("Check matches")));
        } else {
            ASSERT_FALSE(buttons.isEmpty()) << qPrintable(tree);
            ASSERT_TRUE(tamsel.press(kButton, buttons.first()));
        }
    }
};

const QStringList kAllKinds{QStringLiteral("mcq"), QStringLiteral("binary"), QStringLiteral("rank"),
                            QStringLiteral("slider"), QStringLiteral("match"), QStringLiteral("two_truths_lie")};

} // namespace

TEST(AccessibilityQuizBus, EveryKindIsPlayedByActionsAlone)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.start());
    const QString start = QStringLiteral("Try a 5-question intro quiz →");
    const QString welcome = tamsel.treeWhen([&](const QString &t) { return has(t, QStringLiteral("push button \"%1\" []").arg(start)); });
    ASSERT_TRUE(has(welcome, QStringLiteral("push button \"%1\" []").arg(start))) << qPrintable(welcome) << tamsel.output().constData();
    ASSERT_TRUE(tamsel.press(kButton, start));

    Player player{tamsel};
    for (int i = 1; i <= 5; ++i) {
        player.playQuestion(i, 5, i == 5 ? QStringLiteral("Go to Home") : QStringLiteral("Next  →"));
        ASSERT_FALSE(testing::Test::HasFatalFailure());
    }
    const QString allQuestions = QStringLiteral("push button \"All Questions\" []");
    const QString home = tamsel.treeWhen([&](const QString &t) { return has(t, allQuestions); });
    ASSERT_TRUE(has(home, allQuestions)) << qPrintable(home);

    // The intro holds five kinds at most: quizzes of ten from the home
    // screen bring the rest.
    for (int round = 0; round < 3 && QSet<QString>(kAllKinds.begin(), kAllKinds.end()) != player.kinds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(tamsel.press(kButton, QStringLiteral("All Questions")));
        const QString length = QStringLiteral("push button \"Standard 10\" []");
        const QString picker = tamsel.treeWhen([&](const QString &t) { return has(t, length); });
        ASSERT_TRUE(has(picker, length)) << qPrintable(picker);
        ASSERT_TRUE(tamsel.press(kButton, QStringLiteral("Standard 10")));
        for (int i = 1; i <= 10; ++i) {
            player.playQuestion(i, 10, QStringLiteral("Next  →"));
            ASSERT_FALSE(testing::Test::HasFatalFailure());
        }
        const QString back = QStringLiteral("push button \"Back to Home\" []");
        const QString summary = tamsel.treeWhen([&](const QString &t) { return has(t, back); });
        ASSERT_TRUE(has(summary, back)) << qPrintable(summary);
        ASSERT_TRUE(tamsel.press(kButton, QStringLiteral("Back to Home")));
        const QString again = tamsel.treeWhen([&](const QString &t) { return has(t, allQuestions); });
        ASSERT_TRUE(has(again, allQuestions)) << qPrintable(again);
    }
    std::cout << "kinds played: " << QStringList(player.kinds.begin(), player.kinds.end()).join(QLatin1Char(' ')).toStdString()
              << std::endl;
    EXPECT_EQ(player.kinds, QSet<QString>(kAllKinds.begin(), kAllKinds.end()));
    EXPECT_TRUE(player.rankMoved);
}
