#pragma once

#include "app_entry.h"
#include "engine.h"
#include "engine_project.h"
#include "plugin_registrar.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QQuickView;

// Makes the engine and its view and loads the application library; `start()`
// then runs the application's entry point, once the plug-ins are registered.
// Check `isValid()` before using the engine or the view.
class ViewController {
public:
    // Relative paths of the project are resolved against the running
    // program's folder, never the working directory.
    ViewController(const EngineProject &project, QSize size);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    bool isValid() const { return m_valid; }
    const QString &errorString() const { return m_error; }
    Engine *engine() const { return m_engine.get(); }
    QQuickView *view() const { return m_view.get(); }

    // Runs the entry point; false (with errorString) when the application
    // could not set up its view.
    bool start();

    // Runs `callback` once, after the next frame of the view was rendered.
    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();

    // Kept for callers that hand registrars out through the controller.
    PluginRegistrar *registrarForPlugin(const QString &pluginName);
    QStringList registeredPluginNames() const;

    // Tears the view and its engine down before the event loop ends.
    void shutdown();

private:
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<QQuickView> m_view;
    bool m_valid = false;
    bool m_started = false;
    QString m_error;
};
