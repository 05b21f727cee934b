#pragma once

#include "providers/quiz_provider.h"
#include "links/analytics_link.h"
#include "services/shell/feedback_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

// Starts a category or collection quiz on the quiz provider before the quiz
// page opens: the tap cue, a fresh run of right answers, the quiz, its start
// event. The page is opened whether or not a quiz came of it; it shows the
// provider's error itself.
class QuizStarter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuizProvider *quizProvider MEMBER m_quizProvider NOTIFY servicesChanged)
    Q_PROPERTY(FeedbackService *feedback MEMBER m_feedback NOTIFY servicesChanged)
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using QObject::QObject;

    bool busy() const { return m_busy; }

    Q_INVOKABLE void start(const QString &key, int count);

signals:
    void servicesChanged();
    void busyChanged();
    void quizPrepared();

private:
    QCoro::Task<> _start(QString key, int count);

    QPointer<QuizProvider> m_quizProvider;
    QPointer<FeedbackService> m_feedback;
    QPointer<AnalyticsLink> m_analytics;
    bool m_busy = false;
};
