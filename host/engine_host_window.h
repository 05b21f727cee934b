#pragma once

#include "engine_project.h"
#include "view_controller.h"
#include "win32_window.h"

#include <memory>

// The main window: it owns the engine's view controller, whose view is its
// content, and offers every window event to the engine first.
class EngineHostWindow : public Win32Window {
public:
    EngineHostWindow(const EngineProject &project, ColorSchemeWatcher &colorScheme);
    ~EngineHostWindow() override;

    ViewController *viewController() const { return m_viewController.get(); }

protected:
    bool HandleMessage(QEvent *event) override;
    bool HandleCreated() override;
    void HandleDestroyed() override;

private:
    EngineProject m_project;
    std::unique_ptr<ViewController> m_viewController;
};
