// Journeys through the real app: today's daily challenge from the home
// screen against a loopback game server; the statistics page from the You
// tab; the palette and mode chosen in settings re-theme the whole app and
// hold after a restart in the same home; the settings page offers account
// sign-in only where the build has an identity provider.
#include "support/app_harness.h"

#include "providers/stats_provider.h"
#include "services/progress/stats_service.h"
#include "services/shell/tab_controller_service.h"
#include "support/fake_account_rpcs.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/fixed_day_clock.h"
#include "support/question_fixtures.h"
#include "support/quick_items.h"
#include "support/quiz_clicks.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "theme/theme_provider.h"
#include "utils/clock.h"
#include "widgets/daily/daily_challenge_card_state.h"

#include <QColor>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// The same name keys a scripted answer and the recorded calls, so the journey that scripts kAnswer
// can later count its calls and read the payload the app sent.
const QString kDaily = QStringLiteral("tamsel_daily_challenge");
const QString kAnswer = QStringLiteral("tamsel_challenge_answer");
const QString kStats = QStringLiteral("tamsel_challenge_stats");

// The day the journeys run on: today's challenge stays today's.
std::shared_ptr<FixedDayClock> fixedDay()
{
    // The clock is built on the first call and then shared by the tests of this program. The fake
    // server, the app and the expected date texts hold the same instance, so they cannot disagree
    // about the day.
    static const auto clock = std::make_shared<FixedDayClock>();
    return clock;
}

// Takes the date from the shared clock, not from the system, so the date in the served challenge,
// in the expected payload and in the stored record is one and the same string.
QString todayUtc()
{
    return fixedDay()->todayUtcText();
}

// Waits for the item, then reads its colour. An item that never appears gives an invalid QColor
// instead of a failure, so a caller has to check isValid() on a first reading before it compares
// later ones with it.
QColor colorOf(AppHarness &app, const QString &name)
{
    QQuickItem *item = app.waitFor(name);
    return item ? item->property("color").value<QColor>() : QColor();
}

// Starts the app itself, so app.configure() has to be called before this helper. It returns void
// because GoogleTest's fatal assertions can only be used in functions that do.
void skipWelcome(AppHarness &app)
{
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("homeScreen")), nullptr);
}

// Plays one whole challenge from the home screen. The window size decides which home layout
// appears, and layout is the object name expected for that size. The name also ends the screenshot
// names, so the two runs do not overwrite each other's pictures.
void playTodaysChallenge(QSize size, const QString &layout)
{
    const std::shared_ptr<Clock> clock = fixedDay();
    // The server and its scripted answers are declared before the app, so they are destroyed after
    // it and the app never outlives the endpoint it talks to.
    FakeGameServer server(clock);
    FakeContentRpcs content(server);
    // The id 4242 stands both beside the question and inside it, and it is the id later read back
    // from the card's state and from the answer payload. Change it in all of these places
    // together.
    Json challenge = {{"available", true}, {"challenge_date", todayUtc().toStdString()}, {"question_id", 4242}};
    // Lentils, the right answer, comes first among the options; that is why a correct answer is
    // later expected as choice_index 0.
    challenge["question"] = Json(questionJson(4242, {{"question", "Which of these is a legume?"},
                                                     {"options", {"Lentils", "Rice", "Oats"}},
                                                     {"explanation", "Lentils are the seeds of a legume."}}));
    content.setAnswer(kDaily, challenge);
    content.setAnswer(kAnswer, {{"ok", true}});
    // The total of 7 reappears in the community line, "7 people answered today".
    content.setAnswer(kStats, {{"total_answers", 7}});

    AppHarness app({}, size);
    // The options are set before skipWelcome() starts the app, so its first requests already go to
    // the fake server.
    app.configure([&](AppServices::RootOptions &options) {
        options.session.endpoint = server.endpoint();
        options.session.serverKey = server.serverKey();
        options.session.allowPlainLoopback = true;
        options.session.requestTimeout = std::chrono::milliseconds(5000);
        // The app has to run on the server's clock. With the system clock, the served
        // challenge_date would be today's only by chance.
        options.clock = clock;
    });
    skipWelcome(app);
    // Shows that the window size really produced the layout this run is meant to cover, before
    // anything is clicked in it.
    ASSERT_NE(app.waitFor(layout), nullptr);
    // The home screen leads to the challenge on the Daily tab.
    ASSERT_TRUE(app.click(QStringLiteral("home_daily_preview")));
    ASSERT_NE(app.waitFor(QStringLiteral("dailyTab")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("dailyChallengeSlot")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("dailyQuestion")), nullptr);
    EXPECT_EQ(textOf(app.find(QStringLiteral("dailyCaption"))), QStringLiteral("DAILY CHALLENGE"));
    // Finds the state object by type and object name below the window's content item. The result
    // is null when the card is not there, hence the check before it is used.
    auto *state = app.view().contentItem()->findChild<DailyChallengeCardState *>(QStringLiteral("dailyState"));
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->question().id(), 4242);

    // The lookup is passed as a callable, so an item is searched for in the tree as it is when the
    // click needs it, not as it was when this helper was made.
    QuizClicks clicks{&app.view(), [&](const QString &name) { return app.find(name); }};
    // The flag true asks for the correct option, which the state's own question identifies.
    ASSERT_TRUE(clicks.answer(*state->question().get(), true));
    ASSERT_NE(app.waitFor(QStringLiteral("dailyCommunityLine")), nullptr);
    EXPECT_EQ(textOf(app.find(QStringLiteral("dailyCommunityLine"))), QStringLiteral("7 people answered today. Nice one!"));
    // One answer must lead to exactly one call. The check is fatal because the next one takes the
    // first recorded payload, which needs a list that is not empty.
    ASSERT_EQ(content.calls(kAnswer), 1);
    // The whole payload is compared, so an extra or missing field fails as well as a wrong value.
    EXPECT_EQ(content.payloads(kAnswer).first(),
              Json({{"challenge_date", todayUtc().toStdString()}, {"question_id", 4242}, {"choice_index", 0}}));
    app.screenshot(QStringLiteral("journey_daily_answered_") + layout);

    ASSERT_TRUE(clicks.click(QStringLiteral("dailyDone")));
    ASSERT_NE(app.waitFor(QStringLiteral("dailyCompleted")), nullptr);
    EXPECT_EQ(textOf(app.find(QStringLiteral("dailyCompletedLine"))), QStringLiteral("Come back tomorrow."));
    // The day counts as played: the record, and the home screen's preview tile.
    EXPECT_EQ(waitForTask(app.services()->get<StatsService>()->getDailyChallengeData()).lastCompletedDate, todayUtc());
    // The provider may learn of the stored record a little later than the service, so its flag is
    // polled instead of being read once.
    EXPECT_TRUE(spinUntil([&] { return app.services()->get<StatsProvider>()->dailyCompletedToday(); }));
    app.screenshot(QStringLiteral("journey_daily_done_") + layout);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

} // namespace

TEST(DailyJourney, TodaysChallengeIsPlayedFromTheSmallLayout)
{
    // A narrow, tall window gets the list layout of the home screen.
    playTodaysChallenge(QSize(420, 820), QStringLiteral("home_list_layout"));
}

TEST(DailyJourney, TodaysChallengeIsPlayedFromTheDashboard)
{
    // A wide window gets the dashboard; the steps and checks are otherwise those of the small
    // layout.
    playTodaysChallenge(QSize(1280, 720), QStringLiteral("home_desktop_dashboard"));
}

TEST(StatsJourney, TheStatisticsPageOpensFromTheYouTab)
{
    AppHarness app({}, QSize(420, 820));
    skipWelcome(app);
    ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
    ASSERT_TRUE(app.click(QStringLiteral("you_progress")));
    ASSERT_NE(app.waitFor(QStringLiteral("you_progress_page")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("statsCard_0")), nullptr);
    // find() does not wait: once the first card is shown, the category entry must be there too.
    EXPECT_NE(app.find(QStringLiteral("statsCategory_would_you_believe")), nullptr);
    app.screenshot(QStringLiteral("journey_stats_from_you"));
    // Back on the You tab.
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    // The page has to be gone first, so that the You tab found next is what the back button
    // uncovered.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("you_progress_page")));
    EXPECT_NE(app.waitFor(QStringLiteral("youTab")), nullptr);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

TEST(SettingsJourney, PaletteAndModeRethemeTheAppAndSurviveARestart)
{
    // Held outside the inner block because QTemporaryDir deletes its folder when it is destroyed.
    // The second app needs the files the first one wrote.
    std::shared_ptr<QTemporaryDir> home;
    QColor darkEarthBackground;
    QColor darkEarthBar;
    {
        // The block ends the first app before a second one opens the same home, which makes this a
        // restart and not two apps side by side.
        AppHarness app({}, QSize(420, 820));
        home = app.home();
        skipWelcome(app);
        // These colours are the baseline for the change. They are read before the settings are
        // touched, and the validity check keeps a missing scaffold from passing as a colour.
        const QColor background = colorOf(app, QStringLiteral("mainScaffold"));
        const QColor bar = colorOf(app, QStringLiteral("tabBar"));
        ASSERT_TRUE(background.isValid());

        // From the home screen's settings button.
        ASSERT_TRUE(app.click(QStringLiteral("home_settings")));
        ASSERT_NE(app.waitFor(QStringLiteral("settingsScreen")), nullptr);
        ASSERT_TRUE(app.click(QStringLiteral("settingsMode_Dark")));
        ASSERT_TRUE(app.click(QStringLiteral("settingsPalette_3")));
        const auto theme = app.services()->get<ThemeProvider>();
        // Mode and palette are set by two separate clicks, so both have to hold at once before the
        // journey goes on.
        ASSERT_TRUE(spinUntil([&] {
            return theme->mode() == ThemeMode::dark && theme->palette() == TamselPalette::earth;
        }));
        app.screenshot(QStringLiteral("journey_settings_earth_dark"));
        ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("settingsScreen")));

        // The scaffold behind the page took the new colours (once their
        // animation ends).
        ASSERT_TRUE(spinUntil([&] {
            // Each try overwrites the two outer variables, so after success they hold the final
            // colours, which the restarted app is compared with. Being different from the baseline
            // would already be true in the middle of the animation; the scaffold must also match
            // the home screen's colour.
            darkEarthBackground = colorOf(app, QStringLiteral("mainScaffold"));
            darkEarthBar = colorOf(app, QStringLiteral("tabBar"));
            return darkEarthBackground != background && darkEarthBar != bar
                && darkEarthBackground == colorOf(app, QStringLiteral("homeScreen"));
        }, 10000));
        // Lightness runs from 0 to 1, and 0.5 divides dark from light. The baseline must lie on
        // the light side, or choosing Dark would prove nothing.
        EXPECT_LT(darkEarthBackground.lightnessF(), 0.5);
        EXPECT_GT(background.lightnessF(), 0.5);
        app.screenshot(QStringLiteral("journey_home_after_settings"));
        EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
    }

    AppHarness again(home, QSize(420, 820));
    // There is no welcome to skip this time: the first run passed it in this home, so the main
    // scaffold is awaited directly.
    ASSERT_TRUE(again.start()) << again.warnings().join('\n').toStdString();
    ASSERT_NE(again.waitFor(QStringLiteral("mainScaffold")), nullptr);
    const auto theme = again.services()->get<ThemeProvider>();
    // Until the theme is loaded, its mode and palette could still be the defaults, so the stored
    // choice is compared only afterwards.
    ASSERT_TRUE(spinUntil([&] { return theme->isLoaded(); }));
    EXPECT_EQ(theme->mode(), ThemeMode::dark);
    EXPECT_EQ(theme->palette(), TamselPalette::earth);
    EXPECT_TRUE(spinUntil([&] {
        return colorOf(again, QStringLiteral("mainScaffold")) == darkEarthBackground
            && colorOf(again, QStringLiteral("tabBar")) == darkEarthBar;
    }, 10000));
    // The settings page shows the stored choice.
    ASSERT_TRUE(again.click(QStringLiteral("tab_you")));
    ASSERT_TRUE(again.click(QStringLiteral("you_settings")));
    ASSERT_NE(again.waitFor(QStringLiteral("you_settings_page")), nullptr);
    QQuickItem *earth = again.waitFor(QStringLiteral("settingsPalette_3"));
    ASSERT_NE(earth, nullptr);
    EXPECT_TRUE(earth->property("checked").toBool());
    // The mode control reports its choice as "selected", the palette tile as "checked". It is
    // looked up without waiting, as the page is already showing its palettes.
    EXPECT_TRUE(again.find(QStringLiteral("settingsMode_Dark"))->property("selected").toBool());
    EXPECT_TRUE(again.warnings().isEmpty()) << again.warnings().join('\n').toStdString();
}

TEST(SettingsJourney, TheDefaultBuildSaysSignInIsNotAvailableHere)
{
    // No identity provider is configured here, unlike in the last journey of this group; that
    // alone decides which account tile the page shows.
    AppHarness app({}, QSize(420, 820));
    skipWelcome(app);
    ASSERT_TRUE(app.click(QStringLiteral("home_settings")));
    QQuickItem *tile = app.waitFor(QStringLiteral("settingsSignInUnavailable"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->property("title").toString(), QStringLiteral("Sign-in is not available here"));
    EXPECT_EQ(tile->property("subtitle").toString(), QStringLiteral("You can keep playing on this device."));
    // An absence means something only once the page is there. The tile awaited above shows that it
    // is, so an immediate lookup is enough.
    EXPECT_EQ(app.find(QStringLiteral("nativeAccountCard")), nullptr);
    EXPECT_EQ(app.find(QStringLiteral("accountCardSignIn")), nullptr);
    // Nor is a gameplay deletion offered that could never reach a server.
    ASSERT_NE(app.waitFor(QStringLiteral("settingsDeleteGameplayUnavailable")), nullptr);
    EXPECT_EQ(app.find(QStringLiteral("settingsDeleteGameplay")), nullptr);
    app.screenshot(QStringLiteral("journey_settings_no_sign_in"));

    // The You tab says nothing of a sign-in either.
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("settingsScreen")));
    ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
    QQuickItem *intro = app.waitFor(QStringLiteral("youIntro"));
    ASSERT_NE(intro, nullptr);
    // The comparison is case-sensitive and the two spellings differ: "Sign in" is looked for in
    // the intro, "Sign-in" in the subtitle of the settings row below.
    EXPECT_FALSE(intro->property("text").toString().contains(QStringLiteral("Sign in")));
    QQuickItem *settingsRow = app.waitFor(QStringLiteral("you_settings"));
    ASSERT_NE(settingsRow, nullptr);
    EXPECT_FALSE(settingsRow->property("subtitle").toString().contains(QStringLiteral("Sign-in")));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

TEST(SettingsJourney, ABuildWithAnIdentityProviderOffersTheSignInCard)
{
    const std::shared_ptr<Clock> clock = fixedDay();
    FakeGameServer server(clock);
    // The account answers are served by the same fake server and dated by the same clock as the
    // app.
    FakeAccountRpcs accounts(server, clock);
    AppHarness app({}, QSize(420, 820));
    app.configure([&](AppServices::RootOptions &options) {
        options.session.endpoint = server.endpoint();
        options.session.serverKey = server.serverKey();
        options.session.allowPlainLoopback = true;
        options.session.requestTimeout = std::chrono::milliseconds(5000);
        // The redirect address is needed in two places, and the second is copied from the first so
        // that they stay equal.
        options.account.redirectUri = QStringLiteral("http://127.0.0.1:17745/callback");
        options.account.oidc.redirectUri = options.account.redirectUri;
        // The .invalid domain is reserved and never resolves, so no real identity provider can be
        // reached. The card has to be offered from the configuration alone.
        options.account.oidc.issuer = QStringLiteral("https://idp.tamsel.invalid/");
        options.clock = clock;
    });
    skipWelcome(app);
    ASSERT_TRUE(app.click(QStringLiteral("home_settings")));
    QQuickItem *signIn = app.waitFor(QStringLiteral("accountCardSignIn"));
    ASSERT_NE(signIn, nullptr);
    EXPECT_TRUE(signIn->isEnabled());
    EXPECT_EQ(app.find(QStringLiteral("settingsSignInUnavailable")), nullptr);
    // A guest, as the server said.
    EXPECT_TRUE(spinUntil([&] { return accounts.calls(FakeAccountRpcs::kAccount) >= 1; }));
    app.screenshot(QStringLiteral("journey_settings_sign_in_card"));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
