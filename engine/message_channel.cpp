#include "message_channel.h"

ChannelError::ChannelError(QString code, QString message, QVariant details)
    : AppError(code + QStringLiteral(": ") + message),
      m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details))
{
}

void ChannelRegistry::setHandler(const QString &channel, ChannelHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void ChannelRegistry::removeHandler(const QString &channel)
{
    m_handlers.remove(channel);
}

bool ChannelRegistry::hasHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

QCoro::Task<QVariant> ChannelRegistry::invoke(QString channel, QString method, QVariant arguments)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd())
        throw ChannelError(QStringLiteral("channel-unavailable"),
                           QStringLiteral("No handler is registered for channel %1").arg(channel));
    // Copy: a handler may replace itself while its call is suspended.
    ChannelHandler handler = it.value();
    co_return co_await handler(std::move(method), std::move(arguments));
}

QCoro::Task<QVariant> MessageChannel::invoke(QString method, QVariant arguments) const
{
    // Held by the frame, not by this (possibly temporary) channel.
    const std::shared_ptr<ChannelRegistry> registry = m_registry;
    QString name = m_name;
    co_return co_await registry->invoke(std::move(name), std::move(method), std::move(arguments));
}

void MessageChannel::setHandler(ChannelHandler handler) const
{
    m_registry->setHandler(m_name, std::move(handler));
}
