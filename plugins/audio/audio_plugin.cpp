#include "audio_plugin.h"

#include "audio_backend.h"
#include "channel_names.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>
#include <memory>

using namespace PluginSupport;

namespace {

// The folder this plug-in was loaded from; the players' library sits beside it.
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&RegisterAudioPlugin), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

class AudioPlugin {
public:
    explicit AudioPlugin(QString assetsRoot) : m_assetsRoot(std::move(assetsRoot)) {}

    QVariant handle(const QString &method, const QVariantMap &args)
    {
        // Nothing to set up: not worth loading the players for.
        if (method == QLatin1String("setAudioContext"))
            return {};
        return backend().handle(method, args);
    }

private:
    AudioBackend &backend()
    {
        if (m_backend)
            return *m_backend;
        // Kept loaded: the players' objects and code live in it.
        m_library.setFileName(ownFolder() + QLatin1Char('/') + QString::fromLatin1(kAudioBackendLibrary));
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        const auto create = reinterpret_cast<CreateAudioBackend>(m_library.resolve(kAudioBackendEntry));
        if (!create)
            throw ChannelError(QStringLiteral("unavailable"),
                               QStringLiteral("Sound is not available: %1").arg(m_library.errorString()));
        m_backend.reset(create(&m_assetsRoot));
        return *m_backend;
    }

    QString m_assetsRoot;
    QLibrary m_library;
    std::unique_ptr<AudioBackend> m_backend;
};

} // namespace

void RegisterAudioPlugin(PluginRegistrar *registrar)
{
    auto plugin = std::make_shared<AudioPlugin>(registrar->assetsPath());
    registrar->setChannelHandler(QString::fromLatin1(Channels::audio),
                                 [plugin](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                     co_return plugin->handle(method, argumentMap(arguments));
                                 });
}
