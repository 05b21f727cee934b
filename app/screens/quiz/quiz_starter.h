#pragma once

#include "links/analytics_link.h"
#include "providers/quiz_provider.h"
#include "services/shell/feedback_service.h"
#include "utils/engine_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

struct QuizStarterDeps {
    QPointer<QuizProvider> quizProvider;
    QPointer<FeedbackService> feedback;
    // None in a build without analytics.
    QPointer<AnalyticsLink> analytics;
};

// Starts a category or collection quiz on the quiz provider before the quiz
// page opens: the tap cue, a fresh run of right answers, the quiz, its start
// event. The page is opened whether or not a quiz came of it; it shows the
// provider's error itself.
class QuizStarter : public QObject, public ResolvedFromEngine<QuizStarter, QuizStarterDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using QObject::QObject;

    static QuizStarterDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    bool busy() const { return m_busy; }

    Q_INVOKABLE void start(const QString &key, int count);

signals:
    void busyChanged();
    void quizPrepared();

private:
    QCoro::Task<> _start(QString key, int count);

    bool m_busy = false;
};
