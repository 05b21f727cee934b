/*
 * Turns the provider's live quiz into what the page shows, with a fallback for a missing provider
 * or quiz in each getter. update() takes a snapshot through these getters, compares it with the
 * previous one and returns the changes as bits. The caller can then emit one signal per group,
 * however many provider signals led to the call.
 */
#include "screens/quiz/quiz_readout.h"

QuizReadout::Page QuizReadout::page() const
{
    if (m_ended || !m_provider)
        return Loading;
    // The order decides: an error wins over a load in progress, and the quiz is looked at only
    // once neither applies.
    if (m_provider->hasError())
        return Error;
    if (m_provider->isLoading())
        return Loading;
    const auto state = quiz();
    // A quiz that never had a question would otherwise spin forever.
    if (!state || state->totalQuestions() == 0)
        return Error;
    // A finished quiz has no current question to draw, so it spins until the page is replaced.
    return state->isFinished() ? Loading : Playing;
}

QString QuizReadout::errorText() const
{
    if (m_provider && m_provider->hasError())
        return m_provider->errorText();
    return QStringLiteral("No questions available right now.");
}

QuestionRef QuizReadout::question() const
{
    const auto state = quiz();
    // currentQuestion() is read only while there is one; otherwise the reference is empty.
    if (!state || state->totalQuestions() == 0 || state->isFinished())
        return {};
    return QuestionRef(state->currentQuestion());
}

QString QuizReadout::positionText() const
{
    if (!quiz())
        return {};
    return QString::number(position()) + QStringLiteral(" / ") + QString::number(total());
}

int QuizReadout::position() const
{
    const auto state = quiz();
    // Counts from 1 and stops at the total: with 10 questions, index 3 gives 4, and index 10, past
    // the last one, gives 10 instead of 11.
    return state ? std::min(state->currentIndex() + 1, state->totalQuestions()) : 0;
}

int QuizReadout::total() const
{
    const auto state = quiz();
    return state ? state->totalQuestions() : 0;
}

double QuizReadout::progress() const
{
    const auto state = quiz();
    return state ? state->progress() : 0;
}

bool QuizReadout::answered() const
{
    const auto state = quiz();
    return state && state->answered();
}

bool QuizReadout::isCorrect() const
{
    const auto state = quiz();
    return state && state->totalQuestions() > 0 && !state->isFinished() && state->isCorrect();
}

QVariant QuizReadout::selectedAnswer() const
{
    const auto state = quiz();
    return state ? state->selectedAnswerValue() : QVariant();
}

QString QuizReadout::nextLabel() const
{
    const auto state = quiz();
    // The last question of a first quiz: with 10 questions this is index 9. Elsewhere the label is
    // empty.
    if (state && state->isFirstQuiz() && state->currentIndex() == state->totalQuestions() - 1)
        return QStringLiteral("Go to Home");
    return {};
}

int QuizReadout::update(const Sheet &sheet, const AttemptRef &attempt)
{
    const Shown now{.page = page(),
                    .errorText = errorText(),
                    .question = question(),
                    .positionText = positionText(),
                    .progress = progress(),
                    .nextLabel = nextLabel(),
                    .answered = answered(),
                    .isCorrect = isCorrect(),
                    .selectedAnswer = selectedAnswer(),
                    .attempt = attempt,
                    .sheet = sheet};
    // Stored before the comparison, so a call made while the caller handles these changes compares
    // against the new state.
    const Shown was = std::exchange(m_shown, now);
    int moved = 0;
    // Bits add up: a new page together with a new answer gives 0x01 | 0x08 = 0x09. The first call
    // compares with the defaults of Shown, so without a provider error it reports ErrorGroup, as
    // the fallback text differs from an empty one.
    if (now.page != was.page)
        moved |= PageGroup;
    if (now.errorText != was.errorText)
        moved |= ErrorGroup;
    if (now.question != was.question || now.positionText != was.positionText || now.progress != was.progress
        || now.nextLabel != was.nextLabel)
        moved |= QuestionGroup;
    if (now.answered != was.answered || now.isCorrect != was.isCorrect || now.selectedAnswer != was.selectedAnswer)
        moved |= AnswerGroup;
    if (now.attempt != was.attempt)
        moved |= AttemptGroup;
    if (now.sheet != was.sheet)
        moved |= SheetGroup;
    return moved;
}
