#include "win32_window.h"

#include "host_window_accessible.h"
#include "title_bar_theme.h"
#include "window_geometry.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QScreen>

Win32Window::Win32Window(ColorSchemeWatcher &colorScheme) : m_colorScheme(colorScheme)
{
    InstallHostWindowAccessibility();
    setFlags(Qt::Window);
    // A change of the desktop's colour scheme reaches the title bar at once.
    QObject::connect(&m_colorScheme, &ColorSchemeWatcher::changed, this, [this] { applyTitleBarTheme(); });
}

void Win32Window::applyTitleBarTheme()
{
    ApplyTitleBarTheme(this, m_colorScheme.colorScheme());
}

Win32Window::~Win32Window()
{
    // Only the base hook runs here: the subclass is already gone.
    Teardown();
}

bool Win32Window::Open(const QString &title, QPoint origin, QSize size)
{
    Teardown();
    QScreen *screen = ScreenNearest(origin);
    if (!screen)
        return false;
    const QRect physical = ScaleForDpi(origin, size, MonitorDpi(screen));
    setScreen(screen);
    setTitle(title);
    setGeometry(ToDeviceIndependent(physical, screen));
    create();
    if (!handle())
        return false;
    applyTitleBarTheme();
    return HandleCreated();
}

void Win32Window::Teardown()
{
    HandleDestroyed();
    if (handle())
        destroy();
}

void Win32Window::AttachContent(QWindow *content)
{
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(ClientArea());
    content->setVisible(true);
    content->requestActivate();
}

bool Win32Window::ShowNormal()
{
    const bool wasVisible = isVisible();
    showNormal();
    return wasVisible;
}

QAccessibleInterface *Win32Window::accessibleRoot() const
{
    return QAccessible::queryAccessibleInterface(const_cast<Win32Window *>(this));
}

QRect Win32Window::ClientArea() const
{
    return QRect(QPoint(0, 0), size());
}

bool Win32Window::HandleMessage(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close: {
        if (m_closing)
            return QWindow::event(event);
        m_closing = true;
        // Release what the window holds while the native windows still exist,
        // then let Qt close it; the loop ends after that.
        HandleDestroyed();
        const bool handled = QWindow::event(event);
        if (m_quitWhenClosed)
            QCoreApplication::exit(0);
        return handled;
    }
    case QEvent::Resize:
        if (m_content)
            m_content->setGeometry(ClientArea());
        break;
    case QEvent::FocusIn:
        if (m_content)
            m_content->requestActivate();
        break;
    default:
        break;
    }
    return QWindow::event(event);
}

bool Win32Window::event(QEvent *event)
{
    return HandleMessage(event);
}
