#include "widgets/app_pages.h"

#include "utils/log.h"

#include <QJSEngine>
#include <QJSValue>
#include <QQmlComponent>
#include <QQuickItem>

#include <functional>

namespace {

bool pushOnNearestNavigator(QQuickItem *context, const std::function<QJSValue(QJSEngine &)> &page,
                            const QVariantMap &properties)
{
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
        = view.property(QStringLiteral("push")).callWithInstance(view, {page(*engine), engine->toScriptValue(properties)});
    if (result.isError() || result.isNull() || result.isUndefined()) {
        qCDebug(lcUi).noquote() << "openAppPage: the page could not be pushed:" << result.toString();
        return false;
    }
    return true;
}

} // namespace

bool openAppPage(QQuickItem *context, QQmlComponent *page, const QVariantMap &properties)
{
    if (!context || !page)
        return false;
    return pushOnNearestNavigator(
        context, [page](QJSEngine &engine) { return engine.toScriptValue(static_cast<QObject *>(page)); }, properties);
}

bool openAppPage(QQuickItem *context, const QUrl &page, const QVariantMap &properties)
{
    if (!context || !page.isValid())
        return false;
    // A page named by its file is made by the navigator, in the navigator's context.
    return pushOnNearestNavigator(
        context, [page](QJSEngine &) { return QJSValue(page.toString()); }, properties);
}

bool AppPages::openAppPage(QQuickItem *context, QQmlComponent *page, const QVariantMap &properties)
{
    return ::openAppPage(context, page, properties);
}

bool AppPages::openAppPageFile(QQuickItem *context, const QUrl &page, const QVariantMap &properties)
{
    return ::openAppPage(context, page, properties);
}
