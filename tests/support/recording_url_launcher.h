#pragma once

#include "channel_names.h"
#include "message_channel.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The host's URL launcher as a test sees it: every address the app asked
// the system's browser to open, in order, answered with `opens`.
struct RecordingUrlLauncher {
    QStringList launched;
    bool opens = true;

    explicit RecordingUrlLauncher(ChannelRegistry &channels)
    {
        channels.setHandler(QString::fromLatin1(Channels::urlLauncher),
                            [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                if (method == QLatin1String("launch"))
                                    launched << arguments.toMap().value(QStringLiteral("url")).toString();
                                co_return opens;
                            });
    }
};
