#pragma once

#include <QString>

// The ways the application is distributed.
enum class TovelDistributionProfile { desktopSelfDistributed };

// Platform configuration fixed at build time (app/config/settings.cmake).
class AppPlatformConfig {
public:
    AppPlatformConfig() = delete;

    // The profile this build was made for.
    static TovelDistributionProfile distributionProfile();
    // Redirect address of the desktop sign-in; a non-empty address means the
    // build offers account sign-in, which needs an identity provider.
    static QString redirectUriFor(TovelDistributionProfile profile);

    static QString appVersion();
    static QString buildNumber();
    static QString appId();
    static QString feedbackEmail();
    static QString supportEmail();
};
