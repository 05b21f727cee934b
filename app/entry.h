#pragma once

#include <QtGlobal>

class QQmlEngine;
struct EngineContext;

// Prepares a QML engine for the app's module (also used by tests, which must
// reference app.so for its resources and types to be loaded).
extern "C" Q_DECL_EXPORT void app_qml_init(QQmlEngine *engine);

// The entry point the engine calls once.
extern "C" Q_DECL_EXPORT int app_main(EngineContext *context);
