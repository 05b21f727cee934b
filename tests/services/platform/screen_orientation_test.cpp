/*
 * Checks a table of shortest-side lengths against the orientations allowed for each, with 600 as
 * the first length that allows all four.
 */
#include "services/platform/screen_orientation.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ScreenOrientation, AllFourFrom600LogicalPixelsOrWhenUnmeasuredPortraitOnlyBelow)
{
    const QList<ScreenOrientation> all{ScreenOrientation::portraitUp, ScreenOrientation::landscapeLeft,
                                       ScreenOrientation::portraitDown, ScreenOrientation::landscapeRight};
    const QList<ScreenOrientation> portrait{ScreenOrientation::portraitUp};
    // 599.5 shows that the length isn't rounded before the comparison, and NaN gives all four
    // although 0 gives portrait only.
    struct Case {
        double shortestSide;
        QList<ScreenOrientation> allowed;
    } cases[] = {
        {600, all}, {599, portrait}, {599.5, portrait}, {1080, all}, {0, portrait},
        {std::numeric_limits<double>::quiet_NaN(), all},
    };
    for (const Case &c : cases)
        EXPECT_EQ(allowedOrientations(c.shortestSide), c.allowed) << c.shortestSide;
}
