#include "config/app_platform_config.h"
#include "config/build_config.h"

#include <gtest/gtest.h>

namespace {

TEST(AppPlatformConfigTest, DesktopBuildOffersTheLoopbackSignIn)
{
    EXPECT_EQ(AppPlatformConfig::distributionProfile(), TovelDistributionProfile::desktopSelfDistributed);
    EXPECT_EQ(AppPlatformConfig::redirectUriFor(TovelDistributionProfile::desktopSelfDistributed),
        QStringLiteral("http://127.0.0.1:17745/callback"));
    EXPECT_EQ(AppPlatformConfig::appVersion(), QString::fromUtf8(BuildConfig::appVersion));
    EXPECT_FALSE(AppPlatformConfig::feedbackEmail().isEmpty());
}

} // namespace
