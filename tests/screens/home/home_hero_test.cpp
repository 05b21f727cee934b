/*
 * Checks how a total and a streak become the hero's rank title, progress, next goal and streak
 * label, at both ends of the rank scale.
 */
#include "screens/home/home_hero.h"

#include <gtest/gtest.h>

TEST(HomeHero, TitleProgressAndStreak)
{
    StreakData streak;
    HomeHero hero = HomeHero::of(0, streak);
    EXPECT_TRUE(hero.loaded);
    EXPECT_EQ(hero.title, QStringLiteral("Curious Sprout"));
    EXPECT_EQ(hero.progress, 0.0);
    EXPECT_EQ(hero.nextText, QStringLiteral("→ Seedling Scholar"));
    EXPECT_EQ(hero.countText, QStringLiteral("0 / 25"));
    EXPECT_EQ(hero.streakLabel, QStringLiteral("No streak"));

    streak.currentStreak = 1;
    EXPECT_EQ(HomeHero::of(0, streak).streakLabel, QStringLiteral("1 day"));
    streak.currentStreak = 7;
    EXPECT_EQ(HomeHero::of(0, streak).streakLabel, QStringLiteral("7 days"));

    // At the top no next rank is left: the bar is full and the count line empty, not a ratio.
    hero = HomeHero::of(1000000, streak);
    EXPECT_EQ(hero.progress, 1.0);
    EXPECT_EQ(hero.nextText, QStringLiteral("Max rank reached"));
    EXPECT_TRUE(hero.countText.isEmpty());
}
