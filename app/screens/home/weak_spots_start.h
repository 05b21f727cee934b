#pragma once

#include "links/analytics_link.h"
#include "providers/quiz_provider.h"
#include "services/shell/feedback_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

// Starts the weak-spots review on the quiz provider: the tap cue, a fresh
// run of right answers, the quiz, its start event. One start at a time.
class WeakSpotsStart : public QObject {
    Q_OBJECT
public:
    // `analytics` may be null: a build without analytics logs no start event.
    WeakSpotsStart(QuizProvider *quizProvider, FeedbackService *feedback, AnalyticsLink *analytics,
                   QObject *parent = nullptr);

    bool starting() const { return m_starting; }

    // `ready` once the provider holds the quiz, or `failed` with its error text.
    void start();

signals:
    void ready();
    void failed(const QString &text);

private:
    QCoro::Task<> _start();

    QPointer<QuizProvider> m_quizProvider;
    QPointer<FeedbackService> m_feedback;
    QPointer<AnalyticsLink> m_analytics;
    bool m_starting = false;
};
