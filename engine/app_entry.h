#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class ChannelRegistry;
class QQmlEngine;
class QQuickView;

// What the view controller hands the application library's entry point.
struct EngineContext {
    QQuickView *view = nullptr;
    QQmlEngine *engine = nullptr;
    QString assetsPath;       // absolute folder of the shipped assets
    QStringList arguments;    // command line after the program name, UTF-8 decoded
    QStringList pluginNames;  // native plug-ins registered before the entry point runs, in order
    std::shared_ptr<ChannelRegistry> channels;  // the engine's, where the plug-ins listen
};

// The entry point returns 0 when its root view was set up.
using AppEntryPoint = int (*)(EngineContext *context);
inline constexpr const char *kAppEntrySymbol = "app_main";
