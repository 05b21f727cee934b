// The Daily tab offscreen over the composed services and a loopback game
// server serving today's challenge and its learning edition: the compact
// fact link, the challenge, the streak banner, narrow and wide; the "Daily
// edition" page the link opens, its announcement and the day's practice;
// by mouse and by keyboard; pictured in "current" light and "earth" dark.
#include "screens/daily/daily_learning_card_state.h"
#include "screens/discover/fact_practice_screen_state.h"
#include "providers/stats_provider.h"
#include "support/fake_content_rpcs.h"
#include "support/fake_game_server.h"
#include "support/discover_releases.h"
#include "support/focus_walk.h"
#include "support/screen_host.h"
#include "theme/tamsel_theme.h"
#include "theme/text_scale_scope.h"
#include "theme/theme_metrics.h"

#include <QFont>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens the Daily tab's QML on the app's services, with a fake game server and a fixed clock
// behind them, and checks layout, text scale and navigation through the items' object names. Each
// host scripts its server while it is constructed; open() then loads the pages and shows the tab.
// Content arrives asynchronously, so the tests wait for a named item or spin on a condition before
// they measure, click or press keys. Each host is also expected to end without warnings.
const QString kTabFile = QStringLiteral("screens/daily/DailyTab.qml");
const QString kDaily = QStringLiteral("tamsel_daily_challenge");

// The member order matters. The host's option callback reads the server and the clock, so both are
// declared before it, and in destruction the host goes first while the server still exists.
struct DailyHost {
    // The day has to match challenge_date in the answer below. Noon keeps the tests far from the
    // midnight rollover.
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    FakeGameServer server{clock};
    FakeContentRpcs content{server};
    ScreenHost host;
    LearningReleaseFixture release = discover_releases::daily();

    // `seed` writes preferences before any service reads them.
    explicit DailyHost(QSize size, bool withEdition = true, const std::function<void(PreferencesStore &)> &seed = {})
        : host(
              size,
              [this](AppServices::RootOptions &options) {
                  options.session.endpoint = server.endpoint();
                  options.session.serverKey = server.serverKey();
                  options.session.allowPlainLoopback = true;
                  // Shorter than the 10 second waits in the tests, so a stuck request fails before
                  // the wait does.
                  options.session.requestTimeout = std::chrono::milliseconds(5000);
                  options.clock = clock;
              },
              {}, seed)
    {
        // Runs after the host is built but before open() loads a page, so the tab's first request
        // already finds these answers.
        content.publishLearning(release);
        Json answer = {{"available", true}, {"challenge_date", "2026-01-15"}, {"question_id", 101},
                       {"question", Json(release.snapshotEntry(101).at("question"))},
                       {"forum_sections", Json(LearningReleaseFixture::forumSections())}};
        // Without this key the answer is still a complete challenge with its forum sections, only
        // with no learning edition.
        if (withEdition)
            answer["daily_learning"] = Json(discover_releases::dailyLearning(release, "2026-01-15"));
        content.setAnswer(kDaily, answer);
        content.setAnswer(QStringLiteral("tamsel_challenge_stats"), {{"total_answers", 3}});
    }
    bool open() { return host.loadPages() && host.openPage(kTabFile, QStringLiteral("dailyTab")); }
    // Waits for a pushed page's item once the page stack is still.
    QQuickItem *waitForPage(const QString &name)
    {
        QQuickItem *item = host.clicks.waitFor(name);
        // The item can exist while the stack is still moving, when a click could miss it. The item
        // may be null, so callers check it.
        spinUntil([&] { return !host.harness.root()->property("busy").toBool(); });
        return item;
    }
    void picturesAt(const QString &name, std::initializer_list<int> widths, int height)
    {
        for (int width : widths) {
            host.harness.view().resize(width, height);
            // Lets the layout follow the new size before the picture is taken. The window keeps
            // the last width afterwards.
            QCoreApplication::processEvents();
            host.pictures(name + QStringLiteral("_%1").arg(width));
        }
    }
    // The top of `name` in the window.
    qreal topOf(const QString &name)
    {
        QQuickItem *item = host.find(name);
        // A missing item gives -1, which is less than any position inside the window, so callers
        // make sure that the upper item exists before they compare.
        return item ? item->mapToScene(QPointF(0, 0)).y() : -1;
    }
};

} // namespace

TEST(DailyTab, OneColumnBelow720WithTheFactLinkFirst)
{
    DailyHost daily(QSize(480, 900));
    ASSERT_TRUE(daily.open()) << daily.host.warnings().toStdString();
    QQuickItem *link = daily.host.clicks.waitFor(QStringLiteral("daily_fact_link"));
    ASSERT_NE(link, nullptr);
    ASSERT_NE(daily.host.clicks.waitFor(QStringLiteral("dailyQuestion")), nullptr);
    // find() returning null means that the wide layout was not created at all, not merely hidden.
    EXPECT_EQ(daily.host.find(QStringLiteral("daily_desktop_layout")), nullptr);
    EXPECT_NE(daily.host.find(QStringLiteral("daily_tab_scroll")), nullptr);
    // The learning link, then the challenge.
    EXPECT_LT(daily.topOf(QStringLiteral("daily_fact_link")), daily.topOf(QStringLiteral("dailyChallengeSlot")));
    auto *card = daily.host.harness.root()->findChild<DailyLearningCardState *>(QStringLiteral("dailyLearningState"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->texts()->compactText(), QStringLiteral("Read today\u2019s fact first: ") + card->texts()->factTitle());
    // Comes after the layout checks because 1280 and 1920 switch the tab to its wide layout.
    daily.picturesAt(QStringLiteral("daily_tab"), {480, 1280, 1920}, 900);
    EXPECT_TRUE(daily.host.harness.warnings().isEmpty()) << daily.host.warnings().toStdString();
}

TEST(DailyTab, WideFrom720WithTheStreakInTheSidebar)
{
    // Played today, four days running.
    const auto playedFourDays = [](PreferencesStore &preferences) {
        // Written before the services start. The last play is on the fake clock's day, so the
        // streak still counts. The three numbers differ (4, 6 and 2), so "4 days" can only be the
        // current streak.
        preferences.setString(QStringLiteral("streak_data"),
                              QStringLiteral(R"({"currentStreak":4,"longestStreak":6,)"
                                             R"("lastPlayDate":"2026-01-15T00:00:00.000","streakFreezes":2})"));
    };
    struct Case {
        qreal width;
        bool wide;
    };
    // 720 and 719 pin both sides of the breakpoint: at 720 the tab is already wide, one pixel less
    // gives the column.
    for (const Case c : {Case{720, true}, Case{719, false}, Case{1920, true}}) {
        SCOPED_TRACE(c.width);
        // A new host for each width, so each layout is built at its size and not reached by
        // resizing.
        DailyHost daily(QSize(int(c.width), 700), true, playedFourDays);
        ASSERT_TRUE(daily.open()) << daily.host.warnings().toStdString();
        QQuickItem *link = daily.host.clicks.waitFor(QStringLiteral("daily_fact_link"));
        ASSERT_NE(link, nullptr);
        // Comparing presence with the expected flag checks both directions: the items of the other
        // layout must be absent.
        EXPECT_EQ(daily.host.find(QStringLiteral("daily_desktop_layout")) != nullptr, c.wide);
        EXPECT_EQ(daily.host.find(QStringLiteral("dailyHeading")) != nullptr, c.wide);
        EXPECT_EQ(daily.host.find(QStringLiteral("daily_tab_scroll")) != nullptr, !c.wide);

        // The banner reads the stored streak: compact in the sidebar beside
        // the cards when wide, a row in the column otherwise.
        const auto stats = daily.host.harness.services().get<StatsProvider>();
        // The app may have loaded the stats already; they are initialized here only if it has not.
        if (!stats->isLoaded())
            waitForTask(stats->initialize());
        // The compact banner and the row name their streak text differently, so the name depends
        // on the layout.
        const QString streakText = c.wide ? QStringLiteral("streakBannerText") : QStringLiteral("streakBannerStreak");
        ASSERT_TRUE(spinUntil([&] { return daily.host.text(streakText) == QStringLiteral("4 days"); }))
            << daily.host.text(streakText).toStdString();
        QQuickItem *banner = daily.host.find(QStringLiteral("dailyStreakBanner"));
        ASSERT_NE(banner, nullptr);
        // The boxes come from items with different parents and can be compared only in scene
        // coordinates.
        const QRectF bannerBox = banner->mapRectToScene(banner->boundingRect());
        const QRectF linkBox = link->mapRectToScene(link->boundingRect());
        QQuickItem *challenge = daily.host.find(QStringLiteral("dailyChallengeSlot"));
        ASSERT_NE(challenge, nullptr);
        const QRectF challengeBox = challenge->mapRectToScene(challenge->boundingRect());
        if (c.wide) {
            EXPECT_LE(bannerBox.right(), linkBox.left()) << "the sidebar stands left of the cards";
            // The cards stand in the middle of the room beside the sidebar.
            QQuickItem *scroll = daily.host.find(QStringLiteral("daily_desktop_challenge_scroll"));
            ASSERT_NE(scroll, nullptr);
            const QRectF scrollBox = scroll->mapRectToScene(scroll->boundingRect());
            // Measured against the scroll area and not the window, since the sidebar takes part of
            // the width. One pixel is allowed for rounding.
            EXPECT_NEAR(challengeBox.center().x(), scrollBox.center().x(), 1.0);
        } else {
            EXPECT_GE(bannerBox.top(), linkBox.bottom()) << "the banner follows the cards above it";
            QQuickItem *card = daily.host.find(QStringLiteral("streakBannerCard"));
            ASSERT_NE(card, nullptr);
            const QRectF cardBox = card->mapRectToScene(card->boundingRect());
            EXPECT_NEAR(cardBox.left(), challengeBox.left(), 0.5) << "the banner lines up with the cards";
            EXPECT_NEAR(cardBox.right(), challengeBox.right(), 0.5) << "the banner lines up with the cards";
        }
        EXPECT_TRUE(daily.host.harness.warnings().isEmpty()) << daily.host.warnings().toStdString();
    }
}

// Wide, the day's cards keep the text size of the narrow column: the
// app's scale (1.3 times the desktop's on wide windows) divided by 1.3,
// within 0.8..2.5; the sidebar's heading keeps the app's scale.
TEST(DailyTab, WideCardsUndoTheWideTextScale)
{
    const ThemeMetrics metrics;
    // Traced: 1.0 gives 1.3 for the app and 1.3 / 1.3 = 1.0 for the cards. 0.9 / 1.3 gives the app
    // 0.9, and the cards' 0.69 is raised to 0.8. 2.0 would give 2.6, is capped at 2.5 for the app
    // and leaves the cards 2.5 / 1.3, about 1.92.
    const struct {
        qreal desktop;
        qreal app;
        qreal cards;
    } cases[] = {{1.0, 1.3, 1.0}, {0.9 / 1.3, 0.9, 0.8}, {2.0, 2.5, 2.5 / 1.3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.desktop);
        DailyHost daily(QSize(1280, 800));
        ASSERT_TRUE(daily.open()) << daily.host.warnings().toStdString();
        // Fetched through the page's own engine, so this is the theme object that the shown items
        // are bound to and not a second one.
        auto *theme = qmlEngine(daily.host.harness.root())
                          ->singletonInstance<TamselTheme *>(qmlTypeId("Tamsel", 1, 0, "TamselTheme"));
        ASSERT_NE(theme, nullptr);
        // Set after the tab is open, so the cards have to follow a change while they are shown.
        theme->setPlatformTextScale(c.desktop);
        EXPECT_NEAR(theme->textScale(), c.app, 1e-9);
        QQuickItem *question = daily.host.clicks.waitFor(QStringLiteral("questionText"));
        ASSERT_NE(question, nullptr);
        const auto scaleAt = [](QQuickItem *item) {
            // Passing false looks the attached scope up without creating it. An item that has none
            // yields -1, which matches no expected scale.
            auto *scope = qobject_cast<TextScaleScope *>(qmlAttachedPropertiesObject<TextScaleScope>(item, false));
            return scope ? scope->scale() : -1.0;
        };
        QQuickItem *scroll = daily.host.find(QStringLiteral("daily_desktop_challenge_scroll"));
        ASSERT_NE(scroll, nullptr);
        // Polled, because the question's scope may follow the theme a little later.
        EXPECT_TRUE(spinUntil([&] { return qAbs(scaleAt(question) - c.cards) < 1e-9; })) << scaleAt(question);
        // The compact card's multiple-choice heading: the title step.
        const qreal base = question->property("step").toMap().value(QStringLiteral("size")).toReal();
        // The step holds the unscaled size. Tying it to the metric first makes the pixel check
        // below one of the scale alone.
        ASSERT_EQ(base, metrics.fontTitle);
        // Pixel sizes are whole numbers, so the expected size is rounded after scaling.
        EXPECT_EQ(question->property("font").value<QFont>().pixelSize(), qRound(base * c.cards));
        QQuickItem *heading = daily.host.find(QStringLiteral("dailyHeading"));
        ASSERT_NE(heading, nullptr);
        // The heading stands outside the cards and so keeps the app's scale: in the first case 1.3
        // where the cards have 1.0.
        EXPECT_NEAR(scaleAt(heading), c.app, 1e-9);
        EXPECT_EQ(heading->property("font").value<QFont>().pixelSize(), qRound(metrics.fontHeadline * c.app));
        if (c.desktop == 1.0)
            daily.host.pictures(QStringLiteral("daily_tab_wide_text_scale"));
        EXPECT_TRUE(daily.host.harness.warnings().isEmpty()) << daily.host.warnings().toStdString();
    }
}

TEST(DailyTab, WithoutAnEditionTheChallengeComesFirst)
{
    DailyHost daily(QSize(480, 900), false);
    ASSERT_TRUE(daily.open()) << daily.host.warnings().toStdString();
    ASSERT_NE(daily.host.clicks.waitFor(QStringLiteral("dailyQuestion")), nullptr);
    auto *card = daily.host.harness.root()->findChild<DailyLearningCardState *>(QStringLiteral("dailyLearningState"));
    ASSERT_NE(card, nullptr);
    // The link is absent during a load too, so its absence proves something only once the card has
    // finished.
    ASSERT_TRUE(spinUntil([&] { return !card->loading(); }, 10000));
    EXPECT_EQ(daily.host.find(QStringLiteral("daily_fact_link")), nullptr);
    daily.host.pictures(QStringLiteral("daily_tab_no_edition"));
    EXPECT_TRUE(daily.host.harness.warnings().isEmpty()) << daily.host.warnings().toStdString();
}

TEST(DailyTab, TheLinkOpensTheEditionAndItsPracticeByMouse)
{
    DailyHost daily(QSize(480, 900));
    ASSERT_TRUE(daily.open()) << daily.host.warnings().toStdString();
    ASSERT_TRUE(daily.host.clicks.click(QStringLiteral("daily_fact_link")));
    ASSERT_NE(daily.waitForPage(QStringLiteral("dailyFullCard")), nullptr);
    auto *card = daily.host.harness.root()->findChild<DailyLearningCardState *>(QStringLiteral("dailyLearningState"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(daily.host.text(QStringLiteral("dailyFactTitle")).isEmpty());
    // The body is created by the toggle, so finding nothing here makes its later appearance the
    // effect of the click.
    EXPECT_EQ(daily.host.find(QStringLiteral("dailyAnnouncementBody")), nullptr);
    ASSERT_TRUE(daily.host.clicks.click(QStringLiteral("dailyAnnouncementToggle")));
    ASSERT_NE(daily.host.clicks.waitFor(QStringLiteral("dailyAnnouncementBody")), nullptr);
    // The tab beneath loads its card and the challenge's fact link; the
    // practice starts once they are done.
    ASSERT_TRUE(spinUntil([&] {
        // Both the tab and the pushed page hold a card state, so all of them are collected and the
        // wait ends when none is loading.
        const auto cards = daily.host.harness.root()->findChildren<DailyLearningCardState *>();
        return std::none_of(cards.begin(), cards.end(), [](auto *c) { return c->loading(); });
    }, 10000));
    daily.host.pictures(QStringLiteral("daily_edition_page_480"));

    ASSERT_TRUE(daily.host.clicks.click(QStringLiteral("dailyPractice")));
    ASSERT_NE(daily.waitForPage(QStringLiteral("factPracticeScreen")), nullptr);
    auto *practice = daily.host.harness.root()->findChild<FactPracticeScreenState *>(QStringLiteral("practiceState"));
    ASSERT_NE(practice, nullptr);
    // Leaving "loading" could also mean a failure, so the next line checks which view followed.
    ASSERT_TRUE(spinUntil([&] { return practice->view() != QStringLiteral("loading"); }, 10000));
    EXPECT_EQ(practice->view(), QStringLiteral("playing"));
    ASSERT_NE(daily.host.clicks.waitFor(QStringLiteral("practiceQuestion")), nullptr);
    // The edition's fact brings a single question, entry 101 of the release.
    EXPECT_EQ(daily.host.text(QStringLiteral("practiceProgress")), QStringLiteral("Question 1 of 1"));
    EXPECT_TRUE(daily.host.harness.warnings().isEmpty()) << daily.host.warnings().toStdString();
}

TEST(DailyTab, TheLinkOpensTheEditionByKeyboard)
{
    DailyHost daily(QSize(480, 900));
    ASSERT_TRUE(daily.open()) << daily.host.warnings().toStdString();
    ASSERT_NE(daily.host.clicks.waitFor(QStringLiteral("daily_fact_link")), nullptr);
    QQuickWindow *window = &daily.host.harness.view();
    // Key presses move the focus only in an active window, so the walk starts after activation.
    window->requestActivate();
    ASSERT_TRUE(spinUntil([&] { return window->isActive(); }));
    // Tab to the link and press it; then on the page, to the announcement.
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("daily_fact_link"))) << FocusWalk::focusedName(window).toStdString();
    // Space opens the link and Return works the toggle further down, so both activation keys are
    // exercised.
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_NE(daily.waitForPage(QStringLiteral("dailyFullCard")), nullptr);
    // Confirms that the announcement starts closed, so that the body found at the end was opened
    // by the Return key.
    ASSERT_EQ(daily.host.find(QStringLiteral("dailyAnnouncementBody")), nullptr);
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("dailyAnnouncementToggle")))
        << FocusWalk::focusedName(window).toStdString();
    FocusWalk::key(window, Qt::Key_Return);
    ASSERT_NE(daily.host.clicks.waitFor(QStringLiteral("dailyAnnouncementBody")), nullptr);
    EXPECT_TRUE(daily.host.harness.warnings().isEmpty()) << daily.host.warnings().toStdString();
}
