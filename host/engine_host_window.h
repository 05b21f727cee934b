#pragma once

#include "engine_project.h"
#include "view_controller.h"
#include "win32_window.h"

#include <functional>
#include <memory>

class QQmlEngine;

// The main window: it owns the engine's view controller, whose view is its
// content, and offers every window event to the engine first.
class EngineHostWindow : public Win32Window {
public:
    EngineHostWindow(const EngineProject &project, ColorSchemeWatcher &colorScheme);
    ~EngineHostWindow() override;

    ViewController *viewController() const { return m_viewController.get(); }
    // Runs once the first frame is out; set before Open().
    void SetAfterFirstFrame(std::function<void()> work) { m_afterFirstFrame = std::move(work); }
    // Called once the application has started, before its first frame (set
    // before `Open`): where a test program adjusts the app it runs.
    void SetAppStarted(std::function<void(QQmlEngine &)> started) { m_appStarted = std::move(started); }

protected:
    bool HandleMessage(QEvent *event) override;
    bool HandleCreated() override;
    void HandleDestroyed() override;

private:
    EngineProject m_project;
    std::unique_ptr<ViewController> m_viewController;
    std::function<void()> m_afterFirstFrame;
    std::function<void(QQmlEngine &)> m_appStarted;
};
