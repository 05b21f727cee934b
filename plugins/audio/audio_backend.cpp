// The players themselves, over QtMultimedia: a library of their own that the
// audio plug-in loads at the first sound, so a start that plays nothing never
// maps QtMultimedia and the sound libraries below it.
#include "audio_backend.h"
#include "audio_plugin.h"

#include "plugin_support.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QHash>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

using namespace PluginSupport;

namespace {

struct Player {
    std::unique_ptr<QAudioOutput> output = std::make_unique<QAudioOutput>();
    std::unique_ptr<QMediaPlayer> player = std::make_unique<QMediaPlayer>();
    Player() { player->setAudioOutput(output.get()); }
    ~Player() { player->stop(); }
};

class AudioPlayers final : public AudioBackend {
public:
    explicit AudioPlayers(QString assetsRoot) : m_assetsRoot(std::move(assetsRoot)) {}

    QVariant handle(const QString &method, const QVariantMap &args) override
    {
        if (method == QLatin1String("setAudioContext"))
            return {};
        if (method == QLatin1String("create")) {
            const QString id = playerId(args);
            if (!m_players.contains(id))
                m_players.emplace(id, std::make_shared<Player>());
            return {};
        }
        if (method == QLatin1String("play")) {
            const QString id = playerId(args);
            if (!m_players.contains(id))
                m_players.emplace(id, std::make_shared<Player>());
            Player &p = player(args);
            const QString key = requireString(args, QStringLiteral("asset"));
            const double volume = qBound(0.0, optionalNumber(args, QStringLiteral("volume"), 1.0), 1.0);
            const double rate = optionalNumber(args, QStringLiteral("rate"), 1.0);
            if (!(rate > 0.0))
                invalidArguments(QStringLiteral("Argument rate must be above 0"));
            const QString file = ResolveAudioAsset(m_assetsRoot, key);
            if (file.isEmpty())
                invalidArguments(QStringLiteral("Asset %1 is not a shipped asset").arg(key));
            if (!QFileInfo(file).isFile())
                throw ChannelError(QStringLiteral("not-found"), QStringLiteral("No asset %1").arg(key));
            p.player->stop();
            p.player->setSource(QUrl::fromLocalFile(file));
            p.output->setVolume(static_cast<float>(volume));
            p.player->play();
            p.player->setPlaybackRate(rate);
            return {};
        }
        if (method == QLatin1String("stop")) {
            player(args).player->stop();
            return {};
        }
        if (method == QLatin1String("setRate")) {
            Player &p = player(args);
            const double rate = optionalNumber(args, QStringLiteral("rate"), 1.0);
            if (!(rate > 0.0))
                invalidArguments(QStringLiteral("Argument rate must be above 0"));
            p.player->setPlaybackRate(rate);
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

    Player &player(const QVariantMap &args)
    {
        const QString id = playerId(args);
        const auto it = m_players.find(id);
        if (it == m_players.end())
            invalidArguments(QStringLiteral("No player %1").arg(id));
        return *it.value();
    }

    QString m_assetsRoot;
    QHash<QString, std::shared_ptr<Player>> m_players;
};

} // namespace

extern "C" Q_DECL_EXPORT AudioBackend *tamsel_audio_backend_create(const QString *assetsRoot)
{
    return new AudioPlayers(assetsRoot ? *assetsRoot : QString());
}
