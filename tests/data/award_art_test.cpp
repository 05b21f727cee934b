// Every title, category badge and milestone the app knows has its artwork in
// the shipped asset folder, and every picture and animation loads in QML.
#include "data/award_art.h"
#include "providers/stats_provider.h"
#include "services/progress/stats_service.h"
#include "services/storage/asset_store.h"
#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QFile>
#include <QQuickItem>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Keys the views name themselves rather than through the table.
const QStringList kViewKeys = {
    QStringLiteral("assets/award_badges/title_upgrade.json"),
    QStringLiteral("assets/award_badges/title_upgrade.svg"),
    QStringLiteral("assets/award_badges/streak_fire.json"),
    QStringLiteral("assets/award_badges/streak_fire.svg"),
    QStringLiteral("assets/award_badges/streak_freeze.svg"),
    QStringLiteral("assets/award_badges/curious_sprout.svg"),
};

// Every artwork key: per id from the app's own lists, then the views' own.
QStringList allKeys()
{
    QStringList keys;
    for (const TitleInfo &step : StatsService::titleLadder())
        keys << AwardArt::titleArt(step.title) << AwardArt::titleAnimation(step.title);
    for (auto it = StatsProvider::badgeDisplayNames().cbegin(); it != StatsProvider::badgeDisplayNames().cend(); ++it)
        keys << AwardArt::badgeArt(it.key(), true) << AwardArt::badgeArt(it.key(), false)
             << AwardArt::badgeArtByName(it.value());
    for (const MilestoneDef &def : StatsService::milestoneDefs())
        keys << AwardArt::milestoneArt(def.id);
    keys << kViewKeys;
    keys.removeDuplicates();
    keys.sort();
    return keys;
}

QString pathOf(const QString &key)
{
    return AssetStore(AssetStore::libraryAssetsFolder()).filePath(key);
}

} // namespace

TEST(AwardArt, EveryIdHasItsFiles)
{
    // The artwork of every title, category badge and milestone, by name.
    const struct {
        const char *title;
        const char *art;
        const char *animation;
    } titles[] = {
        {"Curious Sprout", "curious_sprout.svg", "curious_sprout.json"},
        {"Seedling Scholar", "seedling_scholar.svg", "curious_sprout.json"},
        {"Bean Counter", "bean_counter.svg", "bean_counter.json"},
        {"Tofu Apprentice", "tofu_apprentice.svg", "tofu_master.json"},
        {"Tempeh Titan", "tempeh_titan.svg", "tempeh_titan.json"},
        {"Seitan Sage", "seitan_sage.svg", "eco_warrior.json"},
        {"Quinoa Quizmaster", "quinoa_quizmaster.svg", "nutrition_nerd.json"},
        {"Level 99 Vegan Guru", "level_99_guru.svg", "level_99_guru.json"},
    };
    const struct {
        const char *key;
        const char *name;
        const char *unlocked;
        const char *locked;
    } badges[] = {
        {"nutrition", "Nutrition Nerd", "nutrition_nerd_unlocked.svg", "nutrition_nerd_locked.svg"},
        {"environment", "Eco-Warrior", "eco_warrior_unlocked.svg", "eco_warrior_locked.svg"},
        {"ingredients", "Label Detective", "label_detective_unlocked.svg", "label_detective_locked.svg"},
        {"supplements", "Supplement Sage", "supplement_sage_unlocked.svg", "supplement_sage_locked.svg"},
        {"history", "History Buff", "history_buff_unlocked.svg", "history_buff_locked.svg"},
        {"origins", "Globe Trotter", "globe_trotter_unlocked.svg", "globe_trotter_locked.svg"},
        {"people", "People Power", "people_power_unlocked.svg", "people_power_locked.svg"},
        {"would_you_believe", "Myth Buster", "myth_buster_unlocked.svg", "myth_buster_locked.svg"},
    };
    const struct {
        const char *id;
        const char *art;
    } milestones[] = {
        {"first_quiz", "milestone_footprint.svg"}, {"first_perfect", "milestone_diamond.svg"},
        {"q_100", "milestone_100_wreath.svg"},     {"q_500", "milestone_graduation.svg"},
        {"q_1000", "milestone_crown.svg"},         {"streak_7", "milestone_streak_7.svg"},
        {"streak_30", "milestone_streak_30.svg"},
    };
    const auto inFolder = [](const char *file) { return QStringLiteral("assets/award_badges/") + QLatin1String(file); };

    QStringList ladder;
    for (const TitleInfo &step : StatsService::titleLadder())
        ladder << step.title;
    QStringList expectedLadder;
    for (const auto &t : titles) {
        SCOPED_TRACE(t.title);
        expectedLadder << QString::fromUtf8(t.title);
        EXPECT_EQ(AwardArt::titleArt(QString::fromUtf8(t.title)), inFolder(t.art));
        EXPECT_EQ(AwardArt::titleAnimation(QString::fromUtf8(t.title)), inFolder(t.animation));
    }
    EXPECT_EQ(ladder, expectedLadder) << "a title without art";

    QHash<QString, QString> names;
    for (const auto &b : badges) {
        SCOPED_TRACE(b.key);
        names.insert(QString::fromUtf8(b.key), QString::fromUtf8(b.name));
        EXPECT_EQ(AwardArt::badgeArt(QString::fromUtf8(b.key), true), inFolder(b.unlocked));
        EXPECT_EQ(AwardArt::badgeArt(QString::fromUtf8(b.key), false), inFolder(b.locked));
        EXPECT_EQ(AwardArt::badgeArtByName(QString::fromUtf8(b.name)), inFolder(b.unlocked));
    }
    EXPECT_EQ(StatsProvider::badgeDisplayNames(), names) << "a badge without art";

    QStringList ids;
    for (const MilestoneDef &def : StatsService::milestoneDefs())
        ids << def.id;
    QStringList expectedIds;
    for (const auto &m : milestones) {
        SCOPED_TRACE(m.id);
        expectedIds << QString::fromUtf8(m.id);
        EXPECT_EQ(AwardArt::milestoneArt(QString::fromUtf8(m.id)), inFolder(m.art));
    }
    EXPECT_EQ(ids, expectedIds) << "a milestone without art";

    for (const QString &key : allKeys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(QFile::exists(pathOf(key))) << "not shipped";
    }
}

TEST(AwardArt, TheNamedFilesAndAnUnknownId)
{
    const struct {
        QString got;
        const char *expected;
    } cases[] = {
        {AwardArt::titleArt(QStringLiteral("Seedling Scholar")), "assets/award_badges/seedling_scholar.svg"},
        // Titles share animations by the fixed table.
        {AwardArt::titleAnimation(QStringLiteral("Seedling Scholar")), "assets/award_badges/curious_sprout.json"},
        {AwardArt::titleAnimation(QStringLiteral("Tofu Apprentice")), "assets/award_badges/tofu_master.json"},
        {AwardArt::titleAnimation(QStringLiteral("Seitan Sage")), "assets/award_badges/eco_warrior.json"},
        {AwardArt::titleAnimation(QStringLiteral("Quinoa Quizmaster")), "assets/award_badges/nutrition_nerd.json"},
        {AwardArt::badgeArt(QStringLiteral("would_you_believe"), false), "assets/award_badges/myth_buster_locked.svg"},
        {AwardArt::badgeArtByName(QStringLiteral("Eco-Warrior")), "assets/award_badges/eco_warrior_unlocked.svg"},
        {AwardArt::milestoneArt(QStringLiteral("q_100")), "assets/award_badges/milestone_100_wreath.svg"},
        // Unknown ids have no art: the views draw their generic icon.
        {AwardArt::titleArt(QStringLiteral("Broccoli Baron")), ""},
        {AwardArt::titleAnimation(QString()), ""},
        {AwardArt::badgeArt(QStringLiteral("desserts"), true), ""},
        {AwardArt::badgeArtByName(QStringLiteral("nutrition")), ""},
        {AwardArt::milestoneArt(QStringLiteral("streak_365")), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.expected));
}

// Our own drawings: vector paths only, no embedded bitmaps and no text.
TEST(AwardArt, PicturesAreHandDrawnVectors)
{
    for (const QString &key : allKeys()) {
        if (!key.endsWith(QLatin1String(".svg")))
            continue;
        SCOPED_TRACE(key.toStdString());
        QFile file(pathOf(key));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        for (const char *banned : {"<image", "<text", "base64", "xlink:href", "<font"})
            EXPECT_FALSE(svg.contains(banned)) << banned;
    }
}

// Each picture reaches Image's Ready and each animation LottieAnimation's.
TEST(AwardArt, EveryPictureAndAnimationLoadsInQml)
{
    const QStringList keys = allKeys();
    QByteArray qml = "import QtQuick\nimport Qt.labs.lottieqt\nimport Tamsel\nItem { width: 200; height: 200\n";
    for (const QString &key : keys) {
        const QByteArray name = key.toUtf8();
        if (key.endsWith(QLatin1String(".svg")))
            // Uncached: a picture is freed with its item, not kept for the life of the process.
            qml += "  Image { objectName: \"" + name + "\"; width: 48; height: 48; sourceSize: Qt.size(48, 48); cache: false\n"
                   "    source: TamselTheme.assetUrl(\"" + name + "\") }\n";
        else
            qml += "  LottieAnimation { objectName: \"" + name + "\"; autoPlay: false\n"
                   "    source: TamselTheme.assetUrl(\"" + name + "\").toString() }\n";
    }
    qml += "}\n";
    QmlHarness h(QSize(200, 200));
    ASSERT_TRUE(h.loadInline(qml)) << h.warnings().join('\n').toStdString();
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        QObject *item = h.find(key);
        ASSERT_NE(item, nullptr);
        // Image: Ready is 1; LottieAnimation: Ready is 2, Error 3.
        const int ready = key.endsWith(QLatin1String(".svg")) ? 1 : 2;
        EXPECT_TRUE(spinUntil([&] { return item->property("status").toInt() == ready; }))
            << "status " << item->property("status").toInt();
        if (key.endsWith(QLatin1String(".json"))) {
            // A composition of frames, on the canvas the views shrink.
            EXPECT_GT(item->property("endFrame").toInt(), 0);
        }
    }
    EXPECT_TRUE(h.warnings().isEmpty()) << h.warnings().join('\n').toStdString();
}
