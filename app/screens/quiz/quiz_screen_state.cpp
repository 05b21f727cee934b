#include "screens/quiz/quiz_screen_state.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

QuizScreenState::QuizScreenState(QObject *parent) : QObject(parent)
{
}

QuizScreenState::~QuizScreenState()
{
    if (m_journey)
        m_journey->dispose();
}

void QuizScreenState::setClock(ClockLink *clock)
{
    if (m_clockLink == clock)
        return;
    m_clockLink = clock;
    m_clock = clock ? clock->clock() : nullptr;
    m_startedAt = m_clock ? m_clock->nowLocal() : QDateTime();
    emit servicesChanged();
}

void QuizScreenState::setQuizProvider(QuizProvider *provider)
{
    if (m_provider == provider)
        return;
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    if (m_provider) {
        connect(m_provider, &QuizProvider::stateChanged, this, &QuizScreenState::onProviderChanged);
        connect(m_provider, &QuizProvider::loadingChanged, this, &QuizScreenState::onProviderChanged);
        connect(m_provider, &QuizProvider::errorChanged, this, &QuizScreenState::onProviderChanged);
    }
    emit servicesChanged();
    onProviderChanged();
}

void QuizScreenState::setLifecycle(AppLifecycle *lifecycle)
{
    if (m_lifecycle == lifecycle)
        return;
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    m_lifecycle = lifecycle;
    if (m_lifecycle)
        connect(m_lifecycle, &AppLifecycle::stateChanged, this, &QuizScreenState::onLifecycle);
    emit servicesChanged();
}

std::shared_ptr<QuizState> QuizScreenState::quiz() const
{
    return m_provider ? m_provider->state() : nullptr;
}

QuizScreenState::Page QuizScreenState::page() const
{
    if (m_ended || !m_provider)
        return Loading;
    if (m_provider->hasError())
        return Error;
    if (m_provider->isLoading())
        return Loading;
    const auto state = quiz();
    // A quiz that never had a question would otherwise spin forever.
    if (!state || state->totalQuestions() == 0)
        return Error;
    return state->isFinished() ? Loading : Playing;
}

QString QuizScreenState::errorText() const
{
    if (m_provider && m_provider->hasError())
        return m_provider->errorText();
    return QStringLiteral("No questions available right now.");
}

QuestionRef QuizScreenState::question() const
{
    const auto state = quiz();
    if (!state || state->totalQuestions() == 0 || state->isFinished())
        return {};
    return QuestionRef(state->currentQuestion());
}

QString QuizScreenState::positionText() const
{
    if (!quiz())
        return {};
    return QString::number(position()) + QStringLiteral(" / ") + QString::number(total());
}

int QuizScreenState::position() const
{
    const auto state = quiz();
    return state ? std::min(state->currentIndex() + 1, state->totalQuestions()) : 0;
}

int QuizScreenState::total() const
{
    const auto state = quiz();
    return state ? state->totalQuestions() : 0;
}

double QuizScreenState::progress() const
{
    const auto state = quiz();
    return state ? state->progress() : 0;
}

bool QuizScreenState::answered() const
{
    const auto state = quiz();
    return state && state->answered();
}

bool QuizScreenState::isCorrect() const
{
    const auto state = quiz();
    return state && state->totalQuestions() > 0 && !state->isFinished() && state->isCorrect();
}

QVariant QuizScreenState::selectedAnswer() const
{
    const auto state = quiz();
    return state ? state->selectedAnswerValue() : QVariant();
}

bool QuizScreenState::showsTapToContinue() const
{
    return page() == Playing && answered() && !m_explanationOpen && !m_feedbackPending;
}

QString QuizScreenState::nextLabel() const
{
    const auto state = quiz();
    if (state && state->isFirstQuiz() && state->currentIndex() == state->totalQuestions() - 1)
        return QStringLiteral("Go to Home");
    return {};
}

AttemptRef QuizScreenState::attempt() const
{
    if (!m_journey || !m_journey->attempt())
        return {};
    return AttemptRef(m_journey->attempt(), m_journey->quizType());
}

QuizAnalyticsJourney *QuizScreenState::_journey()
{
    if (!m_journey && m_analytics && m_analytics->service()) {
        const auto state = quiz();
        const bool first = state && state->isFirstQuiz();
        // The lifecycle outlives every page; the journey only borrows it.
        std::shared_ptr<AppLifecycle> lifecycle(std::shared_ptr<AppLifecycle>(), m_lifecycle.data());
        m_journey = std::make_shared<QuizAnalyticsJourney>(m_analytics->service(),
            first ? QStringLiteral("showstopper") : QStringLiteral("standard"), true, true,
            QStringLiteral("standard"), lifecycle, monotonic);
    }
    return m_journey.get();
}

QuizScreenState::Shown QuizScreenState::shown() const
{
    return Shown{.page = page(),
                 .errorText = errorText(),
                 .question = question(),
                 .positionText = positionText(),
                 .progress = progress(),
                 .nextLabel = nextLabel(),
                 .answered = answered(),
                 .isCorrect = isCorrect(),
                 .selectedAnswer = selectedAnswer(),
                 .attempt = attempt(),
                 .explanationOpen = m_explanationOpen,
                 .feedbackPending = m_feedbackPending,
                 .showsTapToContinue = showsTapToContinue()};
}

void QuizScreenState::publish()
{
    const Shown now = shown();
    const Shown was = std::exchange(m_shown, now);
    if (now.page != was.page)
        emit pageChanged();
    if (now.errorText != was.errorText)
        emit errorChanged();
    if (now.question != was.question || now.positionText != was.positionText || now.progress != was.progress
        || now.nextLabel != was.nextLabel)
        emit questionChanged();
    if (now.answered != was.answered || now.isCorrect != was.isCorrect || now.selectedAnswer != was.selectedAnswer)
        emit answerChanged();
    if (now.attempt != was.attempt)
        emit attemptChanged();
    if (now.explanationOpen != was.explanationOpen || now.feedbackPending != was.feedbackPending
        || now.showsTapToContinue != was.showsTapToContinue)
        emit sheetChanged();
}

void QuizScreenState::watchQuiz()
{
    QuizState *current = m_provider ? m_provider->stateObject() : nullptr;
    if (m_watchedQuiz == current)
        return;
    if (m_watchedQuiz)
        disconnect(m_watchedQuiz, nullptr, this, nullptr);
    m_watchedQuiz = current;
    if (current) {
        connect(current, &QuizState::positionChanged, this, &QuizScreenState::onProviderChanged);
        connect(current, &QuizState::answerChanged, this, &QuizScreenState::onProviderChanged);
    }
}

void QuizScreenState::onProviderChanged()
{
    watchQuiz();
    publish();
    if (page() != Playing || m_gone)
        return;
    const auto state = quiz();
    const int index = state->currentIndex();
    if (state->answered() || m_lastPreparedIndex == index)
        return;
    QuizAnalyticsJourney *journey = _journey();
    if (!journey)
        return;
    m_lastPreparedIndex = index;
    const QuestionPtr question = state->currentQuestion();
    journey->prepare(QuestionAnalyticsContext::fromQuestion(question), index);
    publish();
    // Shown once the question had its frame, if it still stands there unanswered.
    QPointer<QuizScreenState> self(this);
    QTimer::singleShot(0, this, [self, index, question] {
        if (!self || !self->mounted())
            return;
        const auto now = self->quiz();
        if (!now || now->isFinished() || now->currentIndex() != index || now->answered()
            || now->currentQuestion() != question)
            return;
        if (const auto attempt = self->m_journey ? self->m_journey->attempt() : nullptr)
            attempt->shown();
    });
}

void QuizScreenState::reportOutcome(const QuestionRef &question, const QuestionOutcome &outcome)
{
    const QuestionPtr &q = question.get();
    if (!q || !m_provider || !_recordAnswer(q, outcome))
        return;
    m_provider->answer(outcome);
    _runFeedbackAndExplanation(outcome.correct());
}

bool QuizScreenState::_recordAnswer(const QuestionPtr &question, const QuestionOutcome &outcome)
{
    const auto state = quiz();
    if (!state || state->totalQuestions() == 0 || state->isFinished() || state->answered())
        return false;
    const QuestionPtr current = state->currentQuestion();
    if (current != question)
        return false;
    QuizAnalyticsJourney *journey = _journey();
    if (!journey)
        return true;
    journey->prepare(QuestionAnalyticsContext::fromQuestion(current), state->currentIndex());
    const QuestionAnswerDetails details{.correctPairs = outcome.correctPairs(),
                                        .correctPositions = outcome.correctPositions(),
                                        .proximityPct = outcome.proximityPct()};
    return journey->answer(outcome.correct(), details);
}

void QuizScreenState::_runFeedbackAndExplanation(bool correct)
{
    if (m_feedback) {
        if (correct)
            m_feedback->correct();
        else
            m_feedback->wrong();
    }
    m_feedbackPending = true;
    publish();
    QPointer<QuizScreenState> self(this);
    QTimer::singleShot(m_feedbackDelayMs, this, [self] {
        if (!self || !self->mounted())
            return;
        self->m_feedbackPending = false;
        self->publish();
        self->_showExplanation();
    });
}

void QuizScreenState::_showExplanation()
{
    const auto state = quiz();
    if (m_explanationOpen || !state || m_gone || page() != Playing || !state->answered())
        return;
    m_explanationOpen = true;
    publish();
    emit explanationRequested();
}

void QuizScreenState::sheetClosed()
{
    if (!m_explanationOpen)
        return;
    m_explanationOpen = false;
    publish();
}

void QuizScreenState::continueFromSheet()
{
    emit closeSheetRequested();
    sheetClosed();
    QPointer<QuizScreenState> self(this);
    startGuarded("advancing the quiz", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_advanceQuiz();
    });
}

QCoro::Task<> QuizScreenState::_advanceQuiz()
{
    if (m_advancing || !m_provider)
        co_return;
    m_advancing = true;
    QPointer<QuizScreenState> self(this);
    QPointer<QuizProvider> provider(m_provider);
    provider->nextQuestion();
    const auto state = quiz();
    if (!state || state->currentIndex() < state->totalQuestions()) {
        m_advancing = false;
        co_return;
    }
    m_ended = true;
    publish();
    if (m_journey)
        m_journey->complete();
    // Whether the player had finished any quiz before this one, read before the save.
    const bool firstEver = m_statsProvider && m_statsProvider->lifetimeStats().totalQuizzes == 0;

    co_await provider->saveScore();
    if (!self || !mounted())
        co_return;

    // A page given no clock has no duration to tell.
    const qint64 seconds = m_clock ? m_startedAt.msecsTo(m_clock->nowLocal()) / 1000 : 0;
    if (m_analytics && m_analytics->service()) {
        const auto analytics = m_analytics->service();
        const QString category = state->category();
        const int score = state->score();
        const int total = state->totalQuestions();
        startGuarded("quiz completion event", [analytics, category, seconds, score, total, firstEver]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logQuizComplete(category, seconds, score, total, firstEver);
            co_await std::move(logging);
        });
    }
    if (m_statsProvider) {
        QPointer<StatsProvider> stats(m_statsProvider);
        const bool perfect = state->score() == state->totalQuestions();
        // Temporaries with destructors are kept out of co_await expressions (g++ 12).
        const std::function<QCoro::Task<>()> refreshing = [stats, perfect]() -> QCoro::Task<> {
            if (stats)
                co_await stats->refresh(perfect);
        };
        QCoro::Task<bool> refreshed = guarded("statistics refresh after a quiz", refreshing);
        co_await std::move(refreshed);
        if (!self || !mounted())
            co_return;
    }
    if (m_feedback)
        m_feedback->roundComplete();

    if (state->isFirstQuiz()) {
        if (m_onboarding) {
            QPointer<OnboardingService> onboarding(m_onboarding);
            runGuarded("onboarding completion after the first quiz", [onboarding] {
                if (onboarding)
                    onboarding->complete();
            });
        }
        if (!self || !mounted())
            co_return;
        if (m_analytics && m_analytics->service()) {
            const auto analytics = m_analytics->service();
            startGuarded("first quiz follow-up event", [analytics]() -> QCoro::Task<> {
                QCoro::Task<> logging = analytics->logFirstQuizFollowup();
                co_await std::move(logging);
            });
        }
        resetProvider();
        emit popToRootRequested();
        co_return;
    }
    // The summary reads the finished quiz from the provider, so leaving
    // this page must not reset it.
    m_handedToSummary = true;
    emit summaryRequested();
}

void QuizScreenState::leave()
{
    if (m_explanationOpen) {
        emit closeSheetRequested();
        sheetClosed();
    }
    if (m_journey)
        m_journey->abandon();
    // The page spins, not the empty-quiz page, while it goes.
    m_ended = true;
    resetProvider();
    publish();
    emit popRequested();
}

void QuizScreenState::popped()
{
    if (m_gone)
        return;
    m_gone = true;
    if (m_journey)
        m_journey->abandon();
    // After the frame, so the page leaving still draws what it showed.
    if (!m_provider || m_handedToSummary)
        return;
    QPointer<QuizProvider> provider(m_provider);
    QTimer::singleShot(0, provider, [provider] {
        if (provider)
            provider->reset();
    });
}

void QuizScreenState::resetProvider()
{
    if (m_provider)
        m_provider->reset();
}

void QuizScreenState::onLifecycle(AppLifecycleState state)
{
    if (state != AppLifecycleState::resumed || !answered() || m_explanationOpen)
        return;
    QPointer<QuizScreenState> self(this);
    QTimer::singleShot(m_resumeDelayMs, this, [self] {
        if (self && self->mounted())
            self->_showExplanation();
    });
}
