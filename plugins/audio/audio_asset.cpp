#include "audio_plugin.h"

#include <QDir>

QString ResolveAudioAsset(const QString &assetsRoot, const QString &assetKey)
{
    if (assetsRoot.isEmpty() || assetKey.isEmpty() || assetKey.startsWith(QLatin1Char('/'))
        || assetKey.contains(QLatin1Char('\\')) || assetKey.contains(QChar(0)))
        return {};
    const QString root = QDir::cleanPath(QDir(assetsRoot).absolutePath());
    const QString file = QDir::cleanPath(root + QLatin1Char('/') + assetKey);
    if (!file.startsWith(root + QLatin1Char('/')))
        return {};
    return file;
}
