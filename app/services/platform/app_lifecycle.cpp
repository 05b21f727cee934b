/*
 * Maps Qt's application state onto AppLifecycleState and tells observers about real changes only.
 */
#include "services/platform/app_lifecycle.h"

#include <QGuiApplication>

AppLifecycleState appLifecycleStateFromQt(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    // Reached only for a value outside the four cases, which then counts as away.
    return AppLifecycleState::inactive;
}

void AppLifecycle::setState(AppLifecycleState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

std::shared_ptr<AppLifecycle> AppLifecycle::followingApplication()
{
    auto lifecycle = std::make_shared<AppLifecycle>();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Sets the field directly, so the starting state is in place without a signal.
        lifecycle->m_state = appLifecycleStateFromQt(QGuiApplication::applicationState());
        // The lifecycle is also the context object, so the connection ends with it and raw cannot
        // outlive it.
        QObject::connect(app, &QGuiApplication::applicationStateChanged, lifecycle.get(),
            [raw = lifecycle.get()](Qt::ApplicationState state) { raw->setState(appLifecycleStateFromQt(state)); });
    }
    return lifecycle;
}
