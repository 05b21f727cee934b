#include "host_window_accessible.h"

#include "win32_window.h"

#include <QGuiApplication>

namespace {

QAccessibleInterface *hostWindowFactory(const QString &, QObject *object)
{
    // Win32Window has no meta-object of its own: Qt asks for "QWindow".
    if (auto *window = dynamic_cast<Win32Window *>(object))
        return new HostWindowAccessible(window);
    return nullptr;
}

} // namespace

HostWindowAccessible::HostWindowAccessible(Win32Window *window) : QAccessibleObject(window) {}

Win32Window *HostWindowAccessible::hostWindow() const
{
    return static_cast<Win32Window *>(object());
}

QAccessibleInterface *HostWindowAccessible::contentInterface() const
{
    QWindow *content = hostWindow()->content();
    return content ? QAccessible::queryAccessibleInterface(content) : nullptr;
}

QWindow *HostWindowAccessible::window() const
{
    return hostWindow();
}

QAccessibleInterface *HostWindowAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(qApp);
}

int HostWindowAccessible::childCount() const
{
    return contentInterface() ? 1 : 0;
}

QAccessibleInterface *HostWindowAccessible::child(int index) const
{
    return index == 0 ? contentInterface() : nullptr;
}

int HostWindowAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return child && child == contentInterface() ? 0 : -1;
}

QAccessibleInterface *HostWindowAccessible::childAt(int x, int y) const
{
    QAccessibleInterface *content = contentInterface();
    return content && content->rect().contains(x, y) ? content : nullptr;
}

QAccessibleInterface *HostWindowAccessible::focusChild() const
{
    QAccessibleInterface *content = contentInterface();
    if (!content)
        return nullptr;
    QAccessibleInterface *focused = content->focusChild();
    return focused ? focused : content;
}

QString HostWindowAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? hostWindow()->title() : QString();
}

QRect HostWindowAccessible::rect() const
{
    return hostWindow()->geometry();
}

QAccessible::Role HostWindowAccessible::role() const
{
    return QAccessible::Window;
}

QAccessible::State HostWindowAccessible::state() const
{
    QAccessible::State state;
    const Win32Window *window = hostWindow();
    state.invisible = !window->isVisible();
    state.active = window->isActive();
    state.focusable = true;
    state.movable = true;
    state.sizeable = true;
    return state;
}

void InstallHostWindowAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(hostWindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
