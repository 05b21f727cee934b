#include "utils/id_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

TEST(IdSetTest, HoldsExactlyTheInsertedIdsIncludingTheExtremes)
{
    IdSet set;
    std::set<qint64> expected;
    const qint64 extremes[] = {0, -1, 1, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    for (qint64 id : extremes) {
        EXPECT_TRUE(set.insert(id));
    }
    expected.insert(std::begin(extremes), std::end(extremes));
    // Ids that differ only in high bits force long probe runs and several rehashes.
    for (qint64 i = 1; i <= 5000; ++i) {
        const qint64 id = i << 44;
        EXPECT_EQ(set.insert(id), expected.insert(id).second);
    }
    for (qint64 id : extremes) {
        EXPECT_FALSE(set.insert(id));
    }
    EXPECT_EQ(set.size(), expected.size());
    for (qint64 id : expected) {
        EXPECT_TRUE(set.contains(id));
    }
    for (qint64 id : {qint64(2), qint64(3) << 43, qint64(-2)}) {
        EXPECT_FALSE(set.contains(id));
    }

    set.clear();
    EXPECT_TRUE(set.isEmpty());
    for (qint64 id : expected) {
        EXPECT_FALSE(set.contains(id));
    }
}

TEST(IdSetTest, MapKeepsTheFirstValue)
{
    IdMap<int> map;
    EXPECT_TRUE(map.insert(7, 1));
    EXPECT_FALSE(map.insert(7, 2));
    EXPECT_TRUE(map.insert(std::numeric_limits<qint64>::min(), 3));
    ASSERT_NE(map.find(7), nullptr);
    EXPECT_EQ(*map.find(7), 1);
    EXPECT_EQ(*map.find(std::numeric_limits<qint64>::min()), 3);
    EXPECT_EQ(map.find(8), nullptr);
}
