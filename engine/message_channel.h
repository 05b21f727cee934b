#pragma once

#include "tamsel_error.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// A failure reported by (or on the way to) a channel handler; its text is
// "code: message".
class ChannelError : public AppError {
public:
    ChannelError(QString code, QString message, QVariant details = {});
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariant &details() const { return m_details; }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
};

using ChannelHandler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

// Named asynchronous channels between the application and the native
// plug-ins. The engine owns one and hands it to the plug-ins (through their
// registrars) and to the application (through its context); a test makes its
// own and installs its fakes there.
class ChannelRegistry {
public:
    ChannelRegistry() = default;
    ChannelRegistry(const ChannelRegistry &) = delete;
    ChannelRegistry &operator=(const ChannelRegistry &) = delete;

    void setHandler(const QString &channel, ChannelHandler handler);
    void removeHandler(const QString &channel);
    bool hasHandler(const QString &channel) const;

    // Throws ChannelError("channel-unavailable") when nobody listens.
    QCoro::Task<QVariant> invoke(QString channel, QString method, QVariant arguments = {});

private:
    QHash<QString, ChannelHandler> m_handlers;
};

// Convenience: one channel of a registry, by name. Keeps the registry alive
// while a call is under way.
class MessageChannel {
public:
    MessageChannel(std::shared_ptr<ChannelRegistry> registry, QString name)
        : m_registry(std::move(registry)), m_name(std::move(name))
    {
    }
    const QString &name() const { return m_name; }
    QCoro::Task<QVariant> invoke(QString method, QVariant arguments = {}) const;
    void setHandler(ChannelHandler handler) const;

private:
    std::shared_ptr<ChannelRegistry> m_registry;
    QString m_name;
};
