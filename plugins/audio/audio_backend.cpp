// The players themselves, over QtMultimedia: a library of their own that the
// audio plug-in loads at the first sound, so a start that plays nothing never
// maps QtMultimedia and the sound libraries below it.
//
// The cues are short WAV files, decoded once and played from memory straight
// to an audio sink. No media pipeline is involved: Qt 6.4's GStreamer player
// can deadlock the main thread when it is stopped or re-rated while its
// decoder is still adding pads, and a quiz plays a cue on every answer.
#include "audio_backend.h"
#include "audio_plugin.h"

#include "plugin_support.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMediaDevices>
#include <QWaveDecoder>

#include <memory>

using namespace PluginSupport;

namespace {

struct Clip {
    QAudioFormat format;
    QByteArray pcm;
};

// One sound on its way out; its sink closes once it has played it all.
class Voice final : public QObject {
public:
    Voice(const QAudioDevice &device, std::shared_ptr<const Clip> clip, qsizetype from, double rate, double volume)
        : m_clip(std::move(clip)), m_rate(rate)
    {
        QAudioFormat format = m_clip->format;
        // A playback rate is the samples sent faster: higher and shorter, as
        // a rate change on a media player sounds without pitch correction.
        format.setSampleRate(qMax(1, qRound(m_clip->format.sampleRate() * rate)));
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setVolume(volume);
        m_data.setData(m_clip->pcm);
        m_data.open(QIODevice::ReadOnly);
        m_data.seek(from);
        connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::IdleState || (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError))
                finish();
        });
        m_sink->start(&m_data);
    }

    // Where the sound stands in its data: what the sink has played, not what
    // it has buffered.
    qsizetype playedBytes() const
    {
        const qint64 frames = m_clip->format.framesForDuration(qRound64(m_sink->processedUSecs() * m_rate));
        const qsizetype bytes = m_clip->format.bytesForFrames(frames);
        return qMin(bytes, m_clip->pcm.size());
    }

    bool finished() const { return m_finished; }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_sink->stop();
    }

private:
    std::shared_ptr<const Clip> m_clip;
    double m_rate;
    QBuffer m_data;
    // After the data it reads, so it closes before the data goes.
    std::unique_ptr<QAudioSink> m_sink;
    bool m_finished = false;
};

struct Player {
    std::shared_ptr<const Clip> clip;
    double volume = 1.0;
    std::unique_ptr<Voice> voice;

    void stop()
    {
        if (voice)
            voice->finish();
        voice.reset();
    }

    void start(qsizetype from, double rate)
    {
        stop();
        // Without a device there is nothing to hear, and a sink would only warn.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull())
            voice = std::make_unique<Voice>(device, clip, from, rate, volume);
    }
};

class AudioPlayers final : public AudioBackend {
public:
    explicit AudioPlayers(QString assetsRoot) : m_assetsRoot(std::move(assetsRoot)) {}

    QVariant handle(const QString &method, const QVariantMap &args) override
    {
        if (method == QLatin1String("setAudioContext"))
            return {};
        if (method == QLatin1String("create")) {
            ensurePlayer(playerId(args));
            return {};
        }
        if (method == QLatin1String("play")) {
            Player &p = ensurePlayer(playerId(args));
            const QString key = requireString(args, QStringLiteral("asset"));
            const double volume = qBound(0.0, optionalNumber(args, QStringLiteral("volume"), 1.0), 1.0);
            const double rate = playbackRate(args);
            p.clip = clip(key);
            p.volume = volume;
            p.start(0, rate);
            return {};
        }
        if (method == QLatin1String("stop")) {
            player(args).stop();
            return {};
        }
        if (method == QLatin1String("setRate")) {
            Player &p = player(args);
            const double rate = playbackRate(args);
            // A sink plays at one rate: the rest of the sound goes on at the new one.
            if (p.voice && !p.voice->finished())
                p.start(p.voice->playedBytes(), rate);
            return {};
        }
        if (method == QLatin1String("dispose")) {
            m_players.remove(playerId(args));
            return {};
        }
        unknownMethod(method);
    }

private:
    // Callers name players by text or by number.
    static QString playerId(const QVariantMap &args)
    {
        const QVariant value = args.value(QStringLiteral("player"));
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            return QString::number(value.toLongLong());
        return requireString(args, QStringLiteral("player"));
    }

    static double playbackRate(const QVariantMap &args)
    {
        const double rate = optionalNumber(args, QStringLiteral("rate"), 1.0);
        if (!(rate > 0.0))
            invalidArguments(QStringLiteral("Argument rate must be above 0"));
        return rate;
    }

    Player &player(const QVariantMap &args)
    {
        const QString id = playerId(args);
        const auto it = m_players.find(id);
        if (it == m_players.end())
            invalidArguments(QStringLiteral("No player %1").arg(id));
        return *it.value();
    }

    Player &ensurePlayer(const QString &id)
    {
        std::shared_ptr<Player> &slot = m_players[id];
        if (!slot)
            slot = std::make_shared<Player>();
        return *slot;
    }

    std::shared_ptr<const Clip> clip(const QString &key)
    {
        const QString file = ResolveAudioAsset(m_assetsRoot, key);
        if (file.isEmpty())
            invalidArguments(QStringLiteral("Asset %1 is not a shipped asset").arg(key));
        if (const auto cached = m_clips.constFind(file); cached != m_clips.cend())
            return cached.value();
        if (!QFileInfo(file).isFile())
            throw ChannelError(QStringLiteral("not-found"), QStringLiteral("No asset %1").arg(key));
        QFile source(file);
        QWaveDecoder decoder(&source);
        if (!source.open(QIODevice::ReadOnly) || !decoder.open(QIODevice::ReadOnly)
            || !decoder.audioFormat().isValid())
            throw ChannelError(QStringLiteral("unavailable"), QStringLiteral("Asset %1 is not a playable sound").arg(key));
        auto decoded = std::make_shared<Clip>();
        decoded->format = decoder.audioFormat();
        decoded->pcm = decoder.readAll();
        m_clips.insert(file, decoded);
        return decoded;
    }

    QString m_assetsRoot;
    QHash<QString, std::shared_ptr<Player>> m_players;
    QHash<QString, std::shared_ptr<const Clip>> m_clips;
};

} // namespace

extern "C" Q_DECL_EXPORT AudioBackend *tamsel_audio_backend_create(const QString *assetsRoot)
{
    return new AudioPlayers(assetsRoot ? *assetsRoot : QString());
}
