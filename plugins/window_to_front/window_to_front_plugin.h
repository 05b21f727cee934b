#pragma once

class PluginRegistrar;

// Brings the application window to the front on request.
void RegisterWindowToFrontPlugin(PluginRegistrar *registrar);
