/*
 * Drives the classic quiz page from the first question to the summary. Provider and quiz signals
 * arrive in onProviderChanged, which publishes the differences found by the readout and prepares
 * analytics for a new question. An answer is recorded, passed to the provider, followed by
 * feedback and, after a delay, by the explanation sheet; continuing from the sheet moves the quiz
 * on or finishes the round. takeDeps() must run before any of this, because it creates the journey
 * and the finisher. Delayed steps check that the page is still there before acting.
 */
#include "screens/quiz/quiz_screen_state.h"

#include "utils/guarded_start.h"

#include <QTimer>

QuizScreenState::QuizScreenState(QObject *parent) : QObject(parent)
{
}

QuizScreenState::~QuizScreenState() = default;

QuizScreenDeps QuizScreenState::resolveDeps(ServiceLocator &services)
{
    return {.quizProvider = services.get<QuizProvider>().get(),
            .feedback = services.get<FeedbackService>().get(),
            .statsProvider = services.get<StatsProvider>().get(),
            .onboarding = services.get<OnboardingService>().get(),
            .lifecycle = services.get<AppLifecycle>().get(),
            .clock = services.get<ClockLink>().get(),
            .random = services.get<RandomLink>().get(),
            .analytics = services.find<AnalyticsLink>().get()};
}

void QuizScreenState::takeDeps()
{
    const QuizScreenDeps &given = deps();
    // Readout, journey and finisher are set up before the connections, because the slot uses them
    // as soon as a signal arrives.
    m_readout.setProvider(given.quizProvider);
    const std::shared_ptr<Clock> clock = given.clock->clock();
    m_journey = std::make_unique<RoundJourney>(given.analytics, given.lifecycle, clock);
    m_finisher = std::make_unique<RoundFinisher>(RoundFinisherDeps{.quiz = given.quizProvider,
                                                                   .stats = given.statsProvider,
                                                                   .feedback = given.feedback,
                                                                   .onboarding = given.onboarding,
                                                                   .analytics = given.analytics,
                                                                   .clock = clock});
    connect(given.quizProvider, &QuizProvider::stateChanged, this, &QuizScreenState::onProviderChanged);
    connect(given.quizProvider, &QuizProvider::loadingChanged, this, &QuizScreenState::onProviderChanged);
    connect(given.quizProvider, &QuizProvider::errorChanged, this, &QuizScreenState::onProviderChanged);
    connect(given.lifecycle, &AppLifecycle::stateChanged, this, &QuizScreenState::onLifecycle);
    connect(given.feedback, &FeedbackService::correctStreakChanged, this, &QuizScreenState::correctStreakChanged);
    // Picks up a quiz that was already there before the signals were connected.
    onProviderChanged();
}

bool QuizScreenState::showsTapToContinue() const
{
    // The hint waits for the feedback delay and stays away while the sheet is open, so it shows
    // once the answered question is left without a sheet.
    return page() == Playing && answered() && !m_explanationOpen && !m_feedbackPending;
}

void QuizScreenState::publish()
{
    // The readout has stored the new snapshot before the first signal goes out, so a handler that
    // publishes again doesn't repeat these changes.
    const int moved = m_readout.update({m_explanationOpen, m_feedbackPending, showsTapToContinue()}, attempt());
    if (moved & QuizReadout::PageGroup)
        emit pageChanged();
    if (moved & QuizReadout::ErrorGroup)
        emit errorChanged();
    if (moved & QuizReadout::QuestionGroup)
        emit questionChanged();
    if (moved & QuizReadout::AnswerGroup)
        emit answerChanged();
    if (moved & QuizReadout::AttemptGroup)
        emit attemptChanged();
    if (moved & QuizReadout::SheetGroup)
        emit sheetChanged();
}

void QuizScreenState::watchQuiz()
{
    QuizState *current = provider()->stateObject();
    // Connecting again to the same quiz would run the slot twice for one change.
    if (m_watchedQuiz == current)
        return;
    // The provider can replace its quiz; signals of the old one must no longer reach this page.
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
    // Comes first, so changes of a newly arrived quiz are already followed when its first state is
    // published.
    watchQuiz();
    publish();
    if (page() != Playing || m_gone)
        return;
    const auto state = quiz();
    if (state->answered() || !m_journey->prepareOnce(*state))
        return;
    // Preparing may have brought a new attempt, which the publish above couldn't include. If
    // nothing moved, this emits nothing.
    publish();
    // Shown once the question had its frame, if it still stands there unanswered.
    QPointer<QuizScreenState> self(this);
    const int index = state->currentIndex();
    const QuestionPtr question = state->currentQuestion();
    QTimer::singleShot(0, this, [self, index, question] {
        if (!self || !self->mounted())
            return;
        const auto now = self->quiz();
        // Index and question are both compared: another quiz can have a different question at the
        // same index, and the same question can stand at another index.
        if (!now || now->isFinished() || now->currentIndex() != index || now->answered()
            || now->currentQuestion() != question)
            return;
        self->m_journey->shown();
    });
}

void QuizScreenState::reportOutcome(const QuestionRef &question, const QuestionOutcome &outcome)
{
    const QuestionPtr &q = question.get();
    // Recording comes before provider()->answer(), since _recordAnswer refuses a quiz that is
    // already answered. A second tap on the same question ends here for that reason.
    if (!q || !_recordAnswer(q, outcome))
        return;
    provider()->answer(outcome);
    _runFeedbackAndExplanation(outcome.correct());
}

bool QuizScreenState::_recordAnswer(const QuestionPtr &question, const QuestionOutcome &outcome)
{
    const auto state = quiz();
    if (!state || state->totalQuestions() == 0 || state->isFinished() || state->answered())
        return false;
    // An outcome from a question that has since been replaced is dropped.
    if (state->currentQuestion() != question)
        return false;
    return m_journey->record(*state, outcome);
}

void QuizScreenState::_runFeedbackAndExplanation(bool correct)
{
    if (correct)
        deps().feedback->correct();
    else
        deps().feedback->wrong();
    // Set before publishing, so the tap hint doesn't flash between the answer and the explanation.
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
    // Both the feedback delay and a resume lead here, so the conditions are checked anew: the
    // later of the two finds the sheet open, or the quiz already moved on, and does nothing.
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
    // Does nothing if handling the request has already reported the sheet as closed.
    sheetClosed();
    QPointer<QuizScreenState> self(this);
    startGuarded("advancing the quiz", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_advanceQuiz();
    });
}

QCoro::Task<> QuizScreenState::_advanceQuiz()
{
    // Guards against a second continue while the round is being finished. The flag is cleared when
    // another question follows, but stays set once the round ends, so a round is finished once.
    if (m_advancing)
        co_return;
    m_advancing = true;
    QPointer<QuizScreenState> self(this);
    provider()->nextQuestion();
    const auto state = quiz();
    // Tested after the step forward: with 10 questions, index 9 is the last one to play and index
    // 10 ends the round.
    if (!state || state->currentIndex() < state->totalQuestions()) {
        m_advancing = false;
        co_return;
    }
    // Ended before publishing, so the page shows the spinner while the finisher works.
    m_readout.end();
    publish();
    m_journey->complete();
    QCoro::Task<RoundFinisher::Outcome> finishing = m_finisher->finish(state, [this] { return mounted(); });
    const RoundFinisher::Outcome outcome = co_await std::move(finishing);
    // The page may have been destroyed during the wait; past this point members are used again.
    if (!self)
        co_return;
    switch (outcome.next) {
    case RoundFinisher::Next::firstPage:
        emit popToRootRequested();
        break;
    case RoundFinisher::Next::summary:
        // The summary takes the finished quiz from here on, so leaving this
        // page must not reset it.
        m_handedToSummary = true;
        // Stored before the signal, so the handler finds the round ready.
        m_finishedRound = outcome.round;
        emit summaryRequested();
        break;
    case RoundFinisher::Next::none:
        break;
    }
}

void QuizScreenState::leave()
{
    if (m_explanationOpen) {
        emit closeSheetRequested();
        sheetClosed();
    }
    m_journey->abandon();
    // The page spins, not the empty-quiz page, while it goes.
    m_readout.end();
    provider()->reset();
    publish();
    emit popRequested();
}

void QuizScreenState::popped()
{
    // A repeated call must not queue another reset, which could hit a quiz loaded in the meantime.
    if (m_gone)
        return;
    m_gone = true;
    m_journey->abandon();
    // After the frame, so the page leaving still draws what it showed.
    if (m_handedToSummary)
        return;
    QPointer<QuizProvider> quizProvider(provider());
    // Bound to the provider rather than to this page, so the reset still happens if the page is
    // destroyed before the event loop gets to it.
    QTimer::singleShot(0, quizProvider, [quizProvider] {
        if (quizProvider)
            quizProvider->reset();
    });
}

void QuizScreenState::onLifecycle(AppLifecycleState state)
{
    // Coming back to an answered question whose sheet isn't open brings the explanation up after a
    // pause; an unanswered question is left alone.
    if (state != AppLifecycleState::resumed || !answered() || m_explanationOpen)
        return;
    // On the app's clock: a test drives the pause instead of sitting it out.
    QPointer<QuizScreenState> self(this);
    const std::shared_ptr<Clock> clock = deps().clock->clock();
    const std::chrono::milliseconds pause(m_resumeDelayMs);
    startGuarded("the explanation after a resume", [self, clock, pause]() -> QCoro::Task<> {
        co_await clock->delay(pause, self.data());
        // The user may have left during the pause. Whether the quiz still stands on an answered
        // question is checked in _showExplanation().
        if (self && self->mounted())
            self->_showExplanation();
    });
}
