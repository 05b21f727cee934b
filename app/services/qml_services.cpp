/*
 * Hands QML the service pointers taken once from AppServices, and looks up the instance for an
 * engine through the AppServices attached to it.
 */
#include "services/qml_services.h"

#include "services/app_services.h"
#include "utils/log.h"

#include <QJSEngine>
#include <QQmlEngine>

QmlServices::QmlServices(AppServices &services)
    : m_feedback(services.get<FeedbackService>().get()),
      m_themeProvider(services.get<ThemeProvider>().get()),
      m_appearance(services.get<SystemAppearance>().get())
{
}

QmlServices *QmlServices::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    AppServices *services = AppServices::attachedTo(qmlEngine);
    QmlServices *qml = services ? services->qml() : nullptr;
    if (!qml) {
        qCCritical(lcUi) << "Services: no services are attached to this QML engine";
        return nullptr;
    }
    // Without this the engine would take ownership of the object its factory returns and delete
    // it, although AppServices still holds it.
    QJSEngine::setObjectOwnership(qml, QJSEngine::CppOwnership);
    return qml;
}

QList<QObject *> QmlServices::exposedObjects()
{
    return {this, m_feedback, m_themeProvider, m_appearance};
}
