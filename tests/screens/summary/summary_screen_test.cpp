// The summary page offscreen over the composed services: after a perfect
// round and after a poor one, pictured in "current" light and "earth" dark;
// its share sheet copies the score text, and "Back to Home" ends the quiz.
// Also the streak banner in its two layouts.
#include "models/progress/progress_records.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "screens/quiz/round_finisher.h"
#include "services/platform/system_appearance.h"
#include "support/question_fixtures.h"
#include "support/screen_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

struct SummaryHost : ScreenHost {
    // The page stack, where a page is pushed with the properties its opener gives.
    static constexpr const char *kSummaryPages
        = "import QtQuick\nimport Tamsel\n"
          "NavigatorView { id: pages; objectName: \"pages\"\n"
          "  Binding { target: TamselTheme; property: \"viewWidth\"; value: pages.width }\n"
          "  initialItem: Rectangle { objectName: \"firstPage\"; color: TamselTheme.tms.background }\n"
          "  function openPage(file, properties) { pages.push(Qt.resolvedUrl(file), properties) } }\n";

    FinishedRound round;

    explicit SummaryHost(QSize size) : ScreenHost(size) {}
    std::shared_ptr<QuizProvider> provider() { return harness.services().get<QuizProvider>(); }
    bool loadPages() { return harness.loadInline(kSummaryPages); }

    // Plays a round of `answers` through the provider and saves it, as the
    // quiz page does, and takes the round and its news as its finisher does.
    void play(const QList<bool> &answers)
    {
        auto quiz = provider();
        waitForTask(quiz->startQuiz(QStringLiteral("history"), int(answers.size())));
        ASSERT_NE(quiz->state(), nullptr);
        ASSERT_EQ(quiz->state()->totalQuestions(), answers.size());
        for (bool right : answers) {
            const QuestionPtr q = quiz->state()->currentQuestion();
            const QString kind = q->typeName();
            quiz->answer(answerTo(*q, right));
            ASSERT_TRUE(quiz->state()->answered()) << kind.toStdString();
            quiz->nextQuestion();
        }
        waitForTask(quiz->saveScore());
        auto stats = harness.services().get<StatsProvider>();
        waitForTask(stats->refresh(!answers.contains(false)));
        round = RoundFinisher::takeResult(*quiz->state(), *stats);
    }
    // The summary as the quiz page opens it, with the round.
    bool openSummary()
    {
        const QVariantMap properties{{QStringLiteral("round"), QVariant::fromValue(round)}};
        QMetaObject::invokeMethod(harness.root(), "openPage",
                                  Q_ARG(QVariant, QVariant(QStringLiteral("screens/summary/SummaryScreen.qml"))),
                                  Q_ARG(QVariant, QVariant(properties)));
        return spinUntil([&] { return find(QStringLiteral("summaryScreen")) && !harness.root()->property("busy").toBool(); },
                         30000);
    }
};

} // namespace

TEST(SummaryScreen, APerfectRoundAndAPoorOneArePictured)
{
    const struct {
        const char *name;
        QList<bool> answers;
        QSize size;
        const char *percent;
        bool celebrates;
    } rounds[] = {
        {"summary_perfect", {true, true, true, true, true}, QSize(800, 900), "100% correct", true},
        {"summary_poor", {false, true, false, false, false}, QSize(420, 800), "20% correct", false},
    };
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.name);
        SummaryHost host(round.size);
        ASSERT_TRUE(host.loadPages()) << host.harness.warnings().join('\n').toStdString();
        host.play(round.answers);
        ASSERT_TRUE(host.openSummary());
        EXPECT_EQ(host.text(QStringLiteral("summaryPercent")), QString::fromLatin1(round.percent));
        EXPECT_EQ(host.find(QStringLiteral("perfectScoreCelebration")) != nullptr, round.celebrates);
        EXPECT_NE(host.find(QStringLiteral("summaryTitle")), nullptr);
        // The first finished round reaches the "first_quiz" milestone.
        EXPECT_NE(host.find(QStringLiteral("summaryMilestone_first_quiz")), nullptr);
        host.pictures(QString::fromLatin1(round.name));
        // A resize keeps the pills.
        host.harness.view().resize(round.size.width() + 300, round.size.height());
        EXPECT_TRUE(spinUntil([&] { return host.find(QStringLiteral("summaryMilestone_first_quiz")) != nullptr; }));
        EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
    }
}

// A round that brings every kind of news: a new rank, a badge and
// milestones, each with its art, pictured at the three desktop widths.
TEST(SummaryScreen, EveryPieceOfNewsShowsItsArt)
{
    for (const QSize size : {QSize(480, 1100), QSize(1280, 1000), QSize(1920, 1000)}) {
        SCOPED_TRACE(size.width());
        SummaryHost host(size);
        ASSERT_TRUE(host.loadPages()) << host.harness.warnings().join('\n').toStdString();
        // 24 right answers so far, 45 of them in history: five more lift the
        // title and unlock "History Buff".
        const LifetimeStats lifetime{45, 24, 9, std::nullopt};
        host.preferences->setString(QStringLiteral("lifetime_stats"), QString::fromStdString(lifetime.toJson().dump()));
        CategoryStats categories;
        categories[QStringLiteral("history")] = CategoryRecord{45, 45};
        host.preferences->setString(QStringLiteral("category_stats"), QString::fromStdString(categories.toJson().dump()));
        waitForTask(host.harness.services().get<StatsProvider>()->initialize());
        host.play({true, true, true, true, true});
        ASSERT_TRUE(host.openSummary());

        const struct {
            const char *item;
            const char *art;
        } arts[] = {
            {"summaryTitleArt", "assets/award_badges/seedling_scholar.svg"},
            {"badgeUnlockArt", "assets/award_badges/history_buff_unlocked.svg"},
            {"summaryMilestoneArt_first_perfect", "assets/award_badges/milestone_diamond.svg"},
        };
        for (const auto &a : arts) {
            SCOPED_TRACE(a.item);
            QQuickItem *art = host.find(QString::fromLatin1(a.item));
            ASSERT_NE(art, nullptr);
            EXPECT_EQ(art->property("art").toString(), QString::fromLatin1(a.art));
            EXPECT_EQ(art->property("shows").toString(), QStringLiteral("still"));
        }
        QQuickItem *rankUp = host.find(QStringLiteral("summaryRankUpArt"));
        ASSERT_NE(rankUp, nullptr);
        // Animations of any length above none play the rising animation.
        host.harness.services().get<SystemAppearance>()->setAnimationDurationFactor(1);
        EXPECT_EQ(rankUp->property("shows").toString(), QStringLiteral("animation"));
        QQuickItem *rising = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (rising = findVisibleItem(rankUp, QStringLiteral("awardAnimation"))) != nullptr; }));
        EXPECT_TRUE(spinUntil([&] { return rising->property("status").toInt() == 2; }));
        // Still pictures: a picture never catches an animation half way.
        host.harness.services().get<SystemAppearance>()->setAnimationsEnabled(false);
        EXPECT_EQ(rankUp->property("shows").toString(), QStringLiteral("still"));
        EXPECT_EQ(host.text(QStringLiteral("badgeUnlockText")), QStringLiteral("Badge unlocked: History Buff"));
        host.pictures(QStringLiteral("summary_news_%1").arg(size.width()));
        EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
    }
}

TEST(SummaryScreen, CopyAsTextThenBackToHome)
{
    SummaryHost host(QSize(800, 900));
    ASSERT_TRUE(host.loadPages());
    host.play({true, false, true});
    ASSERT_TRUE(host.openSummary());
    ASSERT_TRUE(host.clicks.click(QStringLiteral("summary-share")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("summaryShare_text")), nullptr);
    ASSERT_TRUE(host.clicks.click(QStringLiteral("summaryShare_text")));
    ASSERT_TRUE(spinUntil([] { return QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Tamsel\n2/3 (67%)\n")); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\n✅❌✅\n")));
    // The sheet has gone before the page takes clicks again.
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("summaryShare_text")) == nullptr; }));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("summary-continue")));
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("summaryScreen")) == nullptr; }));
    EXPECT_NE(host.find(QStringLiteral("firstPage")), nullptr);
    EXPECT_EQ(host.provider()->state(), nullptr);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}

TEST(StreakBanner, ShowsTheStreakTitleAndFreezesOnceLoaded)
{
    SummaryHost host(QSize(700, 300));
    const QByteArray qml = "import QtQuick\nimport Tamsel\n"
                           "Column { width: 700; spacing: 8\n"
                           "  StreakBanner { objectName: \"normal\"; width: parent.width; stats: Services.statsProvider }\n"
                           "  StreakBanner { objectName: \"compact\"; compact: true; width: 240\n"
                           "    stats: Services.statsProvider } }\n";
    ASSERT_TRUE(host.harness.loadInline(qml)) << host.harness.warnings().join('\n').toStdString();
    auto stats = host.harness.services().get<StatsProvider>();
    QQuickItem *normal = host.harness.find<QQuickItem>(QStringLiteral("normal"));
    ASSERT_NE(normal, nullptr);
    if (!stats->isLoaded()) {
        // Before the provider has loaded the banner takes no space.
        EXPECT_EQ(normal->implicitHeight(), 0);
        waitForTask(stats->initialize());
    }
    ASSERT_TRUE(spinUntil([&] { return normal->implicitHeight() > 0; }));
    EXPECT_EQ(host.text(QStringLiteral("streakBannerStreak")), QStringLiteral("No streak"));
    // A new player holds the month's freeze.
    const qint64 freezes = stats->streakData().streakFreezes;
    EXPECT_EQ(host.find(QStringLiteral("streakBannerFreezes")) != nullptr, freezes > 0);
    if (freezes > 0) {
        EXPECT_EQ(host.text(QStringLiteral("streakBannerFreezeCount")), QString::number(freezes));
    }
    EXPECT_EQ(host.text(QStringLiteral("streakBannerTitle")), stats->currentTitle());
    EXPECT_TRUE(host.harness.savePng(ScreenHost::screenshotDir() + QStringLiteral("/streak_banner_current_light.png")));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}
