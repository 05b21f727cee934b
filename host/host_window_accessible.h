#pragma once

#include <QAccessibleObject>

class Win32Window;

// What assistive technology sees of the host window: a frame named by the
// window title whose one child is the content's own interface. Qt knows no
// interface for a plain QWindow, and the content is a child window, not a
// top-level one, so without this the application shows no windows at all.
class HostWindowAccessible : public QAccessibleObject {
public:
    explicit HostWindowAccessible(Win32Window *window);

    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    Win32Window *hostWindow() const;
    QAccessibleInterface *contentInterface() const;
};

// Makes Qt use HostWindowAccessible for every Win32Window; once per process.
void InstallHostWindowAccessibility();
