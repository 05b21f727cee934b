/*
 * Turns each read, write and delete into one named call on the secure storage channel, with its
 * arguments packed in a map. The channel object is rebuilt from the shared registry for each call,
 * so the store keeps no state between calls.
 */
#include "services/storage/secure_store.h"

#include "channel_names.h"
#include "message_channel.h"
#include "utils/service_locator.h"

#include <QVariantMap>

namespace {
MessageChannel storageChannel(const std::shared_ptr<ChannelRegistry> &channels)
{
    return MessageChannel(channels, QString::fromLatin1(Channels::secureStorage));
}
} // namespace

SecureStore::SecureStore(std::shared_ptr<ChannelRegistry> channels)
    : m_channels(requireService(std::move(channels), "ChannelRegistry"))
{
}

// The key is taken by value so that the coroutine owns its copy while suspended; a reference could
// outlive the caller's string.
QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("key"), key);
    const QString method = QStringLiteral("read");
    const QVariant value = co_await storageChannel(m_channels).invoke(method, arguments);
    // No value means no entry under the key, while a non-null empty string still counts as one.
    if (value.isNull() || !value.isValid())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<> SecureStore::write(QString key, QString value)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("key"), key);
    arguments.insert(QStringLiteral("value"), value);
    const QString method = QStringLiteral("write");
    co_await storageChannel(m_channels).invoke(method, arguments);
}

QCoro::Task<> SecureStore::remove(QString key)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("key"), key);
    const QString method = QStringLiteral("delete");
    co_await storageChannel(m_channels).invoke(method, arguments);
}
