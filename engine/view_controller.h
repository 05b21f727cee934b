#pragma once

#include "app_entry.h"
#include "engine_project.h"
#include "plugin_registrar.h"

#include <QLibrary>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QQuickView;

// Makes the QML engine and its view, then loads the application library and
// runs its entry point. Check `isValid()` before using the view.
class ViewController {
public:
    ViewController(const EngineProject &project, QSize size);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    bool isValid() const { return m_valid; }
    const QString &errorString() const { return m_error; }
    QQuickView *view() const { return m_view.get(); }

    // Registrars are handed out by plug-in name; the names are kept in the
    // order they were asked for.
    PluginRegistrar *registrarForPlugin(const QString &pluginName);
    QStringList registeredPluginNames() const;

    // Tears the view and its engine down before the event loop ends.
    void shutdown();

private:
    bool load(const EngineProject &project);

    std::unique_ptr<QQuickView> m_view;
    std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
    QLibrary m_library;
    bool m_valid = false;
    QString m_error;
};
