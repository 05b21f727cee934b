#pragma once

#include "utils/app_error.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class AssetNotFound : public AppError {
public:
    explicit AssetNotFound(const QString &key) : AppError("Asset not found: " + key) {}
};

// The assets that ship beside the application library, read by key
// ("assets/questions.json", "content/catalog.json", "sfx/tap.wav").
// The memory form serves tests.
class AssetStore {
public:
    explicit AssetStore(QString rootFolder);
    static std::shared_ptr<AssetStore> inMemory(QHash<QString, QByteArray> files);

    // The asset folder beside the loaded app.so (the host's layout).
    static QString libraryAssetsFolder();

    // nullopt when the key names no asset or escapes the asset folder.
    std::optional<QByteArray> read(const QString &key) const;
    // Throws AssetNotFound.
    QByteArray load(const QString &key) const;
    QString loadString(const QString &key) const { return QString::fromUtf8(load(key)); }
    bool exists(const QString &key) const { return read(key).has_value(); }
    // Absolute file path of an asset on disk, or empty (memory form, or unsafe key).
    QString filePath(const QString &key) const;

    void put(const QString &key, QByteArray bytes) { m_memory.insert(key, std::move(bytes)); }

private:
    AssetStore() = default;
    static bool isSafeKey(const QString &key);

    QString m_root; // empty for the memory form
    QHash<QString, QByteArray> m_memory;
};
