/*
 * Reads assets by key from a folder on disk or from a hash in memory; an empty root selects the
 * hash. Both forms put the key through the same check first, and load turns a missing result into
 * an exception.
 */
#include "services/storage/asset_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

// An empty rootFolder resolves to the current directory, so this constructor does not give the
// memory form.
AssetStore::AssetStore(QString rootFolder) : m_root(QDir(rootFolder).absolutePath()) {}

std::shared_ptr<AssetStore> AssetStore::inMemory(QHash<QString, QByteArray> files)
{
    std::shared_ptr<AssetStore> store(new AssetStore());
    store->m_memory = std::move(files);
    return store;
}

QString AssetStore::libraryAssetsFolder()
{
    Dl_info info{};
    // Looks up the module that holds this very function, so the folder follows the library rather
    // than the working directory.
    if (dladdr(reinterpret_cast<const void *>(&AssetStore::libraryAssetsFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/assets");
}

bool AssetStore::isSafeKey(const QString &key)
{
    if (key.isEmpty() || key.startsWith(QLatin1Char('/')) || key.contains(QLatin1Char('\\'))
        || key.contains(QChar(0)))
        return false;
    const auto parts = key.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // Rejects "sfx//tap.wav" and "../x", but "a..b" passes because whole parts are compared.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString AssetStore::filePath(const QString &key) const
{
    if (m_root.isEmpty() || !isSafeKey(key))
        return QString();
    return m_root + QLatin1Char('/') + key;
}

std::optional<QByteArray> AssetStore::read(const QString &key) const
{
    if (!isSafeKey(key))
        return std::nullopt;
    if (m_root.isEmpty()) {
        const auto it = m_memory.constFind(key);
        if (it == m_memory.constEnd())
            return std::nullopt;
        return *it;
    }
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QByteArray AssetStore::load(const QString &key) const
{
    auto bytes = read(key);
    if (!bytes)
        throw AssetNotFound(key);
    return *bytes;
}
