#pragma once

#include "message_channel.h"

#include <QString>
#include <QStringList>

#include <functional>

class Engine;
class QEvent;
class QQmlEngine;
class QWindow;

// Offered every event of the top-level window before the window handles it;
// answers true when it consumed the event.
using TopLevelWindowEventDelegate = std::function<bool(QEvent *event)>;

// What a native plug-in gets at registration: its name, the channels, the
// shipped assets and the window it serves.
class PluginRegistrar {
public:
    PluginRegistrar(QString pluginName, QWindow *view, Engine &engine)
        : m_name(std::move(pluginName)), m_view(view), m_engine(engine)
    {
    }
    const QString &pluginName() const { return m_name; }
    // The engine's channels.
    ChannelRegistry &messenger() const;
    // The top-level window that holds the engine's view (the view itself
    // until it is placed in one).
    QWindow *window() const;
    QWindow *view() const { return m_view; }
    QString assetsPath() const;
    // The QML engine the application runs in.
    QQmlEngine *qmlEngine() const;

    void addTopLevelWindowEventDelegate(TopLevelWindowEventDelegate delegate);
    // Installs the plug-in's handler on a channel; the engine removes it
    // again when it shuts down.
    void setChannelHandler(const QString &channel, ChannelHandler handler);

private:
    QString m_name;
    QWindow *m_view;
    Engine &m_engine;
};
