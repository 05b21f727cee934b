#include "widgets/app_pages.h"

#include "utils/log.h"

#include <QJSEngine>
#include <QJSValue>
#include <QQmlComponent>
#include <QQuickItem>

bool openAppPage(QQuickItem *context, QQmlComponent *page, const QVariantMap &properties)
{
    if (!context || !page)
        return false;
    QQuickItem *navigator = context;
    while (navigator && !navigator->inherits("QQuickStackView"))
        navigator = navigator->parentItem();
    QJSEngine *engine = navigator ? qjsEngine(navigator) : nullptr;
    if (!engine) {
        qCDebug(lcUi) << "openAppPage: no navigator above" << context;
        return false;
    }
    QJSValue view = engine->toScriptValue(static_cast<QObject *>(navigator));
    const QJSValue result
        = view.property(QStringLiteral("push"))
              .callWithInstance(
                  view, { engine->toScriptValue(static_cast<QObject *>(page)), engine->toScriptValue(properties) });
    if (result.isError() || result.isNull() || result.isUndefined()) {
        qCDebug(lcUi).noquote() << "openAppPage: the page could not be pushed:" << result.toString();
        return false;
    }
    return true;
}

bool AppPages::openAppPage(QQuickItem *context, QQmlComponent *page, const QVariantMap &properties)
{
    return ::openAppPage(context, page, properties);
}
