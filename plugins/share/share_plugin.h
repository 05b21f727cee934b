#pragma once

class PluginRegistrar;

// The desktop's share sheet: text goes to the clipboard, files are offered
// for saving where the user chooses.
void RegisterSharePlugin(PluginRegistrar *registrar);
