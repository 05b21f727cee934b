#include "window_geometry.h"

#include <gtest/gtest.h>

namespace {

struct DpiCase {
    int dpi;
    QRect expected;
};

class ScaleForDpiTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(ScaleForDpiTest, ScalesTheMainWindowAndTruncates)
{
    const DpiCase &c = GetParam();
    EXPECT_EQ(ScaleForDpi(QPoint(10, 10), QSize(1280, 720), c.dpi), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ScaleForDpiTest,
                         ::testing::Values(DpiCase{96, QRect(10, 10, 1280, 720)},
                                           DpiCase{120, QRect(12, 12, 1600, 900)},
                                           DpiCase{144, QRect(15, 15, 1920, 1080)},
                                           DpiCase{168, QRect(17, 17, 2240, 1260)}),
                         [](const auto &info) { return std::to_string(info.param.dpi) + "dpi"; });

TEST(ScaleForDpi, TruncatesTowardsZeroForNegativeOrigins)
{
    EXPECT_EQ(ScaleForDpi(QPoint(-10, -3), QSize(1, 1), 168), QRect(-17, -5, 1, 1));
}

TEST(ScreenNearest, FindsTheScreenOfTheOrigin)
{
    // The test runs on one offscreen screen, which holds (10, 10).
    QScreen *screen = ScreenNearest(QPoint(10, 10));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(MonitorDpi(screen), 96);
    EXPECT_EQ(ScreenNearest(QPoint(-5000, -5000)), screen);
}

} // namespace
