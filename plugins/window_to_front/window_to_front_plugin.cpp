#include "window_to_front_plugin.h"

#include "channel_names.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QPointer>
#include <QWindow>

using namespace PluginSupport;

void RegisterWindowToFrontPlugin(PluginRegistrar *registrar)
{
    QPointer<QWindow> view = registrar->view();
    registrar->setChannelHandler(
        QString::fromLatin1(Channels::windowToFront),
        [view](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            argumentMap(arguments);
            if (method != QLatin1String("bringToFront"))
                unknownMethod(method);
            QWindow *window = view;
            while (window && window->parent())
                window = window->parent();
            if (!window)
                throw ChannelError(QStringLiteral("no-window"), QStringLiteral("The window is gone"));
            if (window->windowStates() & Qt::WindowMinimized)
                window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->requestActivate();
            co_return QVariant();
        });
}
