/*
 * Tracks the position, score and results of a running quiz. An answer must be recorded before
 * advancing, since it is booked against the question at the current index; advancing clears the
 * answer but keeps score and results. An index equal to the question count means finished.
 */
#include "models/quiz/quiz_state.h"

#include <QDebug>

#include <algorithm>

QuizState::QuizState(
    QString category, QList<QuestionPtr> questions, bool isFirstQuiz, QSet<qint64> reviewQuestionIds, QObject *parent)
    : QObject(parent)
    , m_category(std::move(category))
    , m_questions(std::move(questions))
    , m_reviewQuestionIds(std::move(reviewQuestionIds))
    , m_isFirstQuiz(isFirstQuiz)
{
}

double QuizState::progress() const
{
    if (m_questions.isEmpty())
        return 0.0;
    // With 4 questions, index 1 gives 0.5; the finished index 4 would give 1.25 and is capped.
    return std::min(1.0, double(m_currentIndex + 1) / double(m_questions.size()));
}

bool QuizState::isCorrect() const
{
    if (isFinished() || m_questions.isEmpty() || m_results.isEmpty())
        return false;
    const QuestionResult &last = m_results.last();
    // After moving on, the last result still belongs to the previous question, so the ids must
    // match.
    return last.questionId == currentQuestion()->id && last.correct;
}

QuestionPtr QuizState::currentQuestion() const
{
    if (m_questions.isEmpty())
        throw std::logic_error("Quiz has no questions");
    const int count = int(m_questions.size());
    if (m_currentIndex < 0 || m_currentIndex >= count) {
        const QString error
            = QStringLiteral("currentQuestion called with out-of-bounds index: %1 / %2").arg(m_currentIndex).arg(count);
        if (diagnosticsReporter) {
            try {
                diagnosticsReporter(error, QStringLiteral("QuizState bounds clamp activated"));
            } catch (...) {
            }
        }
        return m_questions[std::clamp(m_currentIndex, 0, count - 1)];
    }
    return m_questions[m_currentIndex];
}

void QuizState::_recordResult(const QuestionOutcome &outcome)
{
    const QuestionPtr question = currentQuestion();
    m_answer = outcome;
    if (outcome.correct())
        m_score += 1;
    m_results.append(QuestionResult { question->id, question->category, outcome.correct() });
    m_answered = true;
    emit answerChanged();
}

void QuizState::_advance()
{
    // Read before the index moves, because isCorrect() compares the last result with the current
    // question.
    const bool hadAnswer = m_answered || m_answer || isCorrect();
    m_currentIndex += 1;
    m_answer.reset();
    m_answered = false;
    emit positionChanged();
    if (hadAnswer || isCorrect())
        emit answerChanged();
}
