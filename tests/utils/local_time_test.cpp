#include "utils/local_time.h"

#include <gtest/gtest.h>

namespace {

// A clock two hours ahead of UTC, so local and UTC readings differ.
const FakeClock kClock(QDateTime(QDate(2025, 3, 9), QTime(12, 0), Qt::UTC), 2 * 3600);

TEST(LocalTimeTest, ParsesIsoTextsInTheClockZone)
{
    const LocalZone zone = LocalZone::of(kClock);
    struct Case {
        const char *text;
        QDateTime expectedUtc; // invalid: refused
    };
    const QDateTime utc1405 = QDateTime(QDate(2025, 3, 9), QTime(12, 5, 7, 123), Qt::UTC);
    const Case cases[] = {
        { "2025-03-09T14:05:07.123", utc1405 }, // no zone: local wall clock
        { "2025-03-09T14:05:07.123456", utc1405 }, // microseconds kept to milliseconds
        { "2025-03-09 14:05:07.123", utc1405 }, // space separator
        { "20250309T140507.123", utc1405 }, // basic form
        { "2025-03-09T12:05:07.123Z", utc1405 }, // a zone reads as that instant
        { "2025-03-09T13:05:07.123+01:00", utc1405 },
        { "2025-03-09T07:05:07.123-0500", utc1405 },
        { "20250309T120507.123Z", utc1405 },
        { "2025-03-09T12:05:07.123z", {} }, // the zone letter is "Z"
        { "2025-03-09T12:05:07+99:00", {} },
        { "2025-03-09T12:05:07+24:00", {} },
        { "2025-03-09T12:05:07+01:60", {} },
        { "2025-03-09", QDateTime(QDate(2025, 3, 8), QTime(22, 0), Qt::UTC) }, // local midnight
        { "2025-03-09T14", QDateTime(QDate(2025, 3, 9), QTime(12, 0), Qt::UTC) },
        { "yesterday", {} },
        { "", {} },
        { "2025-02-30T00:00:00", {} },
        { "2025-03-09T25:00:00", {} },
        { "2025-03-09T14:05:07\n", {} },
        { "2025-3-9", {} },
        { "12:00", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseIsoDateTime(QString::fromUtf8(c.text), zone);
        if (!c.expectedUtc.isValid()) {
            EXPECT_FALSE(parsed.has_value());
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->toUTC(), c.expectedUtc);
        EXPECT_EQ(parsed->offsetFromUtc(), 2 * 3600); // always seen in the local zone
    }
}

TEST(LocalTimeTest, WritesTheWallClockWithoutAZone)
{
    const LocalZone zone = LocalZone::of(kClock);
    EXPECT_EQ(writeLocalDateTime(zone.at(QDate(2025, 3, 9))), QStringLiteral("2025-03-09T00:00:00.000"));
    EXPECT_EQ(writeLocalDateTime(kClock.nowLocal()), QStringLiteral("2025-03-09T14:00:00.000"));
    const QDateTime written = kClock.nowLocal().addMSecs(45);
    EXPECT_EQ(parseIsoDateTime(writeLocalDateTime(written), zone), written);
    EXPECT_EQ(isoDateText(QDate(987, 1, 2)), QStringLiteral("0987-01-02"));
}

} // namespace
