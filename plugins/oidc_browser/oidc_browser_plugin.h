#pragma once

class PluginRegistrar;

// Opens the identity provider's authorization page in the system browser.
void RegisterOidcBrowserPlugin(PluginRegistrar *registrar);
