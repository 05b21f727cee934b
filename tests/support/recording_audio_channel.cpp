/*
 * Installs a handler on the registry's audio channel that logs calls into a shared list and
 * answers with an empty value or a ChannelError. The constructor installs it and the destructor
 * removes it.
 */
#include "support/recording_audio_channel.h"

#include <QDir>
#include <QFileInfo>

RecordingAudioChannel::RecordingAudioChannel(std::shared_ptr<ChannelRegistry> registry, QString assetsRoot)
    : m_registry(std::move(registry))
{
    // The handler captures this copy of the shared pointer instead of `this`, so the list outlives
    // either holder.
    auto calls = m_calls;
    m_registry->setHandler(
        QString::fromLatin1(Channels::audio),
        [calls, assetsRoot](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap map = arguments.toMap();
            // Logged before the asset check, so a refused play still appears in plays().
            calls->push_back({method, map});
            if (method == QLatin1String("play") && !assetsRoot.isEmpty()
                && !QFileInfo(QDir(assetsRoot).filePath(map.value(QStringLiteral("asset")).toString())).isFile())
                throw ChannelError(QStringLiteral("asset-missing"), map.value(QStringLiteral("asset")).toString());
            co_return QVariant();
        });
}

RecordingAudioChannel::~RecordingAudioChannel()
{
    m_registry->removeHandler(QString::fromLatin1(Channels::audio));
}

QVector<RecordingAudioChannel::Call> RecordingAudioChannel::plays() const
{
    QVector<Call> result;
    for (const Call &call : *m_calls) {
        if (call.method == QLatin1String("play"))
            result.push_back(call);
    }
    return result;
}
