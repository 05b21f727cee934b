#pragma once

#include "utils/service_locator.h"

#include <QQmlParserStatus>

class QObject;
class QQmlEngine;

// The services the objects of a QML engine are made with. The composition
// root attaches its locator to the engine; a state that QML makes takes what
// it needs from there once, before any of its bindings run.
namespace EngineServices {
void attach(QQmlEngine *engine, ServiceLocator *locator);
void detach(QQmlEngine *engine);
// The locator attached to the engine that made `object`; throws
// ServiceNotFound when the object has no engine or the engine no services.
ServiceLocator &of(const QObject *object);
} // namespace EngineServices

// A state class that QML makes and that needs services: it derives from
// this with its own `Deps` (what it works with) and declares
// `Q_INTERFACES(QQmlParserStatus)`, `static Deps resolveDeps(ServiceLocator &)`
// and `void takeDeps()` (connects to what it was given). Made by QML, it is
// given its engine's services as it is made; made in C++ (a test), its maker
// calls setDeps before using it.
template<typename State, typename Deps>
class ResolvedFromEngine : public QQmlParserStatus {
public:
    void setDeps(Deps deps)
    {
        m_deps = std::move(deps);
        m_given = true;
        static_cast<State *>(this)->takeDeps();
    }
    const Deps &deps() const { return m_deps; }

    void classBegin() override
    {
        if (!m_given)
            setDeps(State::resolveDeps(EngineServices::of(static_cast<State *>(this))));
    }
    void componentComplete() override {}

private:
    Deps m_deps;
    bool m_given = false;
};
