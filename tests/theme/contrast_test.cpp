/*
 * Checks the colour arithmetic behind readable text: the contrast of two colours, the choice
 * between two inks, and the small steps that move an ink or a fill until the pair can be read. The
 * table tests fix outcomes for known pairs; the step tests repeat the same 6 % blends with
 * lerpColor and compare results exactly. A correction stops after 16 moves for an ink and 8 for a
 * fill, and then the last colour is returned even if it is still hard to read.
 */
#include "theme/contrast.h"

#include <gtest/gtest.h>

TEST(Contrast, RatioTable)
{
    struct Case {
        QColor a, b;
        double expected;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(0x1C934F), QColor(0x1C934F), 1.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0x1C934F), QColor(0xECE8DB), 3.21}, // about 3.2: the current light accent on its card
        {QColor(0x276F7C), QColor(0xD3E9EE), 4.56},
    };
    for (const Case &c : cases) {
        // The expected values have two decimals, so the tolerance is one unit of the last.
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.expected, 0.01) << c.a.name().toStdString() << " on " << c.b.name().toStdString();
    }
}

TEST(Contrast, ReadableOnPicksTheBetterAndTheFirstOnATie)
{
    const QColor bg(0x80, 0x80, 0x80);
    EXPECT_EQ(readableOn(Qt::white, Qt::black, QColor(0xCCCCCC)), QColor(Qt::black));
    // Black wins from either position, so the choice follows the contrast and not the argument
    // order.
    EXPECT_EQ(readableOn(Qt::white, QColor(0xCCCCCC), Qt::black), QColor(Qt::black));
    // Equal contrast (opacity is ignored): the first wins either way round.
    const QColor first(0x10, 0x20, 0x30);
    // Differs from first in alpha alone: the contrast is the same, yet QColor's comparison still
    // tells which of the two came back.
    const QColor second(0x10, 0x20, 0x30, 0x80);
    EXPECT_EQ(readableOn(bg, first, second), first);
    EXPECT_EQ(readableOn(bg, second, first), second);
}

TEST(Contrast, InkForTable)
{
    struct Case {
        const char *name;
        QColor ink, background;
        QColor expected; // invalid: only check the contrast outcome
        bool reachesReadable;
    } cases[] = {
        {"already readable stays", QColor(0x0D3020), QColor(0xC8E8D0), QColor(0x0D3020), true},
        {"black on white stays", Qt::black, Qt::white, Qt::black, true},
        {"current accent darkened on its card", QColor(0x1C934F), QColor(0xECE8DB), QColor(), true},
        {"dark ink lightened on a dark card", QColor(0x303030), QColor(0x212426), QColor(), true},
        {"white on white reaches a readable grey", Qt::white, Qt::white, QColor(), true},
    };
    for (const Case &c : cases) {
        const QColor result = inkFor(c.ink, c.background);
        if (c.expected.isValid()) {
            EXPECT_EQ(result, c.expected) << c.name;
        }
        EXPECT_EQ(contrastRatio(result, c.background) >= kReadableContrast, c.reachesReadable) << c.name;
    }
}

TEST(Contrast, InkForMovesTowardTheTargetInSixPercentSteps)
{
    // White on white: the grey steps 255, 240, 225, ..., 125, 117; the twelfth
    // move is the first readable one, and the ink stops there.
    const QColor grey = inkFor(Qt::white, Qt::white);
    EXPECT_EQ(grey, QColor(117, 117, 117));
    // 117 gives about 4.61 to 1 on white and 125 about 4.12, so 4.5 lies between the last two
    // steps.
    EXPECT_GE(contrastRatio(grey, Qt::white), kReadableContrast);
    EXPECT_LT(contrastRatio(QColor(125, 125, 125), Qt::white), kReadableContrast);
}

TEST(Contrast, InkForGivesUpAfterSixteenMoves)
{
    // Mid grey on mid grey cannot reach 4.5 toward white within 16 moves.
    const QColor bg(0x76, 0x76, 0x76);
    const QColor result = inkFor(bg, bg);
    QColor expected = bg;
    // Each move blends from the previous result, so after 16 moves about 0.94^16 = 37 % of the way
    // to white is left: roughly grey 204, at 2.8 to 1.
    for (int i = 0; i < 16; ++i)
        expected = lerpColor(expected, Qt::white, 0.06);
    EXPECT_EQ(result, expected);
    EXPECT_LT(contrastRatio(result, bg), kReadableContrast);
}

TEST(Contrast, FillForTable)
{
    struct Case {
        const char *name;
        QColor ink, fill;
        bool changed;
    } cases[] = {
        {"white on a dark green stays", QColor(0xFBFAF5), QColor(0x1C7A48), false},
        {"white on a light green darkens", QColor(0xFBFAF5), QColor(0x2EAF5C), true},
        {"dark ink on a mid fill lightens", QColor(0x181A1C), QColor(0x627044), true},
    };
    for (const Case &c : cases) {
        const QColor result = fillFor(c.ink, c.fill);
        EXPECT_EQ(result != c.fill, c.changed) << c.name;
        if (c.changed) {
            // A light ink needs a darker fill and a dark ink a lighter one; the ink's luminance
            // decides, not the fill's.
            const bool darker = relativeLuminance(c.ink) > 0.5;
            EXPECT_EQ(relativeLuminance(result) < relativeLuminance(c.fill), darker) << c.name;
        }
    }
}

TEST(Contrast, FillForStopsAfterEightMoves)
{
    const QColor ink(0x80, 0x80, 0x80); // luminance below 0.5: the fill moves toward white
    QColor expected(0x70, 0x70, 0x70);
    // Must run before the loop, because expected is both the starting fill and the value the loop
    // then moves on.
    const QColor result = fillFor(ink, expected);
    for (int i = 0; i < 8; ++i)
        expected = lerpColor(expected, Qt::white, 0.06);
    EXPECT_EQ(result, expected);
}
