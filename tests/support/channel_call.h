#pragma once

#include "message_channel.h"
#include "support/task_wait.h"

#include <QString>
#include <QVariant>

#include <optional>

// The outcome of one channel call on `registry`, awaited on the event loop:
// its value, or the code of the ChannelError it failed with ("timeout" when
// it did not end within `timeoutMs`).
struct ChannelOutcome {
    QVariant value;
    std::optional<QString> errorCode;
    bool ok() const { return !errorCode; }
};

inline ChannelOutcome callChannel(ChannelRegistry &registry, const QString &channel, const QString &method,
                                  const QVariant &arguments = {}, int timeoutMs = 30000)
{
    ChannelOutcome outcome;
    try {
        outcome.value = waitForTask(registry.invoke(channel, method, arguments), timeoutMs);
    } catch (const ChannelError &error) {
        outcome.errorCode = error.code();
    } catch (const TaskWaitTimeout &) {
        outcome.errorCode = QStringLiteral("timeout");
    } catch (...) {
        outcome.errorCode = QStringLiteral("unexpected-exception");
    }
    return outcome;
}
