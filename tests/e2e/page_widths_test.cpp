// The pages a new player meets in the real app, pictured for a look by eye
// in a narrow, a laptop and a full-HD window, "current" light and "earth"
// dark: Play, Daily, statistics, Discover, Community, You and settings,
// with the statistics of a round of ten with one answer missed, so the pages
// hold numbers, a streak and a weak spot. Each picture also fails on a text too faint
// to read; the layout of the wide dashboard is checked where a picture
// alone would not say it.
#include "support/app_harness.h"

#include "services/content/question_service.h"
#include "services/progress/stats_service.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// Visible all the way up.
bool shownAllTheWay(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (!p->isVisible() || p->opacity() <= 0.01)
            return false;
    }
    return true;
}

// The statistics of a round of ten played today with one answer missed,
// written before the pages first load (the score history stays empty).
void seedAPlayedRound(AppHarness &app)
{
    const auto services = app.services();
    const QList<QuestionPtr> bank = waitForTask(services->get<QuestionService>()->loadQuestions());
    ASSERT_GE(bank.size(), 10);
    QList<QuestionResult> results;
    for (int i = 0; i < 10; ++i)
        results << QuestionResult{bank[i]->id, bank[i]->category, i != 3};
    const auto stats = services->get<StatsService>();
    waitForTask(stats->updateLifetimeStats(10, 9));
    waitForTask(stats->updateCategoryStats(results));
    waitForTask(stats->recordMissedQuestions(results));
    waitForTask(stats->recordPlay());
}

// The texts shown cut short with an ellipsis (or past their last line).
QStringList cutTexts(QQuickItem *root)
{
    QStringList cut;
    for (QQuickItem *item : root->findChildren<QQuickItem *>()) {
        const QVariant truncated = item->property("truncated");
        if (truncated.isValid() && truncated.toBool() && shownAllTheWay(item))
            cut << item->property("text").toString();
    }
    return cut;
}

bool pictures(AppHarness &app, const QString &name)
{
    bool saved = true;
    for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
        app.setTheme(QString::fromLatin1(palette), dark);
        saved = app.screenshot(QStringLiteral("%1_%2_%3").arg(name, palette, dark ? "dark" : "light"))
                && saved;
    }
    return saved;
}

} // namespace

TEST(PageWidths, EachPageIsPicturedNarrowWideAndFullHd)
{
    AppHarness app({}, QSize(1280, 720));
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    seedAPlayedRound(app);
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);

    for (const QSize size : {QSize(480, 900), QSize(1280, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        app.view().resize(size);
        ASSERT_TRUE(spinUntil([&] { return app.view().contentItem()->size() == QSizeF(size); }));
        const QString width = QString::number(size.width());
        const auto shoot = [&](const char *page) {
            EXPECT_TRUE(pictures(app, QStringLiteral("widths_%1_%2").arg(QLatin1String(page), width)));
        };

        ASSERT_TRUE(app.click(QStringLiteral("tab_play")));
        ASSERT_NE(app.waitFor(QStringLiteral("homeScreen")), nullptr);
        ASSERT_NE(app.waitFor(size.width() >= 720 ? QStringLiteral("home_desktop_dashboard")
                                                  : QStringLiteral("home_list_scroll")),
                  nullptr);
        ASSERT_NE(app.waitFor(QStringLiteral("home_category_all")), nullptr);
        shoot("play");
        EXPECT_EQ(cutTexts(app.find(QStringLiteral("homeScreen"))), QStringList());
        if (size.width() >= 720) {
            // The other categories, unfolded: their labels too read whole.
            ASSERT_TRUE(app.click(QStringLiteral("home_category_expansion")));
            ASSERT_NE(app.waitFor(QStringLiteral("home_desktop_extra_category_grid")), nullptr);
            shoot("play_more");
            EXPECT_EQ(cutTexts(app.find(QStringLiteral("homeScreen"))), QStringList());
            ASSERT_TRUE(app.click(QStringLiteral("home_category_expansion")));
            ASSERT_TRUE(app.waitUntilGone(QStringLiteral("home_desktop_extra_category_grid")));
        }

        ASSERT_TRUE(app.click(QStringLiteral("home_daily_preview")));
        ASSERT_NE(app.waitFor(QStringLiteral("dailyTab")), nullptr);
        ASSERT_NE(app.waitFor(QStringLiteral("dailyChallengeSlot")), nullptr);
        shoot("daily");

        ASSERT_TRUE(app.click(QStringLiteral("tab_play")));
        ASSERT_TRUE(app.click(QStringLiteral("home_hero")));
        ASSERT_NE(app.waitFor(QStringLiteral("statsScreen")), nullptr);
        ASSERT_NE(app.waitFor(QStringLiteral("statsCard_0")), nullptr);
        shoot("statistics");

        ASSERT_TRUE(app.click(QStringLiteral("tab_discover")));
        ASSERT_NE(app.waitFor(QStringLiteral("discoverTab")), nullptr);
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("discoverLoading")));
        shoot("discover");

        ASSERT_TRUE(app.click(QStringLiteral("tab_community")));
        ASSERT_NE(app.waitFor(QStringLiteral("eventsTab")), nullptr);
        shoot("community");

        ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
        ASSERT_NE(app.waitFor(QStringLiteral("youTab")), nullptr);
        shoot("you");

        ASSERT_TRUE(app.click(QStringLiteral("you_settings")));
        ASSERT_NE(app.waitFor(QStringLiteral("you_settings_page")), nullptr);
        shoot("settings");
        ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("you_settings_page")));
    }
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
