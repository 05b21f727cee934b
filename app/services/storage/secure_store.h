#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ChannelRegistry;

// The encrypted key-value store of the device, reached through the secure
// storage channel of the given registry. Failures arrive as ChannelError;
// there is no clear-text fallback.
class SecureStore {
public:
    explicit SecureStore(std::shared_ptr<ChannelRegistry> channels);
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key);
    virtual QCoro::Task<> write(QString key, QString value);
    virtual QCoro::Task<> remove(QString key);

protected:
    // For stand-ins that answer every call themselves.
    SecureStore() = default;

private:
    std::shared_ptr<ChannelRegistry> m_channels;
};
