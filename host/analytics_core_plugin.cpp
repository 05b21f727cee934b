#include "analytics_core_plugin.h"

#include "channel_names.h"
#include "plugin_registrar.h"

#include <QVariantList>

void RegisterAnalyticsCorePlugin(PluginRegistrar *registrar)
{
    registrar->setChannelHandler(QString::fromLatin1(Channels::analyticsCore),
                                 [](QString method, QVariant) -> QCoro::Task<QVariant> {
                                     if (method == QLatin1String("listApps"))
                                         co_return QVariantList();
                                     throw ChannelError(QStringLiteral("not-configured"),
                                                        QStringLiteral("No analytics app is configured"));
                                 });
}
