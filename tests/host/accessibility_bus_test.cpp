// What a screen reader finds of the real `tamsel` on the accessibility bus
// (run under run-with-accessibility-bus.sh). Each screen adds its tree here.
#include "support/accessibility_tree.h"
#include "support/fixed_day_clock.h"

#include "models/progress/score_record.h"
#include "utils/compact_json.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The lines of a tree that are on screen, without their indentation.
QStringList showing(const QString &tree)
{
    QStringList lines;
    for (const QString &line : tree.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QStringLiteral("hidden]")) && !line.contains(QStringLiteral(" hidden")))
            lines.append(line.trimmed());
    }
    return lines;
}

// The on-screen lines that carry a name.
QStringList named(const QString &tree)
{
    QStringList lines;
    for (const QString &line : showing(tree)) {
        if (!line.contains(QStringLiteral("\"\"")))
            lines.append(line);
    }
    return lines;
}

bool has(const QString &tree, const QString &line)
{
    return showing(tree).contains(line);
}

// A line on screen, as has() reads it, for treeWithAll.
TreePiece onScreen(const QString &line)
{
    return {line, [line](const QString &tree) { return has(tree, line); }};
}

// The line as it stands, indentation included.
bool hasAt(const QString &tree, const QString &line)
{
    return tree.split(QLatin1Char('\n')).contains(line);
}

const QString kFrame = QStringLiteral("frame \"Tamsel\" [active]");
// The launch cover lies directly in the view, two levels below the frame.
const QString kCover = QStringLiteral("    image \"Tamsel\" []");

TEST(AccessibilityBus, FrameNamedTamselShowsTheLaunchCoverAloneThenThePage)
{
    AccessibleTamsel tamsel;
    // The program as it ships: its launch cover is animated.
    tamsel.setProgram(QStringLiteral("tamsel"));
    ASSERT_TRUE(tamsel.start());
    const QString tree = tamsel.treeWithAll({onScreen(QStringLiteral("heading \"Tamsel\" []")),
                                             onScreen(QStringLiteral("image \"Tamsel\" []"))});
    ASSERT_TRUE(has(tree, QStringLiteral("heading \"Tamsel\" []"))) << qPrintable(tree) << tamsel.output().constData();

    // The frame carries the window title and holds the page: the brand mark
    // and the title, with the cover gone.
    EXPECT_TRUE(tree.startsWith(kFrame + QLatin1Char('\n'))) << qPrintable(tree);
    EXPECT_TRUE(has(tree, QStringLiteral("image \"Tamsel\" []"))) << qPrintable(tree);
    EXPECT_FALSE(hasAt(tree, kCover)) << qPrintable(tree);

    // Whenever the cover was found, it alone was: what lies beneath it is
    // hidden from the screen reader while it is up. (The cover lasts under a
    // second, so a slow start may leave no such reading.)
    for (const QString &reading : tamsel.readings()) {
        if (hasAt(reading, kCover)) {
            EXPECT_EQ(named(reading).join(QLatin1Char('\n')), kFrame + QStringLiteral("\nimage \"Tamsel\" []"))
                << qPrintable(reading);
        }
    }
}

TEST(AccessibilityBus, WelcomeScreenThenTheTabsAfterSkipping)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.start());
    const QString skip = QStringLiteral("push button \"Skip to categories\" []");
    const QList<TreePiece> page = {
        onScreen(skip),
        onScreen(QStringLiteral("image \"Tamsel\" []")),
        onScreen(QStringLiteral("heading \"Tamsel\" []")),
        onScreen(QStringLiteral("label \"Surprising facts about food,\\nanimals, and the plant-based world.\" []")),
        onScreen(QStringLiteral("push button \"Try a 5-question intro quiz →\" []")),
    };
    const QString welcome = tamsel.treeWithAll(page);
    ASSERT_TRUE(has(welcome, skip)) << qPrintable(welcome) << tamsel.output().constData();
    EXPECT_TRUE(welcome.startsWith(kFrame + QLatin1Char('\n'))) << qPrintable(welcome);
    EXPECT_EQ(missingPieces(welcome, page), QStringList()) << qPrintable(welcome);

    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Skip to categories")));
    QList<TreePiece> tabPieces = {onScreen(QStringLiteral("page tab \"Play\" [selected]"))};
    for (const char *tab : {"Discover", "Community", "You"})
        tabPieces << onScreen(QStringLiteral("page tab \"%1\" []").arg(QLatin1String(tab)));
    const QString tabs = tamsel.treeWithAll(tabPieces);
    EXPECT_EQ(missingPieces(tabs, tabPieces), QStringList()) << qPrintable(tabs);
    EXPECT_FALSE(tabs.contains(QStringLiteral("-day streak"))) << "no streak yet";
    EXPECT_FALSE(tabs.contains(QStringLiteral("Skip to categories"))) << qPrintable(tabs);

    // A screen reader user switches tabs with the tab's own action.
    ASSERT_TRUE(tamsel.press(QStringLiteral("page tab"), QStringLiteral("You")));
    const QList<TreePiece> youPieces = {onScreen(QStringLiteral("page tab \"You\" [selected]")),
                                        onScreen(QStringLiteral("page tab \"Play\" []"))};
    const QString you = tamsel.treeWithAll(youPieces);
    EXPECT_EQ(missingPieces(you, youPieces), QStringList()) << qPrintable(you);
}

TEST(AccessibilityBus, StreakOfFiveIsReadOnThePlayTab)
{
    struct Case {
        int streak;
        bool labelled;
    };
    for (const Case c : {Case{2, false}, Case{5, true}}) {
        AccessibleTamsel tamsel;
        // The app runs on the host's fixed day.
        tamsel.setProgram(QStringLiteral("tests/fixed_day_host"));
        // Played today with the given streak; onboarding done, so the tabs come first.
        const QString today = FixedDayClock().today().toString(Qt::ISODate);
        const QJsonObject streak{{QStringLiteral("currentStreak"), c.streak},
                                 {QStringLiteral("longestStreak"), c.streak},
                                 {QStringLiteral("lastPlayDate"), today + QStringLiteral("T00:00:00.000")},
                                 {QStringLiteral("streakFreezes"), 0}};
        ASSERT_TRUE(tamsel.seedPreferences(
            {{QStringLiteral("onboarding_complete"), true},
             {QStringLiteral("streak_data"), QString::fromUtf8(QJsonDocument(streak).toJson(QJsonDocument::Compact))}}));
        ASSERT_TRUE(tamsel.start());
        const QString tabs = tamsel.treeWhen([](const QString &t) { return t.contains(QStringLiteral("page tab \"You\"")); });
        ASSERT_TRUE(tabs.contains(QStringLiteral("page tab \"You\""))) << qPrintable(tabs);
        const QString label = QStringLiteral("%1-day streak").arg(c.streak);
        EXPECT_EQ(tabs.contains(label), c.labelled) << c.streak << qPrintable(tabs);
    }
}

// The intro quiz's page: the way out, the position and the progress line;
// leaving returns to the welcome screen.
TEST(AccessibilityBus, TheIntroQuizPageAndLeavingIt)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.start());
    const QString start = QStringLiteral("push button \"Try a 5-question intro quiz →\" []");
    const QString welcome = tamsel.treeWhen([&](const QString &t) { return has(t, start); });
    ASSERT_TRUE(has(welcome, start)) << qPrintable(welcome) << tamsel.output().constData();
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Try a 5-question intro quiz →")));

    const QString leave = QStringLiteral("push button \"Leave quiz\" []");
    // Once the page is up, the welcome beneath it is hidden.
    const QList<TreePiece> quizPieces = {onScreen(leave), TreePiece::no(onScreen(start)),
                                         onScreen(QStringLiteral("label \"Question 1 of 5\" []")),
                                         TreePiece::text(QStringLiteral("\"Quiz progress\""))};
    const QString quiz = tamsel.treeWithAll(quizPieces);
    ASSERT_TRUE(has(quiz, leave)) << qPrintable(quiz);
    EXPECT_EQ(missingPieces(quiz, quizPieces), QStringList()) << qPrintable(quiz);
    EXPECT_FALSE(has(quiz, start)) << "the welcome lies hidden under the quiz" << qPrintable(quiz);

    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Leave quiz")));
    const QString back = tamsel.treeWhen([&](const QString &t) { return has(t, start) && !has(t, leave); });
    EXPECT_TRUE(has(back, start)) << qPrintable(back);
    EXPECT_FALSE(has(back, leave)) << qPrintable(back);
}

// Whether the tree holds an object ("role \"name\""), on screen or scrolled away.
bool holds(const QString &tree, const QString &object)
{
    for (const QString &line : tree.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(object + QStringLiteral(" [")))
            return true;
    }
    return false;
}

// The home screen as the window's size shows it (the dashboard): the brand
// mark, the settings button, the daily preview, the hero card, the play
// modes, the category tiles and, below the fold of its column, the latest
// score; the sprout of the pull to refresh is no object of its own. Then
// the quick modes' pages, each left by its close button.
TEST(AccessibilityBus, TheHomeScreenAndTheQuickModes)
{
    AccessibleTamsel tamsel;
    // The app runs on the host's fixed day; the round was two hours before.
    tamsel.setProgram(QStringLiteral("tests/fixed_day_host"));
    ScoreRecord round;
    round.category = QStringLiteral("nutrition");
    round.score = 7;
    round.total = 10;
    round.playedAt = FixedDayClock().nowLocal().addSecs(-2 * 3600 - 60);
    ASSERT_TRUE(tamsel.seedPreferences(
        {{QStringLiteral("onboarding_complete"), true},
         {QStringLiteral("score_history"),
          QJsonArray{QString::fromStdString(compactJson(round.toJson()))}}}));
    ASSERT_TRUE(tamsel.start());
    const QString allQuestions = QStringLiteral("push button \"All Questions\" []");
    const QString score = QStringLiteral("list item \"70%, Nutrition: 7/10, 2h ago\"");
    const QString hero = QStringLiteral("push button \"Curious Sprout, No streak\" []");
    QList<TreePiece> pieces = {onScreen(allQuestions), onScreen(hero)};
    for (const char *line : {
             "image \"Tamsel\" []",
             "push button \"Settings\" []",
             "push button \"Today’s Daily\" []",
             "push button \"Quick-fire, 30s\" []",
             "push button \"Survival\" []",
             "push button \"Shopping Trainer\" []",
             "heading \"Choose a quiz\" []",
             "push button \"Reasons to Be Vegan\" []",
             "push button \"Nutritional Basics\" []",
             "push button \"More quiz categories\" []",
         }) {
        pieces << onScreen(QString::fromUtf8(line));
    }
    for (const QString &object : {QStringLiteral("heading \"Latest score\""), QStringLiteral("list \"Recent Scores\""), score})
        pieces << TreePiece{object, [object](const QString &tree) { return holds(tree, object); }};
    const QString home = tamsel.treeWithAll(pieces);
    ASSERT_TRUE(has(home, allQuestions)) << qPrintable(home) << tamsel.output().constData();
    EXPECT_EQ(missingPieces(home, pieces), QStringList()) << qPrintable(home);
    // Nothing missed yet: no Weak Spots tile; the other categories wait
    // behind "More quiz categories".
    EXPECT_FALSE(named(home).join(QLatin1Char('\n')).contains(QStringLiteral("Weak Spots"))) << qPrintable(home);
    EXPECT_FALSE(has(home, QStringLiteral("push button \"Nutrition\" []"))) << qPrintable(home);
    // Every object on screen inside the page carries a name; the unnamed
    // lines are the window's own containers.
    for (const QString &line : showing(home)) {
        if (line.contains(QStringLiteral("\"\""))) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("frame ")) || line.startsWith(QStringLiteral("filler "))
                        || line.startsWith(QStringLiteral("layered pane ")))
                << qPrintable(line) << qPrintable(home);
        }
    }

    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("More quiz categories")));
    const QString nutrition = QStringLiteral("push button \"Nutrition\" []");
    const QString environment = QStringLiteral("push button \"Environment\" []");
    // The revealed categories reach the bus one after another.
    const QString more = tamsel.treeWhen([&](const QString &t) { return has(t, nutrition) && has(t, environment); });
    EXPECT_TRUE(has(more, nutrition)) << qPrintable(more);
    EXPECT_TRUE(has(more, environment)) << qPrintable(more);

    // Quick-fire: its page alone, with the way out, the score and the time
    // left; home again after leaving.
    const QString leave = QStringLiteral("push button \"Leave this run\" []");
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Quick-fire, 30s")));
    const QRegularExpression timeLeft(QStringLiteral("^label \"\\d+\\.\\d seconds left\" \\[\\]$"));
    const QList<TreePiece> run = {
        onScreen(leave), TreePiece::no(onScreen(allQuestions)), onScreen(QStringLiteral("panel \"Quick-fire\" [focused]")),
        onScreen(QStringLiteral("label \"Score: 0\" []")),
        {QStringLiteral("the time left"), [&](const QString &tree) { return showing(tree).filter(timeLeft).size() == 1; }},
    };
    const QString quickfire = tamsel.treeWithAll(run);
    ASSERT_TRUE(has(quickfire, leave)) << qPrintable(quickfire);
    EXPECT_EQ(missingPieces(quickfire, run), QStringList()) << qPrintable(quickfire);
    EXPECT_EQ(showing(quickfire).filter(timeLeft).size(), 1) << qPrintable(quickfire);
    EXPECT_FALSE(has(quickfire, allQuestions)) << "the home screen lies hidden under the run" << qPrintable(quickfire);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Leave this run")));
    const QString back = tamsel.treeWhen([&](const QString &t) { return has(t, allQuestions) && !has(t, leave); });
    EXPECT_TRUE(has(back, allQuestions)) << qPrintable(back);

    // Survival: the way out and the run; no best line before there is a best.
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Survival")));
    const QList<TreePiece> survivalPieces = {onScreen(leave), TreePiece::no(onScreen(allQuestions)),
                                             onScreen(QStringLiteral("panel \"Survival\" [focused]")),
                                             onScreen(QStringLiteral("label \"Run: 0\" []"))};
    const QString survival = tamsel.treeWithAll(survivalPieces);
    ASSERT_TRUE(has(survival, leave)) << qPrintable(survival);
    EXPECT_EQ(missingPieces(survival, survivalPieces), QStringList()) << qPrintable(survival);
    EXPECT_FALSE(has(survival, QStringLiteral("label \"\" []"))) << qPrintable(survival);
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Leave this run")));
    const QString home2 = tamsel.treeWhen([&](const QString &t) { return has(t, allQuestions) && !has(t, leave); });
    EXPECT_TRUE(has(home2, allQuestions)) << qPrintable(home2);
}

// The Daily tab from the home screen's preview tile, offline: its panel and
// the challenge card with today's practice question.
TEST(AccessibilityBus, TheDailyTabOffersTodaysPractice)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start());
    const QString tile = QString::fromUtf8("Today’s Daily");
    const QString home = tamsel.treeWhen([&](const QString &t) { return t.contains(tile); });
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), tile)) << qPrintable(home);
    const QString heading = QStringLiteral("heading \"DAILY PRACTICE\" []");
    const QList<TreePiece> daily = {
        TreePiece::text(QStringLiteral("panel \"Daily\"")),
        onScreen(heading),
        onScreen(QStringLiteral("label \"Offline practice from the quiz library. Community results are unavailable.\" []")),
    };
    const QString tree = tamsel.treeWithAll(daily);
    ASSERT_TRUE(has(tree, heading)) << qPrintable(tree) << tamsel.output().constData();
    EXPECT_EQ(missingPieces(tree, daily), QStringList()) << qPrintable(tree);
}

// The settings page from the Play tab's settings button: its sections, the
// choices with their state, and a switch turned off.
TEST(AccessibilityBus, TheSettingsPage)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start());
    const QString button = QStringLiteral("push button \"Settings\" []");
    const QString home = tamsel.treeWhen([&](const QString &t) { return has(t, button); });
    ASSERT_TRUE(has(home, button)) << qPrintable(home) << tamsel.output().constData();
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Settings")));

    const QString sound = QStringLiteral("check box \"Sound Effects\" [checked]");
    // What the first screen of the page holds (the rest lies below the fold).
    QList<TreePiece> firstScreen = {onScreen(sound)};
    for (const char *line : {"heading \"Settings\" []", "push button \"Back\" []", "heading \"Appearance\" []",
                             "radio button \"System\" [checked]", "radio button \"Dark\" []",
                             "radio button \"Light\" []", "heading \"Color theme\" []",
                             "radio button \"Fresh\" [checked]", "radio button \"Earth\" []", "heading \"Feedback\" []",
                             "push button \"Send app feedback\" []", "check box \"Haptics\" [checked]",
                             "heading \"Account\" []"})
        firstScreen << onScreen(QString::fromUtf8(line));
    const QString page = tamsel.treeWithAll(firstScreen);
    ASSERT_TRUE(has(page, sound)) << qPrintable(page);
    EXPECT_EQ(missingPieces(page, firstScreen), QStringList()) << qPrintable(page);
    // A row reads as one line, not once more per text inside it.
    EXPECT_FALSE(has(page, QStringLiteral("label \"Answer chimes, taps, swipes\" []"))) << qPrintable(page);

    ASSERT_TRUE(tamsel.press(QStringLiteral("check box"), QStringLiteral("Sound Effects")));
    const QString off = QStringLiteral("check box \"Sound Effects\" []");
    const QString after = tamsel.treeWhen([&](const QString &t) { return has(t, off); });
    EXPECT_TRUE(has(after, off)) << qPrintable(after);
}

// "Your Stats", the scaffold's statistics page, opened from the Play tab's
// hero card: each number reads as one line.
TEST(AccessibilityBus, TheStatisticsPage)
{
    AccessibleTamsel tamsel;
    ASSERT_TRUE(tamsel.seedPreferences({{QStringLiteral("onboarding_complete"), true}}));
    ASSERT_TRUE(tamsel.start());
    const QString hero = QStringLiteral("push button \"Curious Sprout, No streak\" []");
    const QString home = tamsel.treeWhen([&](const QString &t) { return has(t, hero); });
    ASSERT_TRUE(has(home, hero)) << qPrintable(home) << tamsel.output().constData();
    ASSERT_TRUE(tamsel.press(QStringLiteral("push button"), QStringLiteral("Curious Sprout, No streak")));

    const QString questions = QStringLiteral("label \"Questions: 0\" []");
    // The first screen of the page: the title card and the four numbers.
    QList<TreePiece> firstScreen = {onScreen(questions)};
    for (const char *line : {"heading \"Your Stats\" []", "heading \"Curious Sprout\" []",
                             "label \"Curious Sprout  →  Seedling Scholar\" []", "progress bar \"0 / 25 correct to next rank\" []",
                             "label \"Accuracy: --\" []", "label \"Current Streak: 0 days\" []",
                             "label \"Best Streak: 0 days\" []"})
        firstScreen << onScreen(QString::fromUtf8(line));
    const QString page = tamsel.treeWithAll(firstScreen);
    ASSERT_TRUE(has(page, questions)) << qPrintable(page);
    EXPECT_EQ(missingPieces(page, firstScreen), QStringList()) << qPrintable(page);
    // A card reads as one line, not once more per text inside it.
    EXPECT_FALSE(has(page, QStringLiteral("label \"Questions\" []"))) << qPrintable(page);
}

} // namespace
