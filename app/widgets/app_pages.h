#pragma once

#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantMap>

// Pushes a full-screen page built from `page` onto the navigator (StackView)
// nearest to `context` and returns at once, without waiting for the page to
// close. False when `context` is inside no navigator or the push failed.
bool openAppPage(QQuickItem *context, QQmlComponent *page, const QVariantMap &properties = {});

// The same for QML: AppPages.openAppPage(item, component).
class AppPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool openAppPage(QQuickItem *context, QQmlComponent *page, const QVariantMap &properties = {});
};
