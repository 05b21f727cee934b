#pragma once

#include "models/learning/daily_learning.h"
#include "models/quiz/question.h"
#include "services/analytics/analytics_service.h"
#include "services/platform/app_lifecycle.h"

#include <QMetaObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Monotonic microseconds; only differences mean anything.
using MonotonicMicros = std::function<qint64()>;
MonotonicMicros systemMonotonicMicros();

// Why a question was left unanswered.
enum class QuestionExitReason { navigation, contentChanged };

QString questionExitReasonName(QuestionExitReason reason);

// A question with the analytics properties that may leave the device.
class QuestionAnalyticsContext {
public:
    QuestionPtr question;
    AnalyticsParams properties; // in insertion order
    bool isReportable = false;

    static QuestionAnalyticsContext fromQuestion(const QuestionPtr &question);
    static QuestionAnalyticsContext forPractice(const QuestionPtr &question, const FactPractice &practice);

    std::optional<QVariant> property(const QString &name) const;

    static bool isPublicId(const QString &text);
    // The digest of the stored record when it passes the snapshot test.
    static std::optional<QString> snapshotDigest(const QString &sourceJson, qint64 questionId);
};

// Time that runs only while started; each interval counts for at most an hour.
class _ForegroundTime {
public:
    explicit _ForegroundTime(std::function<qint64()> clock)
        : clock(std::move(clock))
    {
    }

    void start();
    void stop();
    qint64 milliseconds() const;

    std::function<qint64()> clock; // elapsed microseconds of the attempt's stopwatch
    qint64 accumulatedMicros = 0;
    std::optional<qint64> startedAtMicros;

    static constexpr qint64 kMaxIntervalMicros = 3'600'000'000;
    static constexpr qint64 kMaxMilliseconds = 3'600'000;
};

// How an answer came out; the counts and proximity only for the kinds that have them.
struct QuestionAnswerDetails {
    std::optional<qint64> correctPairs = std::nullopt;
    std::optional<qint64> correctPositions = std::nullopt;
    std::optional<double> proximityPct = std::nullopt;
};

// One question on screen: when it was shown, how long the player thought,
// how the answer came out, the explanation and its sources.
class QuestionAnalyticsAttempt {
public:
    struct Settings {
        AnalyticsServicePtr analytics;
        QString quizType;
        bool logShown = false;
        bool logAnswered = false;
        std::optional<QString> answeredQuizType;
        std::shared_ptr<AppLifecycle> lifecycle;
        MonotonicMicros clock;
    };

    QuestionAnalyticsAttempt(Settings settings, QuestionAnalyticsContext context, int index);
    ~QuestionAnalyticsAttempt();
    QuestionAnalyticsAttempt(const QuestionAnalyticsAttempt &) = delete;
    QuestionAnalyticsAttempt &operator=(const QuestionAnalyticsAttempt &) = delete;

    void shown();
    bool answer(bool correct, const QuestionAnswerDetails &details = {});
    void explanationShown();
    void explanationClosed();
    void sourceOpened(bool factLink = false);
    void abandon(QuestionExitReason reason = QuestionExitReason::navigation);
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state);

    std::optional<qint64> thinkTimeMs() const;
    qint64 dwellTimeMs() const { return _dwell.milliseconds(); }

    const QuestionAnalyticsContext &context() const { return m_context; }
    int index() const { return m_index; }
    bool wasShown() const { return m_wasShown; }
    bool wasAnswered() const { return m_wasAnswered; }
    bool wasAbandoned() const { return m_wasAbandoned; }
    bool isDisposed() const { return m_isDisposed; }
    bool explanationWasShown() const { return m_explanationWasShown; }
    bool explanationWasClosed() const { return m_explanationWasClosed; }
    bool inForeground() const { return m_inForeground; }
    const QSet<QString> &openedSourceKinds() const { return m_openedSourceKinds; }

    // Sends a question-level notification (no event leaves the device).
    void notify(const QString &name, AnalyticsParams params = {});

private:
    void _send(std::function<QCoro::Task<>()> send);
    void _sendAnswered(bool correct, const QuestionAnswerDetails &details);
    qint64 _elapsedMicros() const;

    Settings m_settings;
    QuestionAnalyticsContext m_context;
    int m_index;
    qint64 m_stopwatchStart;
    _ForegroundTime _think;
    _ForegroundTime _dwell;
    bool m_wasShown = false;
    bool m_wasAnswered = false;
    bool m_wasAbandoned = false;
    bool m_isDisposed = false;
    bool m_explanationWasShown = false;
    bool m_explanationWasClosed = false;
    bool m_inForeground = true;
    QSet<QString> m_openedSourceKinds;
    QMetaObject::Connection m_lifecycleConnection;
};

using QuestionAnalyticsAttemptPtr = std::shared_ptr<QuestionAnalyticsAttempt>;

// One round of questions and its current attempt.
class QuizAnalyticsJourney {
public:
    QuizAnalyticsJourney(AnalyticsServicePtr analytics, QString quizType, bool logShown, bool logAnswered,
        std::optional<QString> answeredQuizType, std::shared_ptr<AppLifecycle> lifecycle,
        MonotonicMicros clock = systemMonotonicMicros());
    ~QuizAnalyticsJourney();
    QuizAnalyticsJourney(const QuizAnalyticsJourney &) = delete;
    QuizAnalyticsJourney &operator=(const QuizAnalyticsJourney &) = delete;

    QuestionAnalyticsAttemptPtr prepare(const QuestionAnalyticsContext &context, int index);
    bool answer(bool correct, const QuestionAnswerDetails &details = {});
    void complete();
    void abandon(QuestionExitReason reason = QuestionExitReason::navigation);
    void dispose();

    QString quizType() const { return m_settings.quizType; }
    bool logShown() const { return m_settings.logShown; }
    bool logAnswered() const { return m_settings.logAnswered; }
    std::optional<QString> answeredQuizType() const { return m_settings.answeredQuizType; }
    QuestionAnalyticsAttemptPtr attempt() const { return m_attempt; }
    int answeredCount() const { return m_answeredCount; }
    bool closed() const { return m_closed; }

private:
    QuestionAnalyticsAttempt::Settings m_settings;
    QuestionAnalyticsAttemptPtr m_attempt;
    int m_answeredCount = 0;
    bool m_closed = false;
};
