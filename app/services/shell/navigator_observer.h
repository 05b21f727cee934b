#pragma once

#include <QObject>
#include <QUrl>
#include <qqmlregistration.h>

// Told of every page the app's navigator pushes and of every page that
// leaves it. The base records nothing.
class NavigatorObserver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    using QObject::QObject;

    virtual void didPush(const QUrl &page) { Q_UNUSED(page); }
    virtual void didPop(const QUrl &page) { Q_UNUSED(page); }
};
