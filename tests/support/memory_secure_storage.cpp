/*
 * Serves the secure storage channel of a registry from a hash in memory. One coroutine handler,
 * registered for the object's lifetime, logs each call and then reads, writes or deletes a key, or
 * throws a ChannelError if the matching fail flag is set. value() looks into the same hash
 * directly, so it neither logs nor fails.
 */
#include "support/memory_secure_storage.h"

#include "channel_names.h"
#include "message_channel.h"

#include <QVariantMap>

MemorySecureStorage::MemorySecureStorage(std::shared_ptr<ChannelRegistry> registry) : m_registry(std::move(registry))
{
    m_registry->setHandler(
        QString::fromLatin1(Channels::secureStorage), [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap args = arguments.toMap();
            const QString key = args.value(QString::fromUtf8("key")).toString();
            // Logged before the fail flags are checked, so a refused call is recorded too.
            calls.append(method + QLatin1Char(' ') + key);
            const auto unavailable = [] {
                return ChannelError(QString::fromUtf8("storage-unavailable"), QString::fromUtf8("No secret service"));
            };
            if (method == QLatin1String("read")) {
                if (failReads)
                    throw unavailable();
                const auto it = m_values.constFind(key);
                // A missing key gives an invalid QVariant, while a stored empty string gives a
                // valid one.
                co_return it == m_values.constEnd() ? QVariant() : QVariant(*it);
            }
            if (method == QLatin1String("write")) {
                if (failWrites)
                    throw unavailable();
                m_values.insert(key, args.value(QString::fromUtf8("value")).toString());
                co_return QVariant();
            }
            if (method == QLatin1String("delete")) {
                if (failDeletes)
                    throw unavailable();
                m_values.remove(key);
                co_return QVariant();
            }
            throw ChannelError(QString::fromUtf8("storage-error"), QString::fromUtf8("Unknown method"));
        });
}

MemorySecureStorage::~MemorySecureStorage()
{
    // The handler captures `this`, so it must leave the registry before the members go.
    m_registry->removeHandler(QString::fromLatin1(Channels::secureStorage));
}

std::optional<QString> MemorySecureStorage::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}
