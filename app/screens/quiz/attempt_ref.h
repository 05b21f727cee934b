#pragma once

#include "services/analytics/question_analytics.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// A question's analytics attempt as QML passes it from the quiz screen to
// its explanation sheet; empty when there is none.
class AttemptRef {
    Q_GADGET
    QML_VALUE_TYPE(attemptRef)
    Q_PROPERTY(bool valid READ isValid CONSTANT)
    Q_PROPERTY(QString quizType READ quizType CONSTANT)
public:
    AttemptRef() = default;
    AttemptRef(QuestionAnalyticsAttemptPtr attempt, QString quizType)
        : m_attempt(std::move(attempt)), m_quizType(std::move(quizType))
    {
    }

    bool isValid() const { return m_attempt != nullptr; }
    // The quiz type the attempt belongs to; "standard" without one.
    QString quizType() const { return m_attempt ? m_quizType : QStringLiteral("standard"); }
    const QuestionAnalyticsAttemptPtr &get() const { return m_attempt; }

    bool operator==(const AttemptRef &other) const { return m_attempt == other.m_attempt; }
    bool operator!=(const AttemptRef &other) const { return !(*this == other); }

private:
    QuestionAnalyticsAttemptPtr m_attempt;
    QString m_quizType;
};

Q_DECLARE_METATYPE(AttemptRef)
