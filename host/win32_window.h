#pragma once

#include <QPointer>
#include <QWindow>

class ColorSchemeWatcher;

// The host's top-level window: hidden until asked to show, one content window
// filling its client area and taking the focus whenever it is activated, the
// title bar following the desktop's colour scheme, and the quit-when-closed
// rule. Subclasses hook creation, events and teardown.
class Win32Window : public QWindow {
public:
    // The watcher must outlive the window.
    explicit Win32Window(ColorSchemeWatcher &colorScheme);
    ~Win32Window() override;

    // Creates the native window, hidden, at `origin` with `size` in logical
    // pixels (units of 96 DPI) scaled by the DPI of the screen nearest to
    // `origin`. False when the window or its content cannot be created.
    bool Open(const QString &title, QPoint origin, QSize size);
    // Ends the native window and the content.
    void Teardown();
    // Makes `content` the child that fills the client area.
    void AttachContent(QWindow *content);
    void SetQuitWhenClosed(bool quitWhenClosed) { m_quitWhenClosed = quitWhenClosed; }
    // Shows the window normally; answers whether it was visible before.
    bool ShowNormal();
    QRect ClientArea() const;
    QWindow *content() const { return m_content; }
    // Assistive technology finds the content through this window.
    QAccessibleInterface *accessibleRoot() const override;

protected:
    // Every event of the window passes here; true when it was handled.
    virtual bool HandleMessage(QEvent *event);
    // Called once the native window exists; false fails `Open`.
    virtual bool HandleCreated() { return true; }
    // Called when the window goes away.
    virtual void HandleDestroyed() {}

    bool event(QEvent *event) final;

private:
    void applyTitleBarTheme();

    ColorSchemeWatcher &m_colorScheme;
    QPointer<QWindow> m_content;
    bool m_quitWhenClosed = false;
    bool m_closing = false;
};
