#pragma once

#include "composition/app_services.h"

#include <QtGlobal>

#include <functional>

class QQmlEngine;
struct EngineContext;

// Prepares a QML engine for the app's module (also used by tests, which must
// reference app.so for its resources and types to be loaded).
extern "C" Q_DECL_EXPORT void app_qml_init(QQmlEngine *engine);

// The entry point the engine calls once.
extern "C" Q_DECL_EXPORT int app_main(EngineContext *context);

// The entry point with the services' root options adjusted before they are
// made: how tests point the real app at their own loopback servers.
int app_main_with(EngineContext *context, const std::function<void(AppServices::RootOptions &)> &adjust);
