#include "engine.h"

#include "engine_log.h"

#include <QCoreApplication>
#include <QQmlEngine>

Engine::Engine(EngineProject project)
    : m_project(std::move(project)), m_registry(std::make_shared<ChannelRegistry>()),
      m_qmlEngine(std::make_unique<QQmlEngine>())
{
}

Engine::~Engine()
{
    // The plug-ins end with the engine: later calls find no handler.
    for (const QString &channel : std::as_const(m_channels))
        m_registry->removeHandler(channel);
}

void Engine::ownChannel(const QString &channel)
{
    if (!m_channels.contains(channel))
        m_channels << channel;
}

bool Engine::load()
{
    // The library stays loaded for the life of the process: QML types and
    // resources it registered must not vanish under the engine.
    m_library.setFileName(m_project.aotLibraryPath);
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!m_library.load()) {
        m_error = QStringLiteral("cannot load %1: %2").arg(m_project.aotLibraryPath, m_library.errorString());
        return false;
    }
    const QByteArray symbol = m_project.entrypointName.isEmpty() ? QByteArray(kAppEntrySymbol) : m_project.entrypointName;
    m_entry = reinterpret_cast<AppEntryPoint>(m_library.resolve(symbol.constData()));
    if (!m_entry) {
        m_error = QStringLiteral("%1 has no entry point %2").arg(m_project.aotLibraryPath, QString::fromLatin1(symbol));
        return false;
    }
    return true;
}

PluginRegistrar *Engine::registrarForPlugin(const QString &pluginName)
{
    qCDebug(lcEngine).noquote() << "registrar for plug-in" << pluginName;
    m_registrars.push_back(std::make_unique<PluginRegistrar>(pluginName, m_view, *this));
    return m_registrars.back().get();
}

QStringList Engine::registeredPluginNames() const
{
    QStringList names;
    for (const auto &registrar : m_registrars)
        names << registrar->pluginName();
    return names;
}

void Engine::addTopLevelWindowEventDelegate(TopLevelWindowEventDelegate delegate)
{
    m_delegates.push_back(std::move(delegate));
}

bool Engine::handleTopLevelWindowEvent(QEvent *event)
{
    for (const auto &delegate : m_delegates) {
        if (delegate(event))
            return true;
    }
    return false;
}

bool Engine::runApplication(EngineContext &context)
{
    if (!m_entry) {
        m_error = QStringLiteral("no application is loaded");
        return false;
    }
    context.engine = m_qmlEngine.get();
    context.assetsPath = m_project.assetsPath;
    context.channels = m_registry;
    context.arguments = m_project.argumentList();
    context.pluginNames = registeredPluginNames();
    const int rc = m_entry(&context);
    if (rc != 0) {
        m_error = QStringLiteral("the application did not start its view (code %1)").arg(rc);
        return false;
    }
    return true;
}
