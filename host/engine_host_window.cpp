#include "engine_host_window.h"

#include "register_host_plugins.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QQuickView>

Q_LOGGING_CATEGORY(lcHost, "tamsel.host", QtWarningMsg)

EngineHostWindow::EngineHostWindow(const EngineProject &project, ColorSchemeWatcher &colorScheme)
    : Win32Window(colorScheme), m_project(project)
{
}

EngineHostWindow::~EngineHostWindow()
{
    m_viewController.reset();
}

bool EngineHostWindow::HandleCreated()
{
    if (!Win32Window::HandleCreated())
        return false;
    const QRect frame = ClientArea();
    m_viewController = std::make_unique<ViewController>(m_project, frame.size());
    if (!m_viewController->isValid() || !m_viewController->engine() || !m_viewController->view())
        return false;
    RegisterHostPlugins(m_viewController->engine());
    AttachContent(m_viewController->view());
    // The application runs once its plug-ins are there, so its first channel
    // calls find their handlers.
    if (!m_viewController->start())
        return false;
    if (m_appStarted)
        m_appStarted(*m_viewController->engine()->qmlEngine());
    m_viewController->setNextFrameCallback([after = m_afterFirstFrame] {
        qCDebug(lcHost) << "first frame rendered";
        if (after)
            after();
    });
    // Qt Quick renders only into a window that is on screen, so the window is
    // shown as soon as the view's scene is complete; its first expose renders
    // the first frame.
    ShowNormal();
    m_viewController->forceRedraw();
    return true;
}

bool EngineHostWindow::HandleMessage(QEvent *event)
{
    if (m_viewController && m_viewController->engine() && m_viewController->engine()->handleTopLevelWindowEvent(event))
        return true;
    if (event->type() == QEvent::ApplicationFontChange && m_viewController)
        m_viewController->forceRedraw();
    return Win32Window::HandleMessage(event);
}

void EngineHostWindow::HandleDestroyed()
{
    if (m_viewController) {
        auto controller = std::move(m_viewController);
        controller->shutdown();
    }
    Win32Window::HandleDestroyed();
}
