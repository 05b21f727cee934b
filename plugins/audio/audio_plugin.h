#pragma once

#include <QString>

class PluginRegistrar;

// Plays shipped sound assets on named players (QtMultimedia), several at
// once. The players' library is loaded at the first call that needs it.
void RegisterAudioPlugin(PluginRegistrar *registrar);

// The file of an asset key below `assetsRoot`, or an empty string when the key
// is not a plain relative path inside that folder.
QString ResolveAudioAsset(const QString &assetsRoot, const QString &assetKey);
