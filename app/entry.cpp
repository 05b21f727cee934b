#include "entry.h"

#include "app_entry.h"
#include "services/storage/asset_store.h"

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
    if (!context || !context->view || !context->engine)
        return 1;
    if (!context->assetsPath.isEmpty())
        AssetStore::setShared(std::make_shared<AssetStore>(context->assetsPath));
    app_qml_init(context->engine);
    context->view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/Main.qml")));
    return context->view->status() == QQuickView::Ready ? 0 : 1;
}
