#include "view_controller.h"

#include <QDebug>
#include <QQuickView>

ViewController::ViewController(const EngineProject &project, QSize size)
{
    m_view = std::make_unique<QQuickView>();
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(size);
    m_valid = load(project);
    if (!m_valid)
        qWarning().noquote() << "engine:" << m_error;
}

ViewController::~ViewController()
{
    shutdown();
}

bool ViewController::load(const EngineProject &project)
{
    // The library stays loaded for the life of the process: QML types and
    // resources it registered must not vanish under the engine.
    m_library.setFileName(project.aotLibraryPath);
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!m_library.load()) {
        m_error = QStringLiteral("cannot load %1: %2").arg(project.aotLibraryPath, m_library.errorString());
        return false;
    }
    auto entry = reinterpret_cast<AppEntryPoint>(m_library.resolve(kAppEntrySymbol));
    if (!entry) {
        m_error = QStringLiteral("%1 has no entry point %2").arg(project.aotLibraryPath, QString::fromLatin1(kAppEntrySymbol));
        return false;
    }
    EngineContext context;
    context.view = m_view.get();
    context.engine = m_view->engine();
    context.assetsPath = project.assetsPath;
    context.arguments = project.entrypointArguments;
    const int rc = entry(&context);
    if (rc != 0 || m_view->status() == QQuickView::Error) {
        m_error = QStringLiteral("the application did not start its view (code %1)").arg(rc);
        return false;
    }
    return true;
}

PluginRegistrar *ViewController::registrarForPlugin(const QString &pluginName)
{
    m_registrars.push_back(std::make_unique<PluginRegistrar>(pluginName, m_view.get()));
    return m_registrars.back().get();
}

QStringList ViewController::registeredPluginNames() const
{
    QStringList names;
    for (const auto &registrar : m_registrars)
        names << registrar->pluginName();
    return names;
}

void ViewController::shutdown()
{
    m_view.reset();
}
