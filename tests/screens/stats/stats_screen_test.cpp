// "Your Stats" offscreen over the composed services: a new player's zeros
// on a narrow window, and a rich history on a wide one, pictured in
// "current" light and "earth" dark.
#include "models/progress/progress_records.h"
#include "providers/stats_provider.h"
#include "services/platform/system_appearance.h"
#include "services/progress/stats_service.h"
#include "support/fixed_day_clock.h"
#include "support/screen_host.h"

#include <QColor>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

const QString kStatsFile = QStringLiteral("screens/stats/StatsScreen.qml");

// What a person reads on a card or row: every text inside it, in order.
QStringList textsIn(QQuickItem *item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    const QVariant text = item->property("text");
    // Icons are glyphs of an icon font, not words.
    const bool icon = QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("Icon"));
    if (text.isValid() && !text.toString().isEmpty() && item->inherits("QQuickText") && !icon)
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << textsIn(child);
    return texts;
}

// The day the hosts run on: a streak played "today" stays today.
std::shared_ptr<FixedDayClock> fixedDay()
{
    static const auto clock = std::make_shared<FixedDayClock>();
    return clock;
}

void onTheFixedDay(AppServices::RootOptions &options)
{
    options.clock = fixedDay();
}

void seedRichHistory(AppServices &services)
{
    const auto stats = services.get<StatsService>();
    const auto preferences = services.get<PreferencesStore>();
    CategoryStats categories = waitForTask(stats->getCategoryStats());
    categories[QStringLiteral("nutrition")] = CategoryRecord{120, 100};
    categories[QStringLiteral("environment")] = CategoryRecord{50, 35};
    categories[QStringLiteral("ingredients")] = CategoryRecord{30, 20};
    categories[QStringLiteral("history")] = CategoryRecord{12, 5};
    preferences->setString(QStringLiteral("category_stats"), QString::fromStdString(categories.toJson().dump()));
    StreakData streak;
    streak.currentStreak = 6;
    streak.longestStreak = 31;
    streak.lastPlayDate = fixedDay()->nowLocal();
    streak.lastMonthlyFreezeAwarded = fixedDay()->today().toString(QStringLiteral("yyyy-MM"));
    preferences->setString(QStringLiteral("streak_data"), QString::fromStdString(streak.toJson().dump()));
    waitForTask(stats->markMilestonesSeen({QStringLiteral("first_quiz"), QStringLiteral("first_perfect"),
                                           QStringLiteral("q_100"), QStringLiteral("q_500"),
                                           QStringLiteral("streak_7"), QStringLiteral("streak_30")}));
    // Read as at a start: the provider takes seen milestones only then.
    waitForTask(services.get<StatsProvider>()->initialize());
}

// Answers played while the page shows.
void playAnswers(AppServices &services, qint64 answered, qint64 correct)
{
    waitForTask(services.get<StatsService>()->updateLifetimeStats(answered, correct));
    waitForTask(services.get<StatsProvider>()->refresh());
}

} // namespace

TEST(StatsScreen, ANewPlayerSeesZerosOnANarrowWindow)
{
    ScreenHost host(QSize(420, 1500), onTheFixedDay);
    waitForTask(host.harness.services().get<StatsProvider>()->initialize());
    ASSERT_TRUE(host.loadPages()) << host.warnings().toStdString();
    ASSERT_TRUE(host.openPage(kStatsFile, QStringLiteral("statsScreen")));

    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCard_0"))), (QStringList{"0", "Questions"}));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCard_1"))), (QStringList{"--", "Accuracy"}));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCard_2"))), (QStringList{"0 days", "Current Streak"}));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCard_3"))), (QStringList{"0 days", "Best Streak"}));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCategory_nutrition"))),
              (QStringList{"Nutrition Nerd", "--", "0 / 50 Qs"}));
    EXPECT_NE(host.find(QStringLiteral("statsNextTitle")), nullptr);
    host.pictures(QStringLiteral("stats_new_player"));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

TEST(StatsScreen, ARichHistoryOnAWideWindowFollowsTheProvider)
{
    ScreenHost host(QSize(900, 1900), onTheFixedDay);
    seedRichHistory(host.harness.services());
    ASSERT_TRUE(host.loadPages()) << host.warnings().toStdString();
    ASSERT_TRUE(host.openPage(kStatsFile, QStringLiteral("statsScreen")));
    // The page follows the provider's notice.
    playAnswers(host.harness.services(), 640, 520);

    ASSERT_TRUE(spinUntil([&] { return textsIn(host.find(QStringLiteral("statsCard_0"))).value(0) == "640"; }));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCard_1"))).value(0), QStringLiteral("81%"));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCard_2"))).value(0), QStringLiteral("6 days"));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCard_3"))).value(0), QStringLiteral("31 days"));
    // A card twice as wide as high holds its icon, value and label in its
    // middle, not at the top of an empty card.
    for (int i = 0; i < 4; ++i) {
        QQuickItem *card = host.find(QStringLiteral("statsCard_%1").arg(i));
        ASSERT_NE(card, nullptr);
        QQuickItem *body = card->childItems().constLast();
        EXPECT_GT(card->height(), body->height() + 40) << i;
        EXPECT_NEAR(body->y(), card->height() - body->y() - body->height(), 1.0) << i;
    }
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCategory_nutrition"))),
              (QStringList{"Nutrition Nerd", "83%", "120 / 50 Qs"}));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCategory_environment"))),
              (QStringList{"Eco-Warrior", "70%", "50 / 50 Qs"}));
    EXPECT_EQ(textsIn(host.find(QStringLiteral("statsCategory_history"))),
              (QStringList{"History Buff", "42%", "12 / 50 Qs"}));
    // Badges and milestones show their own art: unlocked or locked, in
    // colour or as a grey silhouette; the title shows its award.
    const struct {
        const char *item;
        const char *art;
        bool silhouette;
    } arts[] = {
        {"statsBadgeArt_nutrition", "assets/award_badges/nutrition_nerd_unlocked.svg", false},
        {"statsBadgeArt_history", "assets/award_badges/history_buff_locked.svg", false},
        {"statsMilestoneArt_first_perfect", "assets/award_badges/milestone_diamond.svg", false},
        {"statsMilestoneArt_q_1000", "assets/award_badges/milestone_crown.svg", true},
    };
    for (const auto &a : arts) {
        SCOPED_TRACE(a.item);
        QQuickItem *art = host.find(QString::fromLatin1(a.item));
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->property("art").toString(), QString::fromLatin1(a.art));
        EXPECT_EQ(art->property("shows").toString(), QStringLiteral("still"));
        EXPECT_EQ(art->property("tint").value<QColor>() == QColor::fromRgba(0xFF4A5568), a.silhouette);
    }
    // 520 right answers: "Seitan Sage", whose award is the shared animation
    // (played at any length above none).
    host.harness.services().get<SystemAppearance>()->setAnimationDurationFactor(1);
    QQuickItem *titleArt = host.find(QStringLiteral("statsTitleArt"));
    ASSERT_NE(titleArt, nullptr);
    EXPECT_EQ(titleArt->property("animation").toString(), QStringLiteral("assets/award_badges/eco_warrior.json"));
    EXPECT_EQ(titleArt->property("shows").toString(), QStringLiteral("animation"));
    // With animations off the still picture stands in.
    host.harness.services().get<SystemAppearance>()->setAnimationsEnabled(false);
    EXPECT_EQ(titleArt->property("shows").toString(), QStringLiteral("still"));
    EXPECT_EQ(titleArt->property("art").toString(), QStringLiteral("assets/award_badges/seitan_sage.svg"));
    QQuickItem *perfect = host.find(QStringLiteral("statsMilestone_first_perfect"));
    ASSERT_NE(perfect, nullptr);
    EXPECT_TRUE(perfect->property("achieved").toBool());
    EXPECT_FALSE(host.find(QStringLiteral("statsMilestone_q_1000"))->property("achieved").toBool());
    host.pictures(QStringLiteral("stats_rich_history"));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

// Reading pages on wide windows: one column no wider than the theme's
// reading width, centred, at 480, 1280 and 1920 wide; pictured at each.
TEST(StatsScreen, ReadingPagesKeepABoundedCentredColumn)
{
    const struct {
        const char *file;
        const char *page;
        const char *column;
        const char *picture;
    } pages[] = {{"screens/stats/StatsScreen.qml", "statsScreen", "statsColumn", "reading_stats"},
                 {"screens/settings/SettingsScreen.qml", "settingsScreen", "settingsColumn", "reading_settings"},
                 {"screens/you/YouTab.qml", "youTab", "youColumn", "reading_you"}};
    for (const auto &p : pages) {
        for (int width : {480, 1280, 1920}) {
            SCOPED_TRACE(std::string(p.page) + " " + std::to_string(width));
            ScreenHost host(QSize(width, 1000), onTheFixedDay);
            seedRichHistory(host.harness.services());
            ASSERT_TRUE(host.loadPages()) << host.warnings().toStdString();
            ASSERT_TRUE(host.openPage(QString::fromLatin1(p.file), QString::fromLatin1(p.page)));
            QQuickItem *column = host.find(QString::fromLatin1(p.column));
            ASSERT_NE(column, nullptr);
            const QRectF box = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
            EXPECT_LE(box.width(), 840);
            EXPECT_GE(box.width(), std::min(840, width - 2 * 40));
            EXPECT_NEAR(box.center().x(), width / 2.0, 1);
            host.pictures(QStringLiteral("%1_%2").arg(QLatin1String(p.picture)).arg(width));
            EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
        }
    }
}

// Every badge and milestone state, at the three widths of a desktop window.
TEST(StatsScreen, EveryBadgeStateIsPicturedAtThreeWidths)
{
    for (const QSize size : {QSize(480, 2000), QSize(1280, 2400), QSize(1920, 2400)}) {
        SCOPED_TRACE(size.width());
        ScreenHost host(size, onTheFixedDay);
        seedRichHistory(host.harness.services());
        playAnswers(host.harness.services(), 640, 520);
        ASSERT_TRUE(host.loadPages()) << host.warnings().toStdString();
        // Still pictures: a picture never catches an animation half way.
        host.harness.services().get<SystemAppearance>()->setAnimationsEnabled(false);
        ASSERT_TRUE(host.openPage(kStatsFile, QStringLiteral("statsScreen")));
        ASSERT_NE(host.find(QStringLiteral("statsBadgeArt_would_you_believe")), nullptr);
        host.pictures(QStringLiteral("stats_badges_%1").arg(size.width()));
        EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
    }
}
