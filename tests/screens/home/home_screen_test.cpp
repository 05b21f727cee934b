// The home screen offscreen over the composed services: both layouts, the
// length picker starting a quiz, quickfire and survival started from their
// tiles and pictured mid-run and at their results, in "current" light and
// "earth" dark.
#include "screens/home/home_hero_card_state.h"
#include "screens/home/home_screen_state.h"
#include "screens/quick/quickfire_state.h"
#include "screens/quick/survival_state.h"
#include "providers/quiz_provider.h"
#include "services/progress/score_service.h"
#include "services/storage/preferences_store.h"
#include "services/platform/system_appearance.h"
#include "support/question_fixtures.h"
#include "support/quick_items.h"
#include "support/fixed_day_clock.h"
#include "support/focus_walk.h"
#include "support/quick_run_probe.h"
#include "support/screen_host.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "theme/tamsel_colors.h"
#include "utils/canonical_json.h"
#include "utils/compact_json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>

#include <tuple>

#include <gtest/gtest.h>

namespace {

// The home screen is the first page of a navigator, so the quiz and the quick runs can open over
// it and come back to it. The binding hands the view's width on to the theme.
const QByteArray kPages = "import QtQuick\nimport Tamsel\n"
                          "NavigatorView { id: pages; objectName: \"pages\"\n"
                          "  Binding { target: TamselTheme; property: \"viewWidth\"; value: pages.width }\n"
                          "  initialItem: HomeScreen {} }\n";

// The day the hosts run on, so "today" and "this week" stay put.
std::shared_ptr<FixedDayClock> fixedDay()
{
    // One clock serves each host of this program and the seeding code as well. A test that holds
    // it must release it again, or the tests after it start with time standing still.
    static const auto clock = std::make_shared<FixedDayClock>();
    return clock;
}

// Without a cache folder the host gets a path that is not there, so no synced bundle is found. A
// test that wants one passes its own folder together with a seed that fills the preferences to
// match.
struct HomeHost : ScreenHost {
    explicit HomeHost(QSize size, const QString &cacheFolder = QStringLiteral("/nonexistent/tamsel-cache"),
                      const std::function<void(PreferencesStore &)> &seed = {})
        : ScreenHost(
              size,
              [&cacheFolder](AppServices::RootOptions &options) {
                  // The folder is captured by reference, and callers may pass a temporary, so this
                  // callback is good only while the constructor runs.
                  options.contentSync.cacheFolder = cacheFolder;
                  options.clock = fixedDay();
              },
              {}, seed)
    {
    }
    // Waits until the navigator is no longer busy, so that a click or a picture meets a settled
    // page. The result is false when the wait runs out. A root without the property reads as not
    // busy, because an invalid variant converts to false.
    bool idle()
    {
        return spinUntil([&] { return !harness.root()->property("busy").toBool(); });
    }
};

// A synced bundle as the content sync leaves it, published today, with
// `fresh` of its questions introduced today.
void cacheBundleFromToday(PreferencesStore &preferences, const QString &folder, int fresh)
{
    // Taken from the hosts' own clock, so the questions count as new whatever day the test is run
    // on.
    const QString today = fixedDay()->todayUtcText();
    OrderedJson bundle = OrderedJson::array();
    // Two old questions are added to the fresh ones. With `fresh` 3 the bundle holds 880000 to
    // 880004, the first three introduced today and the last two in 2020; with 0 it is still a
    // bundle of two and not an empty one.
    for (int i = 0; i < fresh + 2; ++i) {
        const std::string introduced = i < fresh ? today.toStdString() : std::string("2020-01-01");
        bundle.push_back(questionJson(880000 + i, {{"category", "nutrition"}, {"introduced_on", introduced}}));
    }
    const QByteArray text = QByteArray::fromStdString(compactJson(bundle));
    QFile file(folder + QStringLiteral("/questions_cache.json"));
    // A fatal assertion leaves only this function. The keys below are then not written, and the
    // calling test goes on to fail at its own checks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closed here so that the whole text is on disk before a host opens the file.
    file.close();
    preferences.setString(QStringLiteral("cached_release_version"), QStringLiteral("1"));
    // The digest is taken from the same bytes that were written. Building the JSON a second time
    // for it would risk a mismatch between file and checksum.
    preferences.setString(QStringLiteral("cached_release_checksum"),
                          contentDigest(std::string_view(text.constData(), size_t(text.size()))));
    preferences.setString(QStringLiteral("cached_release_published_at"),
                          fixedDay()->nowUtc().toString(Qt::ISODate));
}

} // namespace

TEST(HomeScreen, HeroCardSaysWhatTheBundleBroughtThisWeek)
{
    // Declared before the host, so the folder is removed only after the host that reads from it is
    // gone.
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    HomeHost host(QSize(1280, 720), cache.path(),
                  [&](PreferencesStore &preferences) { cacheBundleFromToday(preferences, cache.path(), 3); });
    ASSERT_TRUE(host.harness.loadInline(kPages)) << host.harness.warnings().join('\n').toStdString();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_hero_recent_text")), nullptr);
    // The bundle has five questions; the two from 2020 must not be counted.
    EXPECT_EQ(host.text(QStringLiteral("home_hero_recent_text")), QStringLiteral("3 new this week"));
    ASSERT_NE(host.find(QStringLiteral("home_hero_vine_left")), nullptr);
    ASSERT_NE(host.find(QStringLiteral("home_hero_vine_right")), nullptr);
    EXPECT_TRUE(host.find(QStringLiteral("home_hero_vine_left"))->property("ready").toBool());
    host.pictures(QStringLiteral("home_dashboard_recent"));
    // Checked last, so that warnings from the loading, the clicks and the pictures are all caught.
    // The joined text is printed to show which one it was.
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

TEST(HomeScreen, FirstFrameShowsBlanksAndTheLoadsFollowIt)
{
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    HomeHost host(QSize(1280, 720), cache.path(),
                  [&](PreferencesStore &preferences) { cacheBundleFromToday(preferences, cache.path(), 3); });
    // The gate must be held before the page is loaded, or the first frame could pass and start the
    // loads before the blanks are looked at.
    FirstFrameGate *gate = host.harness.services().firstFrame();
    gate->hold();
    ASSERT_TRUE(host.harness.loadInline(kPages)) << host.harness.warnings().join('\n').toStdString();
    auto *home = host.harness.root()->findChild<HomeScreenState *>();
    auto *card = host.harness.root()->findChild<HomeHeroCardState *>();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(card, nullptr);
    // Gives the loads a chance to run, so that the blanks below are due to the gate and not just
    // to a check made too soon.
    QCoreApplication::processEvents();
    // Nothing that reads the bank has run yet.
    for (AfterFirstFrame *after : host.harness.root()->findChildren<AfterFirstFrame *>())
        EXPECT_FALSE(after->done());
    EXPECT_TRUE(home->categoryCounts().isEmpty());
    EXPECT_FALSE(card->recentFinished());
    // The statistics load after the first frame too: the hero card is a
    // blank 124 high until they are in.
    QQuickItem *hero = host.harness.root()->findChild<QQuickItem *>(QStringLiteral("home_hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(hero->property("loaded").toBool());
    EXPECT_DOUBLE_EQ(hero->height(), 124);
    // The blank already has its final place but no texts, so the title cannot be found yet.
    EXPECT_EQ(host.find(QStringLiteral("home_hero_title")), nullptr);

    // From here on nothing else is triggered: the recent line, the category counts and the
    // statistics must all arrive because of the release. They are waited for one by one, as they
    // need not come in at the same moment.
    gate->release();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_hero_recent_text")), nullptr);
    EXPECT_EQ(host.text(QStringLiteral("home_hero_recent_text")), QStringLiteral("3 new this week"));
    ASSERT_TRUE(spinUntil([&] { return !home->categoryCounts().isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] { return hero->property("loaded").toBool(); }));
    EXPECT_NE(host.clicks.waitFor(QStringLiteral("home_hero_title")), nullptr);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

TEST(HomeScreen, NoRecentLineWithoutThisWeeksQuestions)
{
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    // With 0 fresh questions the bundle is there and readable but holds only the two from 2020,
    // which sets this case apart from having no bundle at all.
    HomeHost host(QSize(420, 820), cache.path(),
                  [&](PreferencesStore &preferences) { cacheBundleFromToday(preferences, cache.path(), 0); });
    ASSERT_TRUE(host.harness.loadInline(kPages));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_hero_title")), nullptr);
    auto *card = host.harness.root()->findChild<HomeHeroCardState *>();
    ASSERT_NE(card, nullptr);
    // The line is missing before the lookup has finished too, so its absence means something only
    // after this wait.
    ASSERT_TRUE(spinUntil([&] { return card->recentFinished(); }));
    EXPECT_EQ(host.find(QStringLiteral("home_hero_recent")), nullptr);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

TEST(HomeScreen, ListLayoutStartsACategoryQuizThroughTheLengthPicker)
{
    // At 420 wide the window is below the dashboard's 720, so its height of 820 does not matter
    // and the list is shown.
    HomeHost host(QSize(420, 820));
    ASSERT_TRUE(host.harness.loadInline(kPages)) << host.harness.warnings().join('\n').toStdString();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_list_layout")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("home_desktop_dashboard")), nullptr);
    // Pictured from the top, before a click scrolls the list.
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_hero_title")), nullptr);
    host.pictures(QStringLiteral("home_list"));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_category_all")), nullptr);

    ASSERT_TRUE(host.clicks.click(QStringLiteral("home_category_all")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_length_5")), nullptr);
    host.pictures(QStringLiteral("home_length_picker"));
    // "Standard 10" stands out in bold accent; the others are plain text,
    // all on the page's background colour.
    const TamselColors tms = TamselColors::forPalette(TamselPalette::current, Brightness::light);
    // The expected colours are those of "current" light, so the pictures taken just above must
    // have put the host back into that look.
    for (const auto &[name, strong, colour] : {std::tuple{"home_length_5", false, tms.text()},
                                               std::tuple{"home_length_10", true, tms.accent()},
                                               std::tuple{"home_length_15", false, tms.text()},
                                               std::tuple{"home_length_20", false, tms.text()}}) {
        QQuickItem *button = host.find(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->property("strong").toBool(), strong) << name;
        EXPECT_EQ(button->property("labelColor").value<QColor>(), colour) << name;
    }
    // The picker's surface is found by climbing from a button to the nearest ancestor with a
    // `handleSpace` property. If that property is renamed the climb ends at null and the assertion
    // below stops the test.
    QQuickItem *surface = host.find(QStringLiteral("home_length_10"));
    while (surface && !surface->property("handleSpace").isValid())
        surface = surface->parentItem();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->property("color").value<QColor>(), tms.background());
    ASSERT_TRUE(host.clicks.click(QStringLiteral("home_length_5")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quizScreen")), nullptr);
    const auto provider = host.harness.services().get<QuizProvider>();
    // The quiz screen can be there before its quiz is, so the provider's state is null for a while
    // and must not be read until it is set.
    ASSERT_TRUE(spinUntil([&] { return provider->state() != nullptr; }));
    EXPECT_EQ(provider->state()->totalQuestions(), 5);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

TEST(HomeScreen, DashboardFromTheDesktopSize)
{
    // 1280 by 720 clears both limits of the dashboard, 720 wide and 480 high.
    HomeHost host(QSize(1280, 720));
    ASSERT_TRUE(host.harness.loadInline(kPages)) << host.harness.warnings().join('\n').toStdString();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_desktop_dashboard")), nullptr);
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_category_starter_reasons")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("home_category_nutrition")), nullptr) << "collapsed at first";
    host.pictures(QStringLiteral("home_dashboard"));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("home_category_expansion")));
    // The same tile could not be found before the click, so finding it now shows that the toggle
    // has opened.
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_category_nutrition")), nullptr);
    host.pictures(QStringLiteral("home_dashboard_expanded"));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

// The newest score's badge on the dashboard, low and high: its percentage
// reads on the badge's fill in every theme.
TEST(HomeScreen, TheScoreBadgeReadsInEveryTheme)
{
    // With a total of 5, a score of 3 gives 3 / 5 = "60%" for the low badge and 4 gives 4 / 5 =
    // "80%" for the high one.
    struct Case {
        int score;
        const char *text;
    } cases[] = {{3, "60%"}, {4, "80%"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ScoreRecord record;
        record.category = QStringLiteral("nutrition");
        record.score = c.score;
        record.total = 5;
        record.playedAt = fixedDay()->nowLocal().addSecs(-3600);
        HomeHost host(QSize(1280, 720), QStringLiteral("/nonexistent/tamsel-cache"), [&](PreferencesStore &preferences) {
            // The scores are stored as a list of strings, one compact JSON text per record. They
            // are written through the seed because the preferences belong to the host, which does
            // not exist until its constructor runs.
            preferences.setStringList(QString::fromLatin1(ScoreService::kKey),
                                      {QString::fromStdString(compactJson(record.toJson()))});
        });
        ASSERT_TRUE(host.harness.loadInline(kPages)) << host.harness.warnings().join('\n').toStdString();
        QQuickItem *badge = host.clicks.waitFor(QStringLiteral("scoreBadge"));
        ASSERT_NE(badge, nullptr);
        // The label is taken by position, so it must stay the badge's first child item.
        QQuickItem *label = badge->childItems().value(0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->property("text").toString(), QString::fromLatin1(c.text));
        // The badge's own rectangle starts at its own origin; it is mapped to the scene to be
        // compared with the window, which must hold it whole and not just touch it.
        const QRectF shown = badge->mapRectToScene(badge->boundingRect());
        EXPECT_TRUE(QRectF(QPointF(), host.harness.view().size()).contains(shown)) << "the badge is in sight";
        // The score is part of the name, home_score_badge_3 and home_score_badge_4, so the second
        // round does not overwrite the pictures of the first.
        host.pictures(QStringLiteral("home_score_badge_%1").arg(c.score));
        EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
    }
}

TEST(HomeScreen, QuickfireFromItsTileToTheResults)
{
    HomeHost host(QSize(420, 820));
    ASSERT_TRUE(host.harness.loadInline(kPages));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("home_quickfire")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quickfire_option_0")), nullptr);
    // The options can be found while the page is still moving in; the click waits until the
    // navigator is at rest.
    ASSERT_TRUE(host.idle());
    ASSERT_TRUE(host.clicks.click(QStringLiteral("quickfire_option_0")));
    auto *state = host.find(QStringLiteral("quickfireScreen"))->findChild<QuickfireState *>();
    ASSERT_NE(state, nullptr);
    // An answer locks the options for a time. Both conditions are needed: the answer has been
    // counted, and the run has opened up again for the picture.
    ASSERT_TRUE(spinUntil([&] { return state->answered() == 1 && !state->locked(); }));
    // Time stands still for the picture, so the countdown shows one value in it.
    fixedDay()->hold();
    host.pictures(QStringLiteral("quickfire_mid_run"));
    // Released at once, since the clock is shared with the hosts of the other tests.
    fixedDay()->release();
    // The clock is the system's: end the run instead of waiting 30 seconds.
    QuickRunProbe::finishRound(*state);
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quickfire_results")), nullptr);
    // Exactly one option was clicked before the round was ended.
    EXPECT_EQ(host.find(QStringLiteral("quickfire_result_answered"))->property("value").toString(), QStringLiteral("1"));
    host.pictures(QStringLiteral("quickfire_results"));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("quickfire_back_home")));
    // The screen stays in the scene until it has been taken off the navigator, so its going is
    // waited for. Only then does finding the home screen tell that the way back worked.
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("quickfireScreen")) == nullptr; }));
    EXPECT_NE(host.find(QStringLiteral("homeScreen")), nullptr);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

TEST(HomeScreen, SurvivalFromItsTileToTheResults)
{
    HomeHost host(QSize(1280, 720));
    ASSERT_TRUE(host.harness.loadInline(kPages));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("home_survival")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("survival_option_0")), nullptr);
    ASSERT_TRUE(host.idle());
    host.pictures(QStringLiteral("survival"));
    auto *state = host.find(QStringLiteral("survivalScreen"))->findChild<SurvivalState *>();
    ASSERT_NE(state, nullptr);
    // This picks the other one of two options: 1 when option 0 is correct, 0 when option 1 is. It
    // works only for questions with two options, since a correct index of 2 would give -1 and no
    // such button. No answer has been given yet, so the question on screen is the first.
    const int wrong = 1 - int(state->questions().at(0)->correctIndex);
    ASSERT_TRUE(host.clicks.click(QStringLiteral("survival_option_%1").arg(wrong)));
    // A single wrong answer ends the run, so the results come up without any further click.
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("survival_results")), nullptr);
    // The very first answer was wrong, so the run has a length of 0.
    EXPECT_EQ(host.text(QStringLiteral("survival_result_run")), QStringLiteral("0"));
    host.pictures(QStringLiteral("survival_results"));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("survival_done")));
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("survivalScreen")) == nullptr; }));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

namespace {
// Passes a null item on as a null interface, so a lookup that found nothing ends in the caller's
// assertion and not in a crash. Qt keeps the interfaces itself; callers must not delete them.
QAccessibleInterface *accessibleOf(QQuickItem *item)
{
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}
} // namespace

// Every tile of the list layout is reached by Tab; Space on a category opens
// the length picker, a dialog named by its question that takes focus and
// keeps Tab inside; Escape gives focus back to the tile, and Enter on a length
// starts the quiz.
TEST(HomeScreen, KeyboardReachesEveryTileAndDrivesThePicker)
{
    HomeHost host(QSize(420, 820));
    ASSERT_TRUE(host.harness.loadInline(kPages)) << host.harness.warnings().join('\n').toStdString();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_hero_title")), nullptr);
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_category_all")), nullptr);
    QQuickWindow *window = &host.harness.view();
    // Key presses and the active focus item need an active window, so this comes before the first
    // Tab.
    window->requestActivate();

    QStringList names;
    // One full round of Tab is recorded by name first. The checks then work on the list and do not
    // move the focus any more.
    for (QQuickItem *item : FocusWalk::tabRound(window))
        names << FocusWalk::nameOf(item);
    for (const char *name : {"home_settings", "home_daily_preview", "home_hero", "home_quickfire", "home_survival",
                             "home_shopping_trainer", "home_category_starter_reasons", "home_category_all",
                             "home_category_nutrition"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name << " not in " << names.join(' ').toStdString();
    // A missing name has the index -1 and could slip through this comparison, so it leans on the
    // loop above having found both names.
    EXPECT_LT(names.indexOf("home_hero"), names.indexOf("home_quickfire")) << "Tab follows the visual order";

    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("home_category_all")));
    // Kept to compare with after Escape: focus has to return to this very item and not merely to
    // some tile.
    QQuickItem *tile = window->activeFocusItem();
    FocusWalk::key(window, Qt::Key_Space);
    QQuickItem *picker = nullptr;
    // The picker's buttons can exist before focus has moved into it, so both are waited for. Tab
    // pressed too early would still move through the page behind.
    ASSERT_TRUE(spinUntil([&] {
        picker = host.find(QStringLiteral("home_length_5"));
        return picker && window->activeFocusItem() && window->activeFocusItem()->objectName().startsWith("home_length_");
    })) << FocusWalk::focusedName(window).toStdString();
    // The dialog is named by its question.
    bool named = false;
    // Climbs from the focused button to the nearest item with the dialog role and compares only
    // that one's name. With no dialog on the way `named` stays false and the check below fails.
    for (QQuickItem *p = window->activeFocusItem(); p; p = p->parentItem()) {
        QAccessibleInterface *iface = accessibleOf(p);
        if (iface && iface->role() == QAccessible::Dialog) {
            named = iface->text(QAccessible::Name) == QStringLiteral("How many questions?");
            break;
        }
    }
    EXPECT_TRUE(named);
    // Eight presses against four lengths: Tab has to go past the last one and come round again,
    // and each stop on the way must still be inside the picker.
    for (int i = 0; i < 8; ++i) {
        FocusWalk::key(window, Qt::Key_Tab);
        EXPECT_TRUE(FocusWalk::focusedName(window).startsWith("home_length_")) << FocusWalk::focusedName(window).toStdString();
    }
    FocusWalk::key(window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return window->activeFocusItem() == tile; })) << FocusWalk::focusedName(window).toStdString();
    // Focus coming back is not enough: the picker must also be gone by then, without a further
    // wait.
    EXPECT_EQ(host.find(QStringLiteral("home_length_5")), nullptr);

    // Qt has separate codes for Return and for the keypad's Enter. Return opens the picker here,
    // where Space did before, and Enter chooses the length below.
    FocusWalk::key(window, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window).startsWith("home_length_"); }));
    // The picker need not open with focus on the shortest length, so Tab goes there by name. The
    // quiz of 5 questions then shows that Enter acted on the focused button.
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("home_length_5")));
    FocusWalk::key(window, Qt::Key_Enter);
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quizScreen")), nullptr);
    const auto provider = host.harness.services().get<QuizProvider>();
    ASSERT_TRUE(spinUntil([&] { return provider->state() != nullptr; }));
    EXPECT_EQ(provider->state()->totalQuestions(), 5);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

// The screen reader's press action does what a click does, once: a category
// opens the picker, the hero card reads as one sensible whole.
TEST(HomeScreen, PressActionsAndNames)
{
    HomeHost host(QSize(420, 820));
    ASSERT_TRUE(host.harness.loadInline(kPages));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_hero_title")), nullptr);
    QAccessibleInterface *hero = accessibleOf(host.find(QStringLiteral("home_hero")));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->role(), QAccessible::Button);
    // The preferences are unseeded, so this is the name for a player who has answered nothing: the
    // first title and no streak.
    EXPECT_EQ(hero->text(QAccessible::Name), QStringLiteral("Curious Sprout, No streak"));
    // The next title and the count to it, then what else the card shows.
    EXPECT_TRUE(hero->text(QAccessible::Description).startsWith(QStringLiteral("→ Seedling Scholar, 0 / 25")))
        << hero->text(QAccessible::Description).toStdString();
    EXPECT_EQ(hero->childCount(), 0) << "its texts are not read again one by one";

    QAccessibleInterface *tile = accessibleOf(host.clicks.waitFor(QStringLiteral("home_category_all")));
    // An item can have an interface that offers no actions, so both pointers are checked before
    // one is used.
    ASSERT_TRUE(tile && tile->actionInterface());
    // The action is called on the interface itself, with no mouse or key event, so it works only
    // if the tile handles the press action on its own.
    tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_length_10")), nullptr);
    QAccessibleInterface *length = accessibleOf(host.find(QStringLiteral("home_length_10")));
    ASSERT_TRUE(length && length->actionInterface());
    length->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quizScreen")), nullptr);
    const auto provider = host.harness.services().get<QuizProvider>();
    ASSERT_TRUE(spinUntil([&] { return provider->state() != nullptr; }));
    // The length comes from the button that was pressed, home_length_10; the other quiz tests here
    // press 5.
    EXPECT_EQ(provider->state()->totalQuestions(), 10);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

// On the dashboard the extra categories' toggle says whether it is expanded,
// and Space opens it; its tiles then join the Tab chain.
TEST(HomeScreen, DashboardMoreCategoriesByKeyboard)
{
    HomeHost host(QSize(1280, 720));
    ASSERT_TRUE(host.harness.loadInline(kPages));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("home_category_starter_reasons")), nullptr);
    QQuickWindow *window = &host.harness.view();
    window->requestActivate();
    // The interface is kept while the toggle changes. Its text is asked for anew at each check, so
    // the description can go from "collapsed" to "expanded" on the same pointer.
    QAccessibleInterface *more = accessibleOf(host.find(QStringLiteral("home_category_expansion")));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(QAccessible::Name), QStringLiteral("More quiz categories"));
    EXPECT_EQ(more->text(QAccessible::Description), QStringLiteral("collapsed"));
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("home_category_expansion")));
    // Focus alone is not enough for a keyboard user: the focused toggle must also be drawn with
    // its ring.
    EXPECT_TRUE(FocusWalk::drawsRing(window, window->activeFocusItem()));
    FocusWalk::key(window, Qt::Key_Space);
    // The new description may take a few turns of the event loop after the key, so it is waited
    // for; if it does not come, the text that is there instead is printed.
    EXPECT_TRUE(spinUntil([&] { return more->text(QAccessible::Description) == QStringLiteral("expanded"); }))
        << more->text(QAccessible::Description).toStdString();
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("home_category_nutrition")));
    // Going on from the new tile to the settings button shows that the opened tiles are a part of
    // the chain and do not keep the focus to themselves.
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("home_settings")));
    EXPECT_TRUE(FocusWalk::drawsRing(window, window->activeFocusItem()));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

// The hero card's title artwork once its animation has played: painted
// again (as a theme change or a new scene graph does), the award's circle
// still holds the artwork, not an empty disc.
TEST(HomeScreen, TheHeroArtworkStaysPaintedAfterItsAnimation)
{
    HomeHost host(QSize(1280, 720));
    // Both settings are made before the page is loaded, so the card's animation starts with them
    // in place. The factor of 0.1 keeps the wait for it short.
    host.harness.services().get<SystemAppearance>()->setAnimationDurationFactor(0.1);
    host.harness.services().get<SystemAppearance>()->setAnimationsEnabled(true);
    ASSERT_TRUE(host.harness.loadInline(kPages)) << host.harness.warnings().join('\n').toStdString();
    QQuickItem *award = host.clicks.waitFor(QStringLiteral("home_hero_award"));
    ASSERT_NE(award, nullptr);
    // This wait has a limit of its own in place of spinUntil's default, because a whole animation
    // has to play out first.
    ASSERT_TRUE(spinUntil([&] { return award->property("played").toBool(); }, 15000));
    // Whatever is drawn now is painted again.
    const bool animated = award->property("shows").toString() == QStringLiteral("animation");
    // The award shows either its animation or a still picture, and only the one in use is visible.
    // Looking for the other would find nothing and stop the test.
    QQuickItem *drawn = findVisibleItem(award, animated ? QStringLiteral("awardAnimation") : QStringLiteral("awardStill"));
    ASSERT_NE(drawn, nullptr);
    // Called by name, so the same line serves both kinds of item. It only schedules the repaint,
    // which happens with a later frame.
    QMetaObject::invokeMethod(drawn, "update");
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        host.harness.services().get<SystemAppearance>()->setPrefersDark(dark);
        // The award's place in the window, rounded outwards to whole pixels so that it can be cut
        // out of the grabbed image. It is worked out anew for each theme.
        const QRect box = award->mapRectToScene(award->boundingRect()).toAlignedRect();
        // Ink: pixels unlike the circle behind the artwork at its corner.
        const auto ink = [&] {
            // The window is grabbed again at each call, so that spinUntil can see a repaint that
            // arrives some frames later.
            const QImage image = host.harness.grab().copy(box);
            const QColor circle = image.pixelColor(image.width() / 2, 1);
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) != circle ? 1 : 0;
            }
            return count;
        };
        EXPECT_TRUE(spinUntil([&] { return ink() > box.width() * box.height() / 8; })) << ink();
    }
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}
