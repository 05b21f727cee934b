#include "plugin_registrar.h"

#include "engine.h"

#include <QWindow>

QWindow *PluginRegistrar::window() const
{
    QWindow *window = m_view;
    while (window && window->parent())
        window = window->parent();
    return window;
}

QQmlEngine *PluginRegistrar::qmlEngine() const
{
    return m_engine.qmlEngine();
}

ChannelRegistry &PluginRegistrar::messenger() const
{
    return *m_engine.channels();
}

QString PluginRegistrar::assetsPath() const
{
    return m_engine.project().assetsPath;
}

void PluginRegistrar::addTopLevelWindowEventDelegate(TopLevelWindowEventDelegate delegate)
{
    if (delegate)
        m_engine.addTopLevelWindowEventDelegate(std::move(delegate));
}

void PluginRegistrar::setChannelHandler(const QString &channel, ChannelHandler handler)
{
    messenger().setHandler(channel, std::move(handler));
    m_engine.ownChannel(channel);
}
