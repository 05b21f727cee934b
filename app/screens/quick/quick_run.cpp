/*
 * Stateless helpers for short two-option runs: choosing and shuffling questions, styling options,
 * formatting the countdown and accuracy, and creating the analytics journey.
 */
#include "screens/quick/quick_run.h"

#include "screens/quiz/round_journey.h"

#include <cmath>

namespace QuickRun {

QList<QuestionPtr> twoOptionPool(const QList<QuestionPtr> &bank)
{
    QList<QuestionPtr> pool;
    for (const QuestionPtr &question : bank) {
        // Null entries are dropped here, so users of the pool can dereference its questions
        // without a check.
        if (!question)
            continue;
        if (question->type == QuestionType::binary
            || (question->type == QuestionType::mcq && question->options.size() == 2))
            pool.append(question);
    }
    return pool;
}

void shuffle(QList<QuestionPtr> &questions, RandomSource *random)
{
    // Fisher-Yates from the end: place `i` swaps with a random place from 0 to `i`, itself
    // included. Lists of none or one skip the loop.
    for (qsizetype i = questions.size() - 1; i > 0; --i) {
        const qsizetype j = random->nextInt(int(i + 1));
        questions.swapItemsAt(i, j);
    }
}

bool isPositiveOption(int index, const QString &text)
{
    const QString lower = text.toLower();
    return index == 0 || lower == QStringLiteral("true") || lower == QStringLiteral("yes");
}

QString countdownText(std::chrono::milliseconds left)
{
    // A countdown past its end shows "0.0", not a negative time.
    const qint64 ms = std::max<qint64>(0, left.count());
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

// 4960 ms shows as "5.0" and gives no warning; 4940 ms shows as "4.9" and does.
bool countdownWarning(std::chrono::milliseconds left)
{
    // The shown text decides, so "5.0" never turns red.
    return countdownText(left).toDouble() < 5.0;
}

QString accuracyText(int score, int answered)
{
    if (answered <= 0)
        return QStringLiteral("0%");
    // 2 right of 3 is 66.67 and gives "67%".
    return QStringLiteral("%1%").arg(qint64(std::round(double(score) * 100.0 / double(answered))));
}

// The lifecycle pointer is built with an empty owner, so the journey's copy never deletes it.
// Without analytics the result is null, which callers must check.
std::shared_ptr<QuizAnalyticsJourney> makeJourney(const AnalyticsServicePtr &analytics, AppLifecycle *lifecycle,
    const QString &quizType, const std::shared_ptr<Clock> &clock)
{
    if (!analytics)
        return nullptr;
    // The lifecycle outlives every page; the journey only borrows it.
    std::shared_ptr<AppLifecycle> borrowed(std::shared_ptr<AppLifecycle>(), lifecycle);
    // A run without a clock has no questions to time.
    return std::make_shared<QuizAnalyticsJourney>(analytics, quizType, false, true, std::nullopt, borrowed,
        clock ? stopwatchOf(clock) : MonotonicMicros());
}

} // namespace QuickRun
