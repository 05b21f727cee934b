#include "utils/unit_spacing.h"

#include <gtest/gtest.h>

TEST(UnitSpacing, ANumberKeepsItsUnitOnItsLine)
{
    const QChar nbsp(0x00a0);
    const struct {
        const char *given;
        QString kept;
    } cases[] = {
        {"the richest source of protein per 100 g?", QStringLiteral("the richest source of protein per 100") + nbsp + "g?"},
        {"about 9 g of protein, 2.4 µg of B12 and 30 % of it", QStringLiteral("about 9") + nbsp + "g of protein, 2.4" + nbsp
                                                                    + QStringLiteral("µg of B12 and 30") + nbsp + "% of it"},
        {"250 ml, 1 l, 5 km or 20 min", QStringLiteral("250") + nbsp + "ml, 1" + nbsp + "l, 5" + nbsp + "km or 20" + nbsp + "min"},
        // Words that only begin like a unit stay as written.
        {"2 lentils, 3 minutes and 4 grams", QStringLiteral("2 lentils, 3 minutes and 4 grams")},
        {"g 100 and 100g", QStringLiteral("g 100 and 100g")},
        {"", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keepNumbersWithUnits(QString::fromUtf8(c.given)), c.kept) << c.given;
}
