#pragma once

#include "services/platform/system_appearance.h"
#include "services/shell/feedback_service.h"
#include "theme/theme_provider.h"

#include <QList>
#include <QObject>
#include <qqmlregistration.h>

class AppServices;
class QJSEngine;
class QQmlEngine;

// The one way QML reaches a service: `Services.feedback`,
// `Services.themeProvider`, `Services.appearance`. Each engine gets the
// instances of the AppServices attached to it; C++ owns them. A screen's
// state class (QML_ELEMENT) takes what it needs as properties set where the
// screen makes it: `FooState { feedback: Services.feedback }`.
class QmlServices : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Services)
    QML_SINGLETON
    Q_PROPERTY(FeedbackService *feedback READ feedback CONSTANT)
    Q_PROPERTY(ThemeProvider *themeProvider READ themeProvider CONSTANT)
    Q_PROPERTY(SystemAppearance *appearance READ appearance CONSTANT)
public:
    explicit QmlServices(AppServices &services);

    // The singleton of `qmlEngine`: the one of the services attached to it;
    // null (with a critical message) when none are.
    static QmlServices *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    FeedbackService *feedback() const { return m_feedback; }
    ThemeProvider *themeProvider() const { return m_themeProvider; }
    SystemAppearance *appearance() const { return m_appearance; }

    // This object and every service it hands out.
    QList<QObject *> exposedObjects();

private:
    // The AppServices keep them alive for as long as this object lives.
    FeedbackService *m_feedback;
    ThemeProvider *m_themeProvider;
    SystemAppearance *m_appearance;
};
