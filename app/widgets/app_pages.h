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
// The same for a page file: the navigator makes the page in its own context,
// so the page outlives the item that opened it (a welcome screen the entry
// gate replaces while the page is open).
bool openAppPage(QQuickItem *context, const QUrl &page, const QVariantMap &properties = {});

// The same for QML: AppPages.openAppPage(item, component).
class AppPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool openAppPage(QQuickItem *context, QQmlComponent *page, const QVariantMap &properties = {});
    Q_INVOKABLE bool openAppPageFile(QQuickItem *context, const QUrl &page, const QVariantMap &properties = {});
// The same for a page file: the navigator makes the page in its own context,
// so the page outlives the item that opened it (a welcome screen the entry
// gate replaces while the page is open).
bool openAppPage(QQuickItem *context, const QUrl &page, const QVariantMap &properties = {});
};
