// Tab through every screen of the real app that is built so far: whatever a
// mouse can press on a screen (a mouse area, a pressable surface, a button,
// visible and enabled) is focused on the way, and every focused control
// draws a ring (its area looks different focused and unfocused).
#include "support/app_harness.h"

#include "providers/quiz_provider.h"
#include "composition/app_services.h"
#include "support/focus_walk.h"
#include "support/quiz_clicks.h"
#include "support/test_util.h"

#include <QQuickItem>
#include <QSet>

#include <iostream>

#include <gtest/gtest.h>

namespace {

// One Tab round on the screen below `root`, once it is still: each
// pressable reached, each focused item inside it ringed.
void walk(AppHarness &app, const QString &screen, QQuickItem *root)
{
    ASSERT_NE(root, nullptr) << screen.toStdString();
    QQuickWindow *window = &app.view();
    EXPECT_TRUE(FocusWalk::settle(root)) << screen.toStdString();
    // What loads after the page (a source chip, say) joins a later round.
    QList<QQuickItem *> round;
    QList<QQuickItem *> missed;
    spinUntil([&] {
        round = FocusWalk::tabRound(window);
        missed.clear();
        for (QQuickItem *target : FocusWalk::pressables(root)) {
            if (!FocusWalk::reached(target, round))
                missed.append(target);
        }
        return !round.isEmpty() && missed.isEmpty();
    });
    EXPECT_FALSE(round.isEmpty()) << screen.toStdString();
    for (QQuickItem *target : missed)
        ADD_FAILURE() << screen.toStdString() << ": " << FocusWalk::nameOf(target).toStdString() << " is never focused";
    for (QQuickItem *item : round) {
        if (root->isAncestorOf(item)) {
            EXPECT_TRUE(FocusWalk::drawsRing(window, item))
                << screen.toStdString() << ": " << FocusWalk::nameOf(item).toStdString() << " draws no ring";
        }
    }
}

// The popup item holding the focused item.
QQuickItem *popupOfFocus(QQuickWindow *window)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return item;
    }
    return nullptr;
}

// Plays the quiz on screen to its end; the first question of each kind is
// walked before its answer, and the explanation sheet once.
void playQuizToTheEnd(AppHarness &app, QSet<QString> &walked)
{
    QuizClicks clicks{&app.view(), [&](const QString &name) { return app.find(name); }};
    const auto provider = app.services()->get<QuizProvider>();
    ASSERT_NE(app.waitFor(QStringLiteral("quizPlaying")), nullptr);
    const int total = provider->state()->totalQuestions();
    for (int i = 0; i < total; ++i) {
        ASSERT_TRUE(spinUntil([&] { return provider->state() && provider->state()->currentIndex() == i; }));
        ASSERT_NE(app.waitFor(QStringLiteral("quizPosition")), nullptr);
        const QuestionPtr question = provider->state()->currentQuestion();
        const QString kind = question->typeName();
        if (!walked.contains(kind)) {
            walked.insert(kind);
            ASSERT_NE(app.waitFor(QStringLiteral("questionText")), nullptr);
            // The slider fades in with the question; a person looks once it is there.
            ASSERT_TRUE(spinUntil([&] {
                QQuickItem *box = app.find(QStringLiteral("sliderBox"));
                return !box || box->opacity() == 1;
            }));
            walk(app, QStringLiteral("quiz, ") + kind, app.find(QStringLiteral("quizScreen")));
        }
        ASSERT_TRUE(clicks.answer(*question, i % 2 == 0));
        ASSERT_NE(app.waitFor(QStringLiteral("result-next-button")), nullptr);
        if (!walked.contains(QStringLiteral("sheet"))) {
            walked.insert(QStringLiteral("sheet"));
            walk(app, QStringLiteral("explanation sheet"), app.find(QStringLiteral("resultSheetPanel")));
        }
        ASSERT_TRUE(app.click(QStringLiteral("result-next-button")));
    }
}

// One round of a quick mode: walked while it plays, then left by its close button.
void walkQuickMode(AppHarness &app, const QString &tile, const QString &screen, const QString &option,
                   const QString &close)
{
    ASSERT_TRUE(app.click(tile));
    ASSERT_NE(app.waitFor(option), nullptr);
    walk(app, screen, app.find(screen));
    ASSERT_TRUE(app.click(close));
    ASSERT_TRUE(app.waitUntilGone(screen));
}

} // namespace

TEST(TabWalk, EveryScreenReachesWhatAMouseCanPressAndRingsIt)
{
    AppHarness app({}, QSize(1280, 720));
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    app.view().requestActivate();
    QQuickWindow *window = &app.view();

    walk(app, QStringLiteral("welcome"), app.waitFor(QStringLiteral("welcomeScreen")));
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("home_desktop_dashboard")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("home_hero_title")), nullptr);
    walk(app, QStringLiteral("home dashboard"), app.find(QStringLiteral("homeScreen")));
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("home_category_expansion")));
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_NE(app.waitFor(QStringLiteral("home_category_nutrition")), nullptr);
    walk(app, QStringLiteral("home dashboard, more categories"), app.find(QStringLiteral("homeScreen")));

    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("home_category_all")));
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return popupOfFocus(window) != nullptr; }));
    walk(app, QStringLiteral("length picker"), popupOfFocus(window));
    FocusWalk::key(window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window) == QStringLiteral("home_category_all"); }));

    app.view().resize(480, 900);
    ASSERT_NE(app.waitFor(QStringLiteral("home_list_layout")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("home_category_all")), nullptr);
    walk(app, QStringLiteral("home list"), app.find(QStringLiteral("homeScreen")));

    ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
    walk(app, QStringLiteral("you"), app.waitFor(QStringLiteral("youTab")));
    ASSERT_TRUE(app.click(QStringLiteral("you_progress")));
    walk(app, QStringLiteral("statistics"), app.waitFor(QStringLiteral("you_progress_page")));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("you_progress_page")));
    ASSERT_TRUE(app.click(QStringLiteral("you_settings")));
    walk(app, QStringLiteral("settings"), app.waitFor(QStringLiteral("you_settings_page")));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("you_settings_page")));

    ASSERT_TRUE(app.click(QStringLiteral("tab_play")));
    walkQuickMode(app, QStringLiteral("home_quickfire"), QStringLiteral("quickfireScreen"),
                  QStringLiteral("quickfire_option_0"), QStringLiteral("quickfire_close"));
    walkQuickMode(app, QStringLiteral("home_survival"), QStringLiteral("survivalScreen"),
                  QStringLiteral("survival_option_0"), QStringLiteral("survival_close"));

    // The quiz: each kind a quiz of twenty brings, and the sheet.
    QSet<QString> walked;
    ASSERT_TRUE(app.click(QStringLiteral("home_category_all")));
    ASSERT_TRUE(app.click(QStringLiteral("home_length_20")));
    playQuizToTheEnd(app, walked);
    std::cout << "walked: " << QStringList(walked.begin(), walked.end()).join(QLatin1Char(' ')).toStdString() << std::endl;
    EXPECT_TRUE(walked.contains(QStringLiteral("sheet")));
    QQuickItem *summary = app.waitFor(QStringLiteral("summaryScreen"));
    walk(app, QStringLiteral("summary"), summary);
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("summary-share")));
    FocusWalk::key(window, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return popupOfFocus(window) != nullptr; }));
    walk(app, QStringLiteral("share sheet"), popupOfFocus(window));
    FocusWalk::key(window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window) == QStringLiteral("summary-share"); }));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
