#include "utils/engine_services.h"

#include <QQmlEngine>
#include <QVariant>

namespace {
// The dynamic property of a QML engine that holds its services.
constexpr const char *kLocatorProperty = "_tamselServiceLocator";
} // namespace

void EngineServices::attach(QQmlEngine *engine, ServiceLocator *locator)
{
    engine->setProperty(kLocatorProperty, QVariant::fromValue(static_cast<void *>(locator)));
}

void EngineServices::detach(QQmlEngine *engine)
{
    engine->setProperty(kLocatorProperty, QVariant());
}

ServiceLocator &EngineServices::of(const QObject *object)
{
    const QQmlEngine *engine = object ? qmlEngine(object) : nullptr;
    auto *locator = engine ? static_cast<ServiceLocator *>(engine->property(kLocatorProperty).value<void *>()) : nullptr;
    if (!locator)
        throw ServiceNotFound("ServiceLocator (no services attached to this QML engine)");
    return *locator;
}
