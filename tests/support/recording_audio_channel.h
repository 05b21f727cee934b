#pragma once

#include "channel_names.h"
#include "message_channel.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

// Stands in for the audio plug-in on a registry: records every call on the
// audio channel and, like the plug-in, refuses an asset that is not in the
// asset folder.
class RecordingAudioChannel {
public:
    struct Call {
        QString method;
        QVariantMap arguments;
    };

    explicit RecordingAudioChannel(std::shared_ptr<ChannelRegistry> registry, QString assetsRoot = {});
    ~RecordingAudioChannel();
    RecordingAudioChannel(const RecordingAudioChannel &) = delete;
    RecordingAudioChannel &operator=(const RecordingAudioChannel &) = delete;

    const QVector<Call> &calls() const { return *m_calls; }
    QVector<Call> plays() const;
    void clear() { m_calls->clear(); }

private:
    std::shared_ptr<ChannelRegistry> m_registry;
    std::shared_ptr<QVector<Call>> m_calls = std::make_shared<QVector<Call>>();
};
