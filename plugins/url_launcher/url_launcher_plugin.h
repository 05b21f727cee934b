#pragma once

class PluginRegistrar;
class QUrl;

// Opens web and mail links in the user's default applications.
void RegisterUrlLauncherPlugin(PluginRegistrar *registrar);

// http/https with a host, or mailto with an address: what may be launched.
bool IsLaunchableUrl(const QUrl &url);
