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

QString PluginRegistrar::assetsPath() const
{
    return m_engine ? m_engine->project().assetsPath : QString();
}

void PluginRegistrar::addTopLevelWindowEventDelegate(TopLevelWindowEventDelegate delegate)
{
    if (m_engine && delegate)
        m_engine->addTopLevelWindowEventDelegate(std::move(delegate));
}

void PluginRegistrar::setChannelHandler(const QString &channel, ChannelHandler handler)
{
    messenger().setHandler(channel, std::move(handler));
    if (m_engine)
        m_engine->ownChannel(channel);
}
