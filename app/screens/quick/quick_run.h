#pragma once

#include "models/quiz/question.h"
#include "links/analytics_link.h"
#include "services/analytics/question_analytics.h"
#include "services/platform/app_lifecycle.h"
#include "utils/random_source.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

// Pieces the quickfire and survival runs share.
namespace QuickRun {

inline const QString kNoQuestions = QStringLiteral("No questions available right now.");

// Binary questions and two-option mcq questions, in bank order.
QList<QuestionPtr> twoOptionPool(const QList<QuestionPtr> &bank);
void shuffle(QList<QuestionPtr> &questions, RandomSource *random);
// The first option and any "true" or "yes" option get the positive style.
bool isPositiveOption(int index, const QString &text);
// The countdown as shown: whole milliseconds over 1000 with one decimal.
QString countdownText(std::chrono::milliseconds left);
// Red from the first shown value below 5.0.
bool countdownWarning(std::chrono::milliseconds left);
// Right answers over answers given, halves away from zero; "0%" without any.
QString accuracyText(int score, int answered);

std::shared_ptr<QuizAnalyticsJourney> makeJourney(AnalyticsLink *analytics, AppLifecycle *lifecycle,
    const QString &quizType);

} // namespace QuickRun
