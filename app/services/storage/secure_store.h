#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The encrypted key-value store of the device, reached through the secure
// storage channel. Failures arrive as ChannelError; there is no clear-text
// fallback.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key);
    virtual QCoro::Task<> write(QString key, QString value);
    virtual QCoro::Task<> remove(QString key);
};
