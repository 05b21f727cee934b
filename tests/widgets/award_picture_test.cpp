// An award's artwork: the animation while animations are on, the still
// picture when they are off or there is no animation, the generic icon for
// an award without art; a milestone not reached is a flat grey silhouette.
#include "services/platform/system_appearance.h"
#include "support/qml_harness.h"
#include "support/quick_items.h"
#include "support/test_util.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QByteArray kPicture = "import QtQuick\nimport Tamsel\n"
                            "Item { width: 96; height: 96\n"
                            "  AwardPicture { objectName: \"award\"; width: 96; height: 96 } }\n";

} // namespace

TEST(AwardPicture, ShowsTheAnimationTheStillOrTheIcon)
{
    const struct {
        const char *name;
        const char *art;
        const char *animation;
        bool animations;
        const char *shows;
        const char *drawn;
    } cases[] = {
        {"animated", "assets/award_badges/bean_counter.svg", "assets/award_badges/bean_counter.json", true,
         "animation", "awardAnimation"},
        {"reduced motion", "assets/award_badges/bean_counter.svg", "assets/award_badges/bean_counter.json", false,
         "still", "awardStill"},
        {"no animation", "assets/award_badges/milestone_crown.svg", "", true, "still", "awardStill"},
        {"no art", "", "", true, "icon", "awardIcon"},
        {"art that is not shipped", "assets/award_badges/broccoli_baron.svg", "", true, "icon", "awardIcon"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QmlHarness h(QSize(96, 96));
        // Animations at their designed length, as a person has them.
        h.services().get<SystemAppearance>()->setAnimationDurationFactor(1);
        h.services().get<SystemAppearance>()->setAnimationsEnabled(c.animations);
        ASSERT_TRUE(h.loadInline(kPicture)) << h.warnings().join('\n').toStdString();
        QQuickItem *award = h.find<QQuickItem>(QStringLiteral("award"));
        award->setProperty("art", QString::fromLatin1(c.art));
        award->setProperty("animation", QString::fromLatin1(c.animation));
        EXPECT_EQ(award->property("shows").toString(), QString::fromLatin1(c.shows));
        // Exactly one of the three is drawn.
        QQuickItem *drawn = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            return (drawn = findVisibleItem(h.root(), QString::fromLatin1(c.drawn))) != nullptr;
        }));
        for (const char *other : {"awardAnimation", "awardStill", "awardIcon"}) {
            if (qstrcmp(other, c.drawn) != 0) {
                EXPECT_EQ(findVisibleItem(h.root(), QString::fromLatin1(other)), nullptr) << other;
            }
        }
        const QString drawnName = QString::fromLatin1(c.drawn);
        if (drawnName == QLatin1String("awardAnimation")) {
            EXPECT_TRUE(spinUntil([&] { return drawn->property("status").toInt() == 2; }));
        } else if (drawnName == QLatin1String("awardStill")) {
            EXPECT_TRUE(drawn->property("ready").toBool());
        } else {
            EXPECT_EQ(drawn->property("name").toString(), QStringLiteral("workspace_premium"));
        }
        EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
    }
}

TEST(AwardPicture, ANotReachedMilestoneIsAFlatSilhouette)
{
    QmlHarness h(QSize(96, 96));
    ASSERT_TRUE(h.loadInline(kPicture)) << h.warnings().join('\n').toStdString();
    QQuickItem *award = h.find<QQuickItem>(QStringLiteral("award"));
    award->setProperty("art", QStringLiteral("assets/award_badges/milestone_streak_7.svg"));
    // Inside the flame, off its white numeral.
    const QPoint inside(30, 66);
    ASSERT_TRUE(spinUntil([&] { return h.grab().pixelColor(inside) != QColor(Qt::white); }));
    const QColor coloured = h.grab().pixelColor(inside);
    award->setProperty("tint", QColor::fromRgba(0xFF4A5568));
    ASSERT_TRUE(spinUntil([&] { return h.grab().pixelColor(inside) != coloured; }));
    EXPECT_EQ(h.grab().pixelColor(inside), QColor::fromRgba(0xFF4A5568));
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}

namespace {

// Pixels of `image` unlike its top-left corner (the background).
int inkIn(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) != background ? 1 : 0;
    }
    return count;
}

} // namespace

// A played animation rests on its still picture: painted again later (a
// theme change, a new scene graph) the artwork is still there. The player
// itself paints nothing once past its last frame.
TEST(AwardPicture, APlayedAnimationRestsOnItsStillPicture)
{
    QmlHarness h(QSize(96, 96));
    h.services().get<SystemAppearance>()->setAnimationDurationFactor(0.1);
    h.services().get<SystemAppearance>()->setAnimationsEnabled(true);
    ASSERT_TRUE(h.loadInline(kPicture)) << h.warnings().join('\n').toStdString();
    QQuickItem *award = h.find<QQuickItem>(QStringLiteral("award"));
    award->setProperty("art", QStringLiteral("assets/award_badges/curious_sprout.svg"));
    award->setProperty("animation", QStringLiteral("assets/award_badges/curious_sprout.json"));
    EXPECT_EQ(award->property("shows").toString(), QStringLiteral("animation"));
    // A tenth of its two seconds (the theme's time), then the still. On a
    // loaded machine its frames come far slower than their rate (15 s were
    // not enough once): the bound is roomy.
    ASSERT_TRUE(spinUntil([&] { return award->property("played").toBool(); }, 60000));
    EXPECT_EQ(award->property("shows").toString(), QStringLiteral("still"));
    QQuickItem *still = findVisibleItem(h.root(), QStringLiteral("awardStill"));
    ASSERT_NE(still, nullptr);
    QMetaObject::invokeMethod(still, "update");
    ASSERT_TRUE(spinUntil([&] { return inkIn(h.grab()) > 96 * 96 / 8; })) << inkIn(h.grab());
    h.services().get<SystemAppearance>()->setPrefersDark(true);
    EXPECT_TRUE(spinUntil([&] { return inkIn(h.grab()) > 96 * 96 / 8; })) << inkIn(h.grab());
    // Another animation plays from its start.
    award->setProperty("animation", QStringLiteral("assets/award_badges/bean_counter.json"));
    award->setProperty("art", QStringLiteral("assets/award_badges/bean_counter.svg"));
    EXPECT_EQ(award->property("shows").toString(), QStringLiteral("animation"));
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}

// Awards shown together (a badge shelf) share the player's render thread;
// each still plays to its end and rests on its still picture.
TEST(AwardPicture, AwardsShownTogetherEachPlayToTheirEnd)
{
    // Animation and still picture of each award on the shelf.
    const QList<QPair<QString, QString>> shelf = {
        {QStringLiteral("bean_counter"), QStringLiteral("bean_counter")},
        {QStringLiteral("curious_sprout"), QStringLiteral("curious_sprout")},
        {QStringLiteral("eco_warrior"), QStringLiteral("eco_warrior_unlocked")},
        {QStringLiteral("level_99_guru"), QStringLiteral("level_99_guru")},
        {QStringLiteral("nutrition_nerd"), QStringLiteral("nutrition_nerd_unlocked")},
        {QStringLiteral("streak_fire"), QStringLiteral("streak_fire")},
        {QStringLiteral("tempeh_titan"), QStringLiteral("tempeh_titan")},
        {QStringLiteral("title_upgrade"), QStringLiteral("title_upgrade")},
        {QStringLiteral("curious_sprout"), QStringLiteral("curious_sprout")},
    };
    // Twice over, so the second shelf finds the render thread already running.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QmlHarness h(QSize(96 * 3, 96 * 3));
        h.services().get<SystemAppearance>()->setAnimationDurationFactor(0.1);
        h.services().get<SystemAppearance>()->setAnimationsEnabled(true);
        ASSERT_TRUE(h.loadInline("import QtQuick\nimport Tamsel\n"
                                 "Grid { columns: 3; width: 288; height: 288\n"
                                 "  Repeater { objectName: \"shelf\"; model: 9\n"
                                 "    AwardPicture { width: 96; height: 96 } } }\n"))
            << h.warnings().join('\n').toStdString();
        QList<QQuickItem *> awards;
        for (QQuickItem *child : h.root()->childItems()) {
            if (child->property("shows").isValid())
                awards.append(child);
        }
        ASSERT_EQ(awards.size(), shelf.size());
        for (int i = 0; i < awards.size(); ++i) {
            awards[i]->setProperty("art", QStringLiteral("assets/award_badges/%1.svg").arg(shelf[i].second));
            awards[i]->setProperty("animation", QStringLiteral("assets/award_badges/%1.json").arg(shelf[i].first));
        }
        for (int i = 0; i < awards.size(); ++i) {
            const std::string name = shelf[i].first.toStdString();
            EXPECT_TRUE(spinUntil([&] { return awards[i]->property("played").toBool(); }, 60000)) << name;
            EXPECT_EQ(awards[i]->property("shows").toString(), QStringLiteral("still")) << name;
        }
        EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
    }
}
