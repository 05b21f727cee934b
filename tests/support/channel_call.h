#pragma once

#include "message_channel.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTimer>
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

// QCoro::waitFor of QCoro 0.8 never returns when the task throws, so the
// call is awaited here with its failure caught.
inline ChannelOutcome callChannel(ChannelRegistry &registry, const QString &channel, const QString &method,
                                  const QVariant &arguments = {}, int timeoutMs = 30000)
{
    ChannelOutcome outcome;
    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            outcome.value = co_await registry.invoke(channel, method, arguments);
        } catch (const ChannelError &error) {
            outcome.errorCode = error.code();
        } catch (...) {
            outcome.errorCode = QStringLiteral("unexpected-exception");
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> task = runner();
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, [&] {
            outcome.errorCode = QStringLiteral("timeout");
            loop.quit();
        });
        loop.exec();
    }
    return outcome;
}
