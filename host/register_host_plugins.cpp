#include "register_host_plugins.h"

#include "analytics_core_plugin.h"
#include "audio_plugin.h"
#include "engine.h"
#include "file_selector_plugin.h"
#include "oidc_browser_plugin.h"
#include "secure_storage_plugin.h"
#include "share_plugin.h"
#include "url_launcher_plugin.h"
#include "window_to_front_plugin.h"

namespace {

struct HostPlugin {
    const char *name;
    void (*registerWith)(PluginRegistrar *);
};

constexpr HostPlugin kHostPlugins[] = {
    {"AudioPlugin", RegisterAudioPlugin},
    {"FileSelectorPlugin", RegisterFileSelectorPlugin},
    {"AnalyticsCorePlugin", RegisterAnalyticsCorePlugin},
    {"SecureStoragePlugin", RegisterSecureStoragePlugin},
    {"OidcBrowserPlugin", RegisterOidcBrowserPlugin},
    {"SharePlugin", RegisterSharePlugin},
    {"UrlLauncherPlugin", RegisterUrlLauncherPlugin},
    {"WindowToFrontPlugin", RegisterWindowToFrontPlugin},
};

} // namespace

void RegisterHostPlugins(Engine *engine)
{
    for (const HostPlugin &plugin : kHostPlugins)
        plugin.registerWith(engine->registrarForPlugin(QString::fromLatin1(plugin.name)));
}

QStringList HostPluginNames()
{
    QStringList names;
    for (const HostPlugin &plugin : kHostPlugins)
        names << QString::fromLatin1(plugin.name);
    return names;
}
