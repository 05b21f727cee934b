// The board's city over the real events service and an in-memory
// preferences store: trimmed when saved, forgotten with the country when
// saved empty, a storage failure passed on, and a build without the board.
#include "screens/community/community_saved_city.h"

#include "community_board_world.h"

#include <gtest/gtest.h>

namespace {

class CommunitySavedCityTest : public CommunityBoardWorld {};

} // namespace

TEST_F(CommunitySavedCityTest, SavedTrimmedAndClearedWithTheCountry)
{
    events->saveCity(QStringLiteral("Ghent"));
    CommunitySavedCity city(events.get());
    EXPECT_FALSE(city.city().has_value()) << "not read yet";
    city.read();
    EXPECT_EQ(city.city(), QStringLiteral("Ghent"));

    EXPECT_TRUE(city.save(QStringLiteral("  Leuven ")));
    EXPECT_EQ(city.city(), QStringLiteral("Leuven"));
    EXPECT_EQ(events->savedCity(), QStringLiteral("Leuven"));

    preferences->setString(QString::fromLatin1(EventsService::kCountryKey), QStringLiteral("BE"));
    EXPECT_TRUE(city.save(QStringLiteral("   ")));
    EXPECT_FALSE(city.city().has_value());
    EXPECT_FALSE(events->savedCity().has_value());
    EXPECT_FALSE(events->savedCountry().has_value());
}

TEST_F(CommunitySavedCityTest, AStorageFailurePassesOnAndKeepsTheCity)
{
    CommunitySavedCity city(events.get());
    ASSERT_TRUE(city.save(QStringLiteral("Ghent")));
    preferences->setFailWrites(true);
    EXPECT_ANY_THROW(city.save(QStringLiteral("Leuven")));
    EXPECT_EQ(city.city(), QStringLiteral("Ghent"));
    preferences->setFailWrites(false);
    preferences->setFailReads(true);
    EXPECT_ANY_THROW(city.read());
}

TEST(CommunitySavedCity, WithoutTheBoardThereIsNoCity)
{
    CommunitySavedCity city(nullptr);
    city.read();
    EXPECT_FALSE(city.save(QStringLiteral("Ghent")));
    EXPECT_FALSE(city.city().has_value());
}
