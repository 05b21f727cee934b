#pragma once

#include "app_entry.h"
#include "engine_project.h"
#include "plugin_registrar.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QEvent;
class QQmlEngine;
class QWindow;

// One running engine: the QML engine, the application library and its entry
// point, the channel registry, and the registrars of the native plug-ins.
class Engine {
public:
    // The project's paths must already be absolute.
    explicit Engine(EngineProject project);
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Loads the application library and finds its entry point.
    bool load();
    bool isLoaded() const { return m_entry != nullptr; }
    const QString &errorString() const { return m_error; }

    const EngineProject &project() const { return m_project; }
    QQmlEngine *qmlEngine() const { return m_qmlEngine.get(); }
    // The channels between the application and the plug-ins; the application
    // gets them in its context.
    const std::shared_ptr<ChannelRegistry> &channels() const { return m_registry; }

    // The registrar of one plug-in; names are recorded in the order asked.
    PluginRegistrar *registrarForPlugin(const QString &pluginName);
    QStringList registeredPluginNames() const;

    void addTopLevelWindowEventDelegate(TopLevelWindowEventDelegate delegate);
    // A channel whose handler a plug-in of this engine installed.
    void ownChannel(const QString &channel);
    // Offers a top-level window event to the plug-ins; true when one took it.
    bool handleTopLevelWindowEvent(QEvent *event);

    // Runs the application's entry point with the context's view. False
    // when it refused.
    bool runApplication(EngineContext &context);

    // The view the registrars hand to plug-ins.
    void setView(QWindow *view) { m_view = view; }

private:
    EngineProject m_project;
    // Declared before the QML engine: what the application built on it may
    // still hold the channels while the QML engine goes.
    std::shared_ptr<ChannelRegistry> m_registry;
    std::unique_ptr<QQmlEngine> m_qmlEngine;
    QLibrary m_library;
    AppEntryPoint m_entry = nullptr;
    QWindow *m_view = nullptr;
    std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
    std::vector<TopLevelWindowEventDelegate> m_delegates;
    QStringList m_channels;
    QString m_error;
};
