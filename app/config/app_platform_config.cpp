#include "config/app_platform_config.h"

#include "config/build_config.h"

#include <string_view>

static_assert(std::string_view(BuildConfig::distributionProfile) == "desktop",
    "TAMSEL_DISTRIBUTION_PROFILE must name a known profile (desktop)");

TovelDistributionProfile AppPlatformConfig::distributionProfile()
{
    return TovelDistributionProfile::desktopSelfDistributed;
}

QString AppPlatformConfig::redirectUriFor(TovelDistributionProfile profile)
{
    // Without an identity provider a sign-in could only fail: offer none.
    if (std::string_view(BuildConfig::identityProviderOrigin).empty())
        return {};
    switch (profile) {
    case TovelDistributionProfile::desktopSelfDistributed:
        break;
    }
    return QStringLiteral("http://127.0.0.1:17745/callback");
}

QString AppPlatformConfig::appVersion()
{
    return QString::fromUtf8(BuildConfig::appVersion);
}

QString AppPlatformConfig::buildNumber()
{
    return QString::fromUtf8(BuildConfig::buildNumber);
}

QString AppPlatformConfig::appId()
{
    return QString::fromUtf8(BuildConfig::appId);
}

QString AppPlatformConfig::feedbackEmail()
{
    return QString::fromUtf8(BuildConfig::feedbackEmail);
}

QString AppPlatformConfig::supportEmail()
{
    return QString::fromUtf8(BuildConfig::supportEmail);
}
