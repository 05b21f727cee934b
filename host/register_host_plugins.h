#pragma once

#include <QStringList>

class Engine;

// Registers the eight native plug-ins on a running engine, in their fixed
// order, each through the registrar looked up under its fixed name. Called
// once per view controller, before the view is attached and before the
// application runs.
void RegisterHostPlugins(Engine *engine);

// The registrar names, in registration order.
QStringList HostPluginNames();
