#pragma once

#include "message_channel.h"

#include <QString>
#include <QStringList>

class QWindow;

// What a native plug-in gets at registration: its name, the channels, and
// the window it serves.
class PluginRegistrar {
public:
    PluginRegistrar(QString pluginName, QWindow *window) : m_name(std::move(pluginName)), m_window(window) {}
    const QString &pluginName() const { return m_name; }
    ChannelRegistry &messenger() const { return ChannelRegistry::instance(); }
    QWindow *window() const { return m_window; }

private:
    QString m_name;
    QWindow *m_window;
};
