/*
 * Maps the row names of the settings to addresses built from the build's configuration, and words
 * the message for an address that did not open.
 */
#include "settings_links.h"

#include "config/app_platform_config.h"
#include "config/build_config.h"
#include "services/shell/user_feedback_launcher.h"

#include <QUrl>

QString supportMailUri(const QString &version)
{
    QString subject = QStringLiteral("Tamsel support");
    if (!version.isEmpty())
        subject += QStringLiteral(" (v") + version + QStringLiteral(")");
    // Only the subject is encoded, since its spaces and brackets would not be valid in the query.
    // Version "1.2" gives the subject "Tamsel support (v1.2)", an empty version just "Tamsel
    // support".
    return QStringLiteral("mailto:") + AppPlatformConfig::supportEmail() + QStringLiteral("?subject=")
        + UserFeedbackLauncher::encodeUriComponent(subject);
}

QString settingsLinkAddress(const QString &which, const QString &version)
{
    const QString web = QString::fromUtf8(BuildConfig::webOrigin);
    if (which == QLatin1String("merch"))
        return QString::fromUtf8(BuildConfig::merchOrigin) + QStringLiteral("/");
    if (which == QLatin1String("privacy"))
        return web + QStringLiteral("/privacy/");
    if (which == QLatin1String("terms"))
        return web + QStringLiteral("/terms/");
    if (which == QLatin1String("support"))
        return supportMailUri(version);
    return {};
}

QString settingsLinkFailureText(const QString &address)
{
    // The scheme tells mail from pages. For mail the configured address is shown instead of the
    // link, which keeps the encoded subject out of the message; for a page only host and path are
    // shown, without scheme or query.
    const QUrl url(address);
    if (url.scheme() == QLatin1String("mailto"))
        return QStringLiteral("Couldn't open an email app. Write to ") + AppPlatformConfig::supportEmail()
            + QStringLiteral(".");
    return QStringLiteral("Couldn't open the page. Visit ") + url.host() + url.path() + QStringLiteral(".");
}
