#pragma once

class PluginRegistrar;

// The analytics core: it would make analytics app objects only when the
// application asks for one, and the application never does, so it stays idle.
void RegisterAnalyticsCorePlugin(PluginRegistrar *registrar);
