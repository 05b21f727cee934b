// Tab through every page of the real app that works without a server,
// reached by keyboard as a person would: the welcome, home (wide, with more
// categories, narrow), the length picker, You with statistics, settings and
// the sources, the closed forum, Discover with the typed label check,
// Community, Daily, the quick modes, each kind of question a quiz of twenty
// brings with its explanation sheet, the summary and its share sheet. On
// each page Tab goes round (whatever a mouse can press is focused on the
// way, nothing hidden or behind takes focus), Shift+Tab goes back the same
// way, and every focused control draws a ring. The pages that need a server
// are walked in the tab_walk_*_test programs.
#include "e2e/page_walk.h"

#include "providers/quiz_provider.h"
#include "composition/app_services.h"
#include "support/quiz_clicks.h"

#include <QQuickItem>
#include <QSet>
#include <QTest>

#include <iostream>

using page_walk::Page;
using page_walk::popupOfFocus;
using page_walk::press;

namespace {

// Plays the quiz on screen to its end; the first question of each kind is
// walked before its answer, and the explanation sheet once.
void playQuizToTheEnd(AppHarness &app, QSet<QString> &walked)
{
    // The lookup lambda holds app by reference and asks it afresh for each name, so items created
    // for a later question are found too.
    QuizClicks clicks{&app.view(), [&](const QString &name) { return app.find(name); }};
    const auto provider = app.services()->get<QuizProvider>();
    // A failed ASSERT in this helper leaves only the helper, not the test that called it. The wait
    // also comes before the first use of state(), which the loop below treats as possibly null.
    ASSERT_NE(app.waitFor(QStringLiteral("quizPlaying")), nullptr);
    const int total = provider->state()->totalQuestions();
    for (int i = 0; i < total; ++i) {
        // The click on the next button at the end of a round does not promise that the state has
        // already moved on. For i = 3 this waits until currentIndex() is 3; without it,
        // currentQuestion() could still return question 2 and the wrong answer would be clicked.
        ASSERT_TRUE(spinUntil([&] { return provider->state() && provider->state()->currentIndex() == i; }));
        ASSERT_NE(app.waitFor(QStringLiteral("quizPosition")), nullptr);
        const QuestionPtr question = provider->state()->currentQuestion();
        const QString kind = question->typeName();
        // The set holds type names and, further down, the extra entry "sheet". A second question
        // of a kind already in it is answered without another walk.
        if (!walked.contains(kind)) {
            walked.insert(kind);
            ASSERT_NE(app.waitFor(QStringLiteral("questionText")), nullptr);
            // The slider fades in with the question; a person looks once it is there.
            ASSERT_TRUE(spinUntil([&] {
                // A kind without a slider has no such item, so the null case passes at once. With
                // one, the wait lasts until the fade has reached full opacity.
                QQuickItem *box = app.find(QStringLiteral("sliderBox"));
                return !box || box->opacity() == 1;
            }));
            // The walk must come before the answer, because answering brings up the sheet with the
            // next button over the question. The kind goes into the page's name, so each walk can
            // be told apart.
            page_walk::walk(app, {QStringLiteral("quiz, ") + kind, {}, {}, 1}, app.find(QStringLiteral("quizScreen")));
        }
        // The second argument alternates: true for i = 0, 2, 4 and false for 1, 3, 5, so a single
        // quiz goes through both cases.
        ASSERT_TRUE(clicks.answer(*question, i % 2 == 0));
        ASSERT_NE(app.waitFor(QStringLiteral("result-next-button")), nullptr);
        // Each answer brings the sheet, but only the first one is walked when the set arrives
        // without "sheet", which here means after question 0.
        if (!walked.contains(QStringLiteral("sheet"))) {
            walked.insert(QStringLiteral("sheet"));
            // The quiz's leave button stays above the sheet and in its round.
            page_walk::walk(app,
                            {QStringLiteral("explanation sheet"), {}, {QStringLiteral("result-next-button")}, 1, false,
                             {QStringLiteral("leaveQuiz")}},
                            app.find(QStringLiteral("resultSheetPanel")));
        }
        // After the last question nothing is awaited here; the caller's summary entry waits for
        // the screen that follows.
        ASSERT_TRUE(app.click(QStringLiteral("result-next-button")));
    }
}

} // namespace

// One long journey through a single running app: the page list, then a quiz played to its end,
// then the summary. Each step starts on the screen and focus the step before it left behind, so
// moving, adding or dropping one means adjusting the opener of its successor.
TEST(TabWalk, EveryPageWithoutAServerGoesRoundAndBackAndRingsEachControl)
{
    // The wide window brings the dashboard layout of the home screen; the "home list" entry later
    // shrinks the same window to reach the narrow one.
    AppHarness app({}, QSize(1280, 720));
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    // Qt Quick gives an item active focus only in an active window, and all the steps below depend
    // on focus.
    app.view().requestActivate();
    QQuickWindow *window = &app.view();
    // Tabs to the control, presses the key and waits for the page's item.
    const auto open = [&](const QString &control, const QString &page, Qt::Key key = Qt::Key_Return) -> QQuickItem * {
        // The control is awaited first, since it may belong to a page that is still appearing.
        // Null means that the control, the key press or the page failed, and the openers pass that
        // null on.
        if (!app.waitFor(control) || !press(window, control, key))
            return nullptr;
        return app.waitFor(page);
    };
    // Leaves the page on top by its back button.
    const auto back = [&](const QString &page) {
        // Several pages name their back button appBarBack. Waiting until the page is gone keeps a
        // following call from pressing the button of the page that is just closing.
        return press(window, QStringLiteral("appBarBack")) && app.waitUntilGone(page);
    };

    // Building the list opens nothing: each lambda runs when the walk reaches its entry, and
    // captures the window and the two helpers by reference. The order follows the navigation, for
    // example You, statistics, back to You, settings, sources.
    const QList<Page> pages{
        {QStringLiteral("welcome"), [&] { return app.waitFor(QStringLiteral("welcomeScreen")); },
         {QStringLiteral("welcome_skip"), QStringLiteral("welcome_start")}, 2},
        {QStringLiteral("home dashboard"),
         [&]() -> QQuickItem * {
             // Skipping the welcome leads to the dashboard. Its hero title is awaited as well, so
             // the walk does not begin on a half-built page.
             if (!open(QStringLiteral("welcome_skip"), QStringLiteral("home_desktop_dashboard")) ||
                 !app.waitFor(QStringLiteral("home_hero_title")))
                 return nullptr;
             return app.find(QStringLiteral("homeScreen"));
         },
         {QStringLiteral("home_settings"), QStringLiteral("home_quickfire"), QStringLiteral("home_survival"),
          QStringLiteral("home_category_all"), QStringLiteral("home_category_expansion"),
          QStringLiteral("home_daily_preview")},
         8, true},
        {QStringLiteral("home dashboard, more categories"),
         [&]() -> QQuickItem * {
             // The nutrition tile serves as the sign that the further categories have unfolded;
             // they stay open for the entries after this one.
             if (!open(QStringLiteral("home_category_expansion"), QStringLiteral("home_category_nutrition"), Qt::Key_Space))
                 return nullptr;
             return app.find(QStringLiteral("homeScreen"));
         },
         {QStringLiteral("home_category_nutrition")}, 9, true},
        {QStringLiteral("length picker"),
         [&]() -> QQuickItem * {
             // The picker is recognised by focus having moved into a popup, not by an item name,
             // so open() cannot be used here.
             if (!press(window, QStringLiteral("home_category_all"), Qt::Key_Space) ||
                 !spinUntil([&] { return popupOfFocus(window) != nullptr; }))
                 return nullptr;
             return popupOfFocus(window);
         },
         {QStringLiteral("home_length_20")}, 2},
        {QStringLiteral("home list"),
         [&]() -> QQuickItem * {
             // Escape closes the picker, and focus has to return to the tile that opened it. Only
             // then is the window resized, which replaces the dashboard with the list.
             FocusWalk::key(window, Qt::Key_Escape);
             if (!spinUntil([&] { return FocusWalk::focusedName(window) == QStringLiteral("home_category_all"); }))
                 return nullptr;
             app.view().resize(480, 900);
             if (!app.waitFor(QStringLiteral("home_list_layout")) || !app.waitFor(QStringLiteral("home_category_all")))
                 return nullptr;
             return app.find(QStringLiteral("homeScreen"));
         },
         {QStringLiteral("home_settings"), QStringLiteral("home_quickfire"), QStringLiteral("home_category_all")}, 6,
         true},
        {QStringLiteral("you"), [&] { return open(QStringLiteral("tab_you"), QStringLiteral("youTab")); },
         {QStringLiteral("you_progress"), QStringLiteral("you_referrals"), QStringLiteral("you_forum_profile"),
          QStringLiteral("you_settings")},
         4, true},
        {QStringLiteral("statistics"),
         [&] { return open(QStringLiteral("you_progress"), QStringLiteral("you_progress_page")); },
         {QStringLiteral("appBarBack")}, 1},
        {QStringLiteral("settings"),
         [&]() -> QQuickItem * {
             // The settings row is on the You tab, under the statistics page, so that page has to
             // go first.
             if (!back(QStringLiteral("you_progress_page")))
                 return nullptr;
             return open(QStringLiteral("you_settings"), QStringLiteral("you_settings_page"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("settingsSound"), QStringLiteral("settingsSources")}, 5},
        {QStringLiteral("sources"),
         [&]() -> QQuickItem * {
             if (!open(QStringLiteral("settingsSources"), QStringLiteral("sourcesHeader_primary")))
                 return nullptr;
             return app.find(QStringLiteral("sourcesScreen"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("sourcesTile_ods_b12")}, 10},
        {QStringLiteral("forum, closed"),
         [&]() -> QQuickItem * {
             // Two pages lie over the You tab, sources on top of settings. They are left from the
             // top down, and a failure at the first stops the second.
             if (!back(QStringLiteral("sourcesScreen")) || !back(QStringLiteral("you_settings_page")))
                 return nullptr;
             if (!open(QStringLiteral("you_forum_profile"), QStringLiteral("forum_closed_card")))
                 return nullptr;
             return app.find(QStringLiteral("you_forum_profile_page"));
         },
         {QStringLiteral("appBarBack")}, 1},
        {QStringLiteral("discover, offline"),
         [&]() -> QQuickItem * {
             if (!back(QStringLiteral("you_forum_profile_page")))
                 return nullptr;
             // The && yields a bool, not an item, so the tab is looked up again once both waits
             // have succeeded.
             return open(QStringLiteral("tab_discover"), QStringLiteral("discoverTab")) && app.waitFor(QStringLiteral("scan-type"))
                        ? app.find(QStringLiteral("discoverTab"))
                        : nullptr;
         },
         {QStringLiteral("scan-type")}, 1, true},
        {QStringLiteral("label check, typed"),
         [&]() -> QQuickItem * {
             // Typed keys go to whatever has focus, so the text field must hold it before the
             // first letter is sent.
             if (!open(QStringLiteral("scan-type"), QStringLiteral("label-scan-text")) ||
                 !spinUntil([&] { return FocusWalk::focusedName(window) == QStringLiteral("label-scan-text"); }))
                 return nullptr;
             for (const QChar c : QStringLiteral("water, tofu, honey"))
                 QTest::keyClick(window, c.toLatin1());
             // The typed list ends in honey, which gives the notVegan verdict. Its reasons are
             // then unfolded with Space, so the walk covers the page with them showing.
             if (!app.waitFor(QStringLiteral("verdict-notVegan")) ||
                 !open(QStringLiteral("verdict-why"), QStringLiteral("verdictRows"), Qt::Key_Space))
                 return nullptr;
             return app.find(QStringLiteral("labelScanScreen"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("label-scan-text"), QStringLiteral("verdict-why")}, 3},
        {QStringLiteral("community, offline"),
         [&]() -> QQuickItem * {
             if (!back(QStringLiteral("labelScanScreen")))
                 return nullptr;
             return open(QStringLiteral("tab_community"), QStringLiteral("eventsTab"));
         },
         {QStringLiteral("communityForumEntry")}, 1, true},
        {QStringLiteral("daily, offline"),
         [&]() -> QQuickItem * {
             // The daily preview tile is on the home screen, so the Play tab has to be selected
             // again after Community.
             if (!open(QStringLiteral("tab_play"), QStringLiteral("homeScreen")))
                 return nullptr;
             return open(QStringLiteral("home_daily_preview"), QStringLiteral("dailyTab"));
         },
         {}, 1, true},
        {QStringLiteral("quickfire"),
         [&]() -> QQuickItem * {
             if (!open(QStringLiteral("tab_play"), QStringLiteral("homeScreen")) ||
                 !open(QStringLiteral("home_quickfire"), QStringLiteral("quickfire_option_0")))
                 return nullptr;
             return app.find(QStringLiteral("quickfireScreen"));
         },
         {QStringLiteral("quickfire_close"), QStringLiteral("quickfire_option_0")}, 3},
        {QStringLiteral("survival"),
         [&]() -> QQuickItem * {
             // The survival button lies on the home screen beneath the quick-fire page, which must
             // be gone before the button is pressed.
             if (!press(window, QStringLiteral("quickfire_close")) || !app.waitUntilGone(QStringLiteral("quickfireScreen")))
                 return nullptr;
             if (!open(QStringLiteral("home_survival"), QStringLiteral("survival_option_0")))
                 return nullptr;
             return app.find(QStringLiteral("survivalScreen"));
         },
         {QStringLiteral("survival_close"), QStringLiteral("survival_option_0")}, 3},
    };
    page_walk::walkAll(app, pages);
    // Fatal failures inside walkAll return only from there. Stopping here matters because the next
    // steps take it that the survival page, last in the list, is on top.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // The quiz: each kind a quiz of twenty brings, and the sheet.
    ASSERT_TRUE(press(window, QStringLiteral("survival_close")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("survivalScreen")));
    ASSERT_NE(app.waitFor(QStringLiteral("home_category_all")), nullptr);
    ASSERT_TRUE(press(window, QStringLiteral("home_category_all"), Qt::Key_Space));
    ASSERT_TRUE(spinUntil([&] { return popupOfFocus(window) != nullptr; }));
    ASSERT_TRUE(press(window, QStringLiteral("home_length_20"), Qt::Key_Space));
    QSet<QString> walked;
    playQuizToTheEnd(app, walked);
    // Which kinds turn up depends on the questions drawn, so they are printed rather than
    // compared. QSet has no fixed order, so the words may change places between runs.
    std::cout << "walked: " << QStringList(walked.begin(), walked.end()).join(QLatin1Char(' ')).toStdString() << std::endl;
    // "sheet" enters the set only after an answer has brought up the next button, so this fails if
    // the quiz stopped before that.
    EXPECT_TRUE(walked.contains(QStringLiteral("sheet")));

    // The summary needs no key press, as the last click on the next button leads to it. The share
    // sheet is then opened from it.
    const QList<Page> end{
        {QStringLiteral("summary"), [&] { return app.waitFor(QStringLiteral("summaryScreen")); },
         {QStringLiteral("summary-share"), QStringLiteral("summary-continue")}, 2},
        {QStringLiteral("share sheet"),
         [&]() -> QQuickItem * {
             if (!press(window, QStringLiteral("summary-share")) ||
                 !spinUntil([&] { return popupOfFocus(window) != nullptr; }))
                 return nullptr;
             return popupOfFocus(window);
         },
         {}, 1},
    };
    page_walk::walkAll(app, end);
    FocusWalk::key(window, Qt::Key_Escape);
    // Closing the sheet must hand focus back to the button that opened it, as with the length
    // picker.
    ASSERT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window) == QStringLiteral("summary-share"); }));
    // Checked last so that warnings from the whole journey count, not just those from the start.
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
