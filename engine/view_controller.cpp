#include "view_controller.h"

#include "engine_log.h"
#include "event_loop_settle.h"

#include <QCoreApplication>
#include <QQuickView>

ViewController::ViewController(const EngineProject &project, QSize size)
{
    m_engine = std::make_unique<Engine>(project.resolvedAgainst(QCoreApplication::applicationDirPath()));
    m_view = std::make_unique<QQuickView>(m_engine->qmlEngine(), nullptr);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(size);
    m_engine->setView(m_view.get());
    m_valid = m_engine->load();
    if (!m_valid) {
        m_error = m_engine->errorString();
        qCWarning(lcEngine).noquote() << "engine:" << m_error;
    }
}

ViewController::~ViewController()
{
    shutdown();
}

bool ViewController::start()
{
    if (!m_valid || m_started)
        return m_valid && m_started;
    EngineContext context;
    context.view = m_view.get();
    bool ok = m_engine->runApplication(context);
    if (ok && (m_view->status() == QQuickView::Error || !m_view->rootObject())) {
        ok = false;
        m_error = QStringLiteral("the application's view could not be created");
    } else if (!ok) {
        m_error = m_engine->errorString();
    }
    if (!ok) {
        qCWarning(lcEngine).noquote() << "engine:" << m_error;
        return false;
    }
    m_started = true;
    return true;
}

void ViewController::setNextFrameCallback(std::function<void()> callback)
{
    if (!m_view || !callback)
        return;
    // frameSwapped may be queued more than once before the disconnect lands.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto fired = std::make_shared<bool>(false);
    *connection = QObject::connect(m_view.get(), &QQuickWindow::frameSwapped, m_view.get(),
                                   [connection, fired, callback = std::move(callback)] {
                                       QObject::disconnect(*connection);
                                       if (*fired)
                                           return;
                                       *fired = true;
                                       callback();
                                   }, Qt::QueuedConnection);
}

void ViewController::forceRedraw()
{
    if (m_view)
        m_view->update();
}

PluginRegistrar *ViewController::registrarForPlugin(const QString &pluginName)
{
    return m_engine->registrarForPlugin(pluginName);
}

QStringList ViewController::registeredPluginNames() const
{
    return m_engine->registeredPluginNames();
}

void ViewController::shutdown()
{
    // The view goes before the QML engine it was built on.
    m_view.reset();
    m_engine.reset();
    // What the app's services left under way ends now, while the application
    // object still exists.
    settleEventLoop();
}
