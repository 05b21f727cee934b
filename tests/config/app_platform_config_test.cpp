#include "config/app_platform_config.h"
#include "config/build_config.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(AppPlatformConfigTest, OnlyABuildWithAnIdentityProviderOffersTheLoopbackSignIn)
{
    EXPECT_EQ(AppPlatformConfig::distributionProfile(), TovelDistributionProfile::desktopSelfDistributed);
    // The tests' build is the default one, which has no identity provider.
    const bool hasProvider = !std::string_view(BuildConfig::identityProviderOrigin).empty();
    EXPECT_EQ(AppPlatformConfig::redirectUriFor(TovelDistributionProfile::desktopSelfDistributed),
        hasProvider ? QStringLiteral("http://127.0.0.1:17745/callback") : QString());
    EXPECT_EQ(AppPlatformConfig::appVersion(), QString::fromUtf8(BuildConfig::appVersion));
    EXPECT_FALSE(AppPlatformConfig::feedbackEmail().isEmpty());
}

} // namespace
