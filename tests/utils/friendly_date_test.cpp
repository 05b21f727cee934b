#include "utils/friendly_date.h"

#include <gtest/gtest.h>

namespace {

TEST(FriendlyDateTest, DatesAndDayTexts)
{
    EXPECT_EQ(friendlyDate(QDate(2025, 3, 7)), QStringLiteral("Mar 7, 2025"));
    EXPECT_EQ(friendlyDate(QDate(2024, 12, 1)), QStringLiteral("Dec 1, 2024"));
    // Read in the date-time's own zone: 23:30 UTC stays the 31st.
    EXPECT_EQ(friendlyDate(QDateTime(QDate(2025, 1, 31), QTime(23, 30), Qt::UTC)), QStringLiteral("Jan 31, 2025"));
    EXPECT_EQ(friendlyDate(QDateTime(QDate(2025, 1, 31), QTime(23, 30), Qt::OffsetFromUTC, -3600)),
        QStringLiteral("Jan 31, 2025"));

    struct Case {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        { "2025-03-07", "Mar 7, 2025" },
        { "2025-09-30", "Sep 30, 2025" },
        { "2025-3-7", "2025-3-7" },
        { "today", "today" },
        { "", "" },
        { "2025-02-30", "2025-02-30" },
        { "2025-03-07\n", "2025-03-07\n" },
        { " 2025-03-07", " 2025-03-07" },
        { "2025-03-07T10:00", "2025-03-07T10:00" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(friendlyDay(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
