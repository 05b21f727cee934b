#pragma once

#include "models/quiz/question_outcome.h"
#include "models/quiz/quiz_state.h"
#include "services/content/question_service.h"
#include "services/progress/score_service.h"
#include "services/progress/stats_service.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <qqmlregistration.h>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Runs the classic quiz: the paced quiz of a category or collection, the
// first quiz and the weak-spots quiz. A screen starts a quiz here, then the
// quiz screen reads it, reports answers, moves on and saves the score.
class QuizProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    // The running quiz's own signals tell its answers and moves.
    Q_PROPERTY(QuizState *state READ stateObject NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    using DiagnosticsReporter = QuizState::DiagnosticsReporter;

    QuizProvider(std::shared_ptr<QuestionService> questions, std::shared_ptr<ScoreService> scores,
        std::shared_ptr<StatsService> stats, QList<qint64> firstQuizIds, std::shared_ptr<Clock> clock,
        std::shared_ptr<RandomSource> random,
        QObject *parent = nullptr);
    ~QuizProvider() override;

    std::shared_ptr<QuizState> state() const { return m_state; }
    QuizState *stateObject() const { return m_state.get(); }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    const QList<qint64> &firstQuizIds() const { return _firstQuizIds; }

    // Each start completes normally; callers read `state` and `error` after it.
    QCoro::Task<> startQuiz(QString key, int count);
    QCoro::Task<> startFirstQuiz();
    QCoro::Task<> startWeakSpotsQuiz();

    // Records the judged answer to the current question. Ignored without a
    // quiz, once the current question is answered, or after the last question.
    Q_INVOKABLE void answer(const QuestionOutcome &outcome);
    Q_INVOKABLE void nextQuestion();
    Q_INVOKABLE void reset();

    // Records the finished quiz: score history, then the statistics steps in
    // order, stored together. A failure stores none of them and is only
    // reported.
    QCoro::Task<> saveScore();

    DiagnosticsReporter diagnosticsReporter;

signals:
    // Another quiz, or none, took the place of the last one.
    void stateChanged();
    void loadingChanged();
    void errorChanged();

private:
    // What building a quiz came to. A failure is thrown instead and shows
    // the start's failure text with a report.
    struct BuildOutcome {
        enum class Kind {
            built,   // `state` holds the quiz
            stopped, // ended early with `message` of its own, without a report
            gone,    // the provider was destroyed meanwhile; nothing to touch
        };
        Kind kind = Kind::gone;
        std::shared_ptr<QuizState> state;
        QString message;

        static BuildOutcome built(std::shared_ptr<QuizState> state) { return { Kind::built, std::move(state), {} }; }
        static BuildOutcome stopped(QString message) { return { Kind::stopped, nullptr, std::move(message) }; }
        static BuildOutcome gone() { return {}; }
    };

    QCoro::Task<> _runStart(
        std::function<QCoro::Task<BuildOutcome>()> build, QString failureText, QString reason);
    QCoro::Task<BuildOutcome> _buildQuiz(QString key, int count);
    QCoro::Task<BuildOutcome> _buildFirstQuiz();
    QCoro::Task<BuildOutcome> _buildWeakSpotsQuiz();
    std::shared_ptr<QuizState> _makeState(
        QString category, QList<QuestionPtr> questions, bool isFirstQuiz, QSet<qint64> reviewIds);
    bool _canAnswer() const;
    // Sets all three, then announces what changed, so every listener reads
    // the new values together.
    void _publish(std::shared_ptr<QuizState> state, bool loading, std::optional<QString> error);
    void _report(const std::exception_ptr &error, const QString &reason) const;
    void _reportText(const QString &error, const QString &reason) const;

    std::shared_ptr<QuestionService> m_questions;
    std::shared_ptr<ScoreService> m_scores;
    std::shared_ptr<StatsService> m_stats;
    const QList<qint64> _firstQuizIds;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<RandomSource> m_random;

    std::shared_ptr<QuizState> m_state;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};
