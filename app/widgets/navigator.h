#pragma once

#include "utils/completion.h"
#include "services/shell/navigator_observer.h"

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <qqmlregistration.h>

#include <vector>

// The app's page stack. A NavigatorView (a StackView) carries out the pushes
// and pops; `push` resolves when the pushed page leaves the stack, with the
// result given to `pop` (null when it left another way, such as a back key
// or a pop to the root).
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(NavigatorObserver *observer READ observer WRITE setObserver NOTIFY observerChanged)
public:
    using QObject::QObject;
    ~Navigator() override;

    QCoro::Task<QVariant> push(QUrl page, QVariantMap properties = {});
    // For QML: `navigator.pushForResult(url, {}).then(result => ...)`.
    Q_INVOKABLE QCoro::QmlTask pushForResult(const QUrl &page, const QVariantMap &properties = {});
    // Pushes and does not wait.
    Q_INVOKABLE void open(const QUrl &page, const QVariantMap &properties = {});
    Q_INVOKABLE void pop(const QVariant &result = {});
    Q_INVOKABLE void popToRoot();

    // Pages above the first one.
    int depth() const { return static_cast<int>(m_routes.size()); }

    // The view reports its depth (its first page included) after every change.
    Q_INVOKABLE void syncDepth(int stackDepth);

    NavigatorObserver *observer() const { return m_observer; }
    void setObserver(NavigatorObserver *observer);

signals:
    void pushRequested(const QUrl &page, const QVariantMap &properties);
    void popRequested();
    void popToRootRequested();
    void depthChanged();
    void observerChanged();

private:
    struct Route {
        Completion<QVariant> done;
        QVariant result;
        QUrl page;
    };
    Completion<QVariant> addRoute(const QUrl &page, const QVariantMap &properties);

    std::vector<Route> m_routes;
    QPointer<NavigatorObserver> m_observer;
};
