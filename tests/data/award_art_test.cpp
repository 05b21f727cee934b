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
    for (const TitleInfo &step : StatsService::titleLadder()) {
        SCOPED_TRACE(step.title.toStdString());
        EXPECT_TRUE(AwardArt::titleArt(step.title).endsWith(QLatin1String(".svg")));
        EXPECT_TRUE(AwardArt::titleAnimation(step.title).endsWith(QLatin1String(".json")));
    }
    const auto &badges = StatsProvider::badgeDisplayNames();
    for (auto it = badges.cbegin(); it != badges.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_TRUE(AwardArt::badgeArt(it.key(), true).endsWith(QLatin1String("_unlocked.svg")));
        EXPECT_TRUE(AwardArt::badgeArt(it.key(), false).endsWith(QLatin1String("_locked.svg")));
        EXPECT_EQ(AwardArt::badgeArtByName(it.value()), AwardArt::badgeArt(it.key(), true));
    }
    for (const MilestoneDef &def : StatsService::milestoneDefs()) {
        SCOPED_TRACE(def.id.toStdString());
        EXPECT_TRUE(AwardArt::milestoneArt(def.id).endsWith(QLatin1String(".svg")));
    }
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
