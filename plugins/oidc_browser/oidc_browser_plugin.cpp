#include "oidc_browser_plugin.h"

#include "channel_names.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QDesktopServices>
#include <QUrl>

using namespace PluginSupport;

void RegisterOidcBrowserPlugin(PluginRegistrar *registrar)
{
    registrar->setChannelHandler(
        QString::fromLatin1(Channels::oidcBrowser), [](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap args = argumentMap(arguments);
            if (method != QLatin1String("openAuthorizationPage"))
                unknownMethod(method);
            const QUrl url(requireString(args, QStringLiteral("url")), QUrl::StrictMode);
            if (!isWebUrl(url))
                invalidArguments(QStringLiteral("The authorization page must be an http or https URL"));
            co_return QDesktopServices::openUrl(url);
        });
}
