#include "url_launcher_plugin.h"

#include "channel_names.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

using namespace PluginSupport;

bool IsLaunchableUrl(const QUrl &url)
{
    if (isWebUrl(url))
        return true;
    if (!url.isValid() || url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0
        || url.path().isEmpty())
        return false;
    // A mail link fills in a message; other fields ("attach", "cc"...) could
    // add files or recipients the person never chose.
    for (const auto &[name, value] : QUrlQuery(url).queryItems()) {
        if (name != QLatin1String("subject") && name != QLatin1String("body"))
            return false;
    }
    return true;
}

void RegisterUrlLauncherPlugin(PluginRegistrar *registrar)
{
    registrar->setChannelHandler(
        QString::fromLatin1(Channels::urlLauncher), [](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap args = argumentMap(arguments);
            if (method != QLatin1String("canLaunch") && method != QLatin1String("launch"))
                unknownMethod(method);
            const QUrl url(requireString(args, QStringLiteral("url")), QUrl::StrictMode);
            if (!IsLaunchableUrl(url))
                co_return false;
            if (method == QLatin1String("canLaunch"))
                co_return true;
            co_return QDesktopServices::openUrl(url);
        });
}
