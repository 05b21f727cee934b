#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ChannelRegistry;

// An encrypted-store stand-in on the secure storage channel of a registry,
// for tests that are not about the keyring itself. It can be told to fail
// like a store that cannot be reached.
class MemorySecureStorage {
public:
    explicit MemorySecureStorage(std::shared_ptr<ChannelRegistry> registry);
    ~MemorySecureStorage();
    MemorySecureStorage(const MemorySecureStorage &) = delete;
    MemorySecureStorage &operator=(const MemorySecureStorage &) = delete;

    std::optional<QString> value(const QString &key) const;
    void set(const QString &key, const QString &value) { m_values.insert(key, value); }
    void clear() { m_values.clear(); }

    bool failReads = false;
    bool failWrites = false;
    bool failDeletes = false;
    // The methods called, in order ("read key", "write key", "delete key").
    QStringList calls;

private:
    std::shared_ptr<ChannelRegistry> m_registry;
    QHash<QString, QString> m_values;
};
