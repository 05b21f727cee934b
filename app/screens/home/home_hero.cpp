/*
 * Builds the hero card's values in one pass from the count of right answers and the streak, with
 * StatsService supplying the rank and AwardArt its pictures.
 */
#include "screens/home/home_hero.h"

#include "data/award_art.h"
#include "services/progress/stats_service.h"

#include <algorithm>

HomeHero HomeHero::of(qint64 totalCorrect, const StreakData &streak)
{
    const TitleInfo info = StatsService::getTitleInfo(totalCorrect);
    HomeHero hero;
    hero.loaded = true;
    hero.title = info.title;
    hero.art = AwardArt::titleArt(info.title);
    hero.animation = AwardArt::titleAnimation(info.title);
    hero.progress = 1.0;
    if (info.nextThreshold) {
        const qint64 span = *info.nextThreshold - info.threshold;
        // Progress counts from the current rank's threshold, not from zero: with thresholds 50 and
        // 100, 60 right answers give 10 / 50 = 0.2, while the count text reads "60 / 100". A span
        // of zero or less gives a full bar and avoids the division.
        hero.progress = span > 0 ? std::clamp(double(totalCorrect - info.threshold) / double(span), 0.0, 1.0) : 1.0;
        hero.nextText = QStringLiteral("→ ") + StatsService::getTitleInfo(*info.nextThreshold).title;
        hero.countText = QStringLiteral("%1 / %2").arg(totalCorrect).arg(*info.nextThreshold);
    } else {
        hero.nextText = QStringLiteral("Max rank reached");
    }
    const qint64 days = streak.currentStreak;
    hero.streak = int(days);
    hero.streakLabel = days < 1 ? QStringLiteral("No streak")
                                : QStringLiteral("%1 day%2").arg(days).arg(days == 1 ? QString() : QStringLiteral("s"));
    hero.freezes = int(streak.streakFreezes);
    return hero;
}
