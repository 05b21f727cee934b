#pragma once

#include "models/quiz/question.h"
#include "models/quiz/question_outcome.h"
#include "models/quiz/question_result.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

// The state of one running classic quiz. The quiz provider changes it; the
// quiz screen reads it.
class QuizState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(int totalQuestions READ totalQuestions CONSTANT)
    Q_PROPERTY(bool isFirstQuiz READ isFirstQuiz CONSTANT)
    // Moving on changes the position; recording an answer, and the fresh
    // question after moving on, change the answer group.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY positionChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY positionChanged)
    Q_PROPERTY(double progress READ progress NOTIFY positionChanged)
    Q_PROPERTY(int score READ score NOTIFY answerChanged)
    Q_PROPERTY(QVariant selectedAnswer READ selectedAnswerValue NOTIFY answerChanged)
    Q_PROPERTY(bool answered READ answered NOTIFY answerChanged)
    Q_PROPERTY(bool isCorrect READ isCorrect NOTIFY answerChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY answerChanged)

public:
    // Receives a non-fatal diagnostic (error text, reason).
    using DiagnosticsReporter = std::function<void(const QString &error, const QString &reason)>;

    QuizState(QString category, QList<QuestionPtr> questions, bool isFirstQuiz = false,
        QSet<qint64> reviewQuestionIds = {}, QObject *parent = nullptr);

    const QString &category() const { return m_category; }
    const QList<QuestionPtr> &questions() const { return m_questions; }
    int currentIndex() const { return m_currentIndex; }
    int score() const { return m_score; }
    // The answer given to the current question, as judged, until moving on.
    const std::optional<QuestionOutcome> &answerOutcome() const { return m_answer; }
    // The option or statement chosen; none for the kinds answered otherwise.
    std::optional<int> selectedAnswer() const { return m_answer ? m_answer->selectedIndex() : std::nullopt; }
    QVariant selectedAnswerValue() const { return m_answer ? m_answer->selectedIndexValue() : QVariant(); }
    bool answered() const { return m_answered; }
    const QList<QuestionResult> &results() const { return m_results; }
    int resultCount() const { return int(m_results.size()); }
    const QSet<qint64> &reviewQuestionIds() const { return m_reviewQuestionIds; }
    bool isFirstQuiz() const { return m_isFirstQuiz; }

    int totalQuestions() const { return int(m_questions.size()); }
    bool isFinished() const { return m_currentIndex >= totalQuestions(); }
    // Share of the quiz reached, counting the current question; never above 1.
    double progress() const;
    bool isCorrect() const;
    // Throws std::logic_error for a quiz without questions; an index outside
    // the questions is reported and clamped.
    QuestionPtr currentQuestion() const;

    DiagnosticsReporter diagnosticsReporter;

signals:
    void positionChanged();
    void answerChanged();

private:
    friend class QuizProvider;
    void _recordResult(const QuestionOutcome &outcome);
    void _advance();

    QString m_category;
    QList<QuestionPtr> m_questions;
    int m_currentIndex = 0;
    int m_score = 0;
    std::optional<QuestionOutcome> m_answer;
    bool m_answered = false;
    QList<QuestionResult> m_results;
    QSet<qint64> m_reviewQuestionIds;
    bool m_isFirstQuiz = false;
};
