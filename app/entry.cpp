#include "entry.h"

#include "app_entry.h"
#include "services/app_services.h"
#include "utils/log.h"

#include <QCoroQml>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

extern "C" Q_DECL_EXPORT void app_qml_init(QQmlEngine *engine)
{
    static bool typesRegistered = false;
    if (!typesRegistered) {
        QCoro::Qml::registerTypes();
        typesRegistered = true;
    }
    // Qt 6.4 does not search the resource import path by default.
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

extern "C" Q_DECL_EXPORT int app_main(EngineContext *context)
{
    if (!context || !context->view || !context->engine || !context->channels)
        return 1;
    app_qml_init(context->engine);
    try {
        // Parented to the QML engine, the services outlive every QML object
        // built on it; the engine's QML singletons hand them out.
        auto *services = new AppServices(AppServices::forApp(context->assetsPath, context->channels), context->engine);
        services->attachTo(context->engine);
    } catch (const std::exception &error) {
        qCWarning(lcShell).noquote() << "app: the services could not be made:" << error.what();
        return 1;
    }
    context->view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/Main.qml")));
    return context->view->status() == QQuickView::Ready ? 0 : 1;
}
