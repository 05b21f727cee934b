/*
 * Runs a practice round: it loads a fact's questions, shuffles their options, then takes one
 * answer per question and moves on until the last. The target, loader and generation decide which
 * load counts; the index and outcome say where the player is. An optional analytics journey
 * follows the same steps, and its "shown" reports are put off until the view has had a turn of the
 * event loop. Asynchronous steps compare the generation before they touch the page, so a retry or
 * new target silences older ones.
 */
#include "screens/discover/fact_practice_screen_state.h"

#include "services/analytics/question_analytics.h"
#include "services/learning/published_learning_service.h"
#include "utils/app_error.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/random_source.h"

#include <QTimer>

FactPracticeScreenState::FactPracticeScreenState(QObject *parent) : QObject(parent)
{
}

FactPracticeScreenState::~FactPracticeScreenState()
{
    // The page went away: as a closing, which a completed journey ignores.
    if (m_journey) {
        // Abandon comes first so that the journey can still report its end before it is disposed
        // of.
        m_journey->abandon();
        m_journey->dispose();
    }
}

FactPracticeDeps FactPracticeScreenState::resolveDeps(ServiceLocator &services)
{
    return {.learning = services.get<LearningLink>().get(),
            .feedback = services.get<FeedbackService>().get(),
            .random = services.get<RandomLink>().get()};
}

void FactPracticeScreenState::setSource(PracticeSource *source)
{
    if (m_source == source)
        return;
    m_source = source;
    // The loader is copied, so loading does not need the source object to live on; without a
    // source the learning service is used.
    m_loader = source ? source->loader() : Loader();
    _retarget(true);
}

void FactPracticeScreenState::_retarget(bool changed)
{
    if (!changed)
        return;
    // Before start() a change is only announced. QML can thus set id, revision and release one by
    // one and still cause a single load.
    emit targetChanged();
    if (m_started)
        load();
}

QString FactPracticeScreenState::view() const
{
    // Loading is tested first and is true from construction, so a page not yet started shows
    // "loading" rather than "failed".
    if (m_loading)
        return QStringLiteral("loading");
    if (m_failed || !m_practice)
        return QStringLiteral("failed");
    return m_questions.isEmpty() ? QStringLiteral("empty") : QStringLiteral("playing");
}

bool FactPracticeScreenState::offline() const
{
    // Being offline counts only for a practice that carries a content release.
    return m_practice && m_practice->contentRelease && m_practice->isOffline;
}

QString FactPracticeScreenState::progressLine() const
{
    if (m_questions.isEmpty())
        return {};
    // The index counts from zero: index 0 of 5 questions reads "Question 1 of 5".
    return QStringLiteral("Question %1 of %2").arg(m_index + 1).arg(m_questions.size());
}

QuestionRef FactPracticeScreenState::question() const
{
    // The range check covers the empty list during a load, when an empty reference is returned.
    return m_index < m_questions.size() ? QuestionRef(m_questions.at(m_index)) : QuestionRef();
}

QVariant FactPracticeScreenState::selectedIndex() const
{
    return m_outcome ? m_outcome->selectedIndexValue() : QVariant();
}

QString FactPracticeScreenState::verdict() const
{
    if (!m_outcome)
        return {};
    return m_outcome->correct() ? QStringLiteral("Correct") : QStringLiteral("Not quite");
}

QString FactPracticeScreenState::explanation() const
{
    // Stays empty until the question is answered, so the view cannot give the answer away early.
    return m_outcome && m_index < m_questions.size() ? m_questions.at(m_index)->explanation() : QString();
}

void FactPracticeScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    load();
}

void FactPracticeScreenState::_endJourney()
{
    if (!m_journey)
        return;
    // Unlike a closing, this passes contentChanged as the reason, because the page goes on with
    // other content.
    m_journey->abandon(QuestionExitReason::contentChanged);
    m_journey->dispose();
    m_journey.reset();
}

void FactPracticeScreenState::load()
{
    _endJourney();
    // Raising the generation outdates loads and delayed steps still under way. It is also part of
    // viewKey: load 3 starts at "3-0", so the view is made anew even when the index stays 0.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_failed = false;
    m_practice.reset();
    m_questions.clear();
    m_index = 0;
    m_outcome.reset();
    // Both signals follow the full reset, so bindings do not combine an old index or outcome with
    // the cleared list.
    emit practiceChanged();
    emit questionChanged();
    QPointer<FactPracticeScreenState> self(this);
    startGuarded("fact practice", [self, generation]() -> QCoro::Task<> { co_await self->_load(generation); });
}

QCoro::Task<> FactPracticeScreenState::_load(quint64 generation)
{
    QPointer<FactPracticeScreenState> self(this);
    std::optional<FactPractice> practice;
    try {
        if (m_loader) {
            // Temporaries with destructors are kept out of co_await expressions (g++ 12).
            QCoro::Task<FactPractice> loading = m_loader(m_target.id, m_target.revision);
            practice = co_await std::move(loading);
        } else {
            std::shared_ptr<PublishedLearningService> service = deps().learning->parts().learning;
            if (!service)
                throw StateError(QString::fromLatin1(kUnavailable));
            QCoro::Task<FactPractice> loading
                = service->loadPractice(m_target.id, m_target.revision, m_target.version());
            practice = co_await std::move(loading);
        }
    } catch (const std::exception &error) {
        // Every failure ends in the same state; the text is not shown.
        qCDebug(lcUi) << "Practice did not load:" << error.what();
    }
    // The page may have been destroyed during the wait, so self is tested before a member is read;
    // an outdated load leaves without a signal, as the newer one will report.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // The answer must be for exactly the requested fact: revision 2 arriving for a target of
    // revision 3 counts as failed.
    if (!practice || practice->fact.id != m_target.id || practice->fact.revision != m_target.revision) {
        m_failed = true;
        emit practiceChanged();
        emit questionChanged();
        co_return;
    }
    // The list keeps the questions as shuffled for this load. answer() compares against these
    // pointers, so views must hand back the question they got from here.
    for (const QuestionPtr &question : practice->questions)
        m_questions.append(question->shuffledOptions(*deps().random->random()));
    // None in a build without analytics: practice runs without a journey.
    const LearningLink::Parts &parts = deps().learning->parts();
    if (parts.analytics) {
        m_journey = std::make_shared<QuizAnalyticsJourney>(parts.analytics, QStringLiteral("fact_practice"), false,
                                                           false, std::nullopt, parts.lifecycle);
    }
    m_practice = std::move(practice);
    emit practiceChanged();
    emit questionChanged();
    // Comes after practice, questions and journey are set, since it reads all three.
    _showCurrent();
}

void FactPracticeScreenState::_afterFrame(std::function<void()> step)
{
    // The page draws the new question before the next turn of the loop.
    QPointer<FactPracticeScreenState> self(this);
    // With this as the context object, the timer call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [self, step = std::move(step)] {
        if (self)
            step();
    });
}

void FactPracticeScreenState::_showCurrent()
{
    // An empty practice has no question to report, and without a journey there is nobody to report
    // to.
    if (!m_journey || m_index >= m_questions.size())
        return;
    const auto attempt = m_journey->prepare(
        QuestionAnalyticsContext::forPractice(m_questions.at(m_index), *m_practice), m_index);
    const quint64 generation = m_generation;
    const int index = m_index;
    _afterFrame([this, generation, index, attempt] {
        // If next() or load() ran before the timer fired, the question is no longer on screen and
        // must not be reported as shown.
        if (generation == m_generation && index == m_index)
            attempt->shown();
    });
}

void FactPracticeScreenState::answer(const QuestionRef &shown, const QuestionOutcome &outcome)
{
    // Only the first answer to the current question passes. A late signal from a replaced view
    // carries another question and is dropped here.
    if (m_outcome || m_questions.isEmpty() || m_index >= m_questions.size() || shown.get() != m_questions.at(m_index))
        return;
    std::shared_ptr<QuizAnalyticsJourney> journey = m_journey;
    // Taken before the answer is recorded, so the delayed step below can tell whether the journey
    // still has the same attempt.
    std::shared_ptr<QuestionAnalyticsAttempt> attempt = journey ? journey->attempt() : nullptr;
    if (journey) {
        const QuestionAnswerDetails details{.correctPairs = outcome.correctPairs(),
                                            .correctPositions = outcome.correctPositions(),
                                            .proximityPct = outcome.proximityPct()};
        // If the journey refuses the answer, the outcome stays unset and the question remains
        // open.
        if (!journey->answer(outcome.correct(), details))
            return;
        // The journey completes with the last answer, not on closing, so leaving afterwards does
        // not turn it into an abandoned one.
        if (last())
            journey->complete();
    }
    m_outcome = outcome;
    emit questionChanged();
    if (!journey)
        return;
    const quint64 generation = m_generation;
    const int index = m_index;
    const QuestionPtr question = m_questions.at(m_index);
    _afterFrame([this, generation, index, question, journey, attempt] {
        // The index is checked against the size before at() uses it, and the null test keeps an
        // absent attempt from being called.
        if (generation == m_generation && index == m_index && index < m_questions.size()
            && m_questions.at(index) == question && m_journey == journey && journey->attempt() == attempt && attempt)
            attempt->explanationShown();
    });
}

void FactPracticeScreenState::next()
{
    // Needs an answer and a following question; this keeps the index inside the list.
    if (!m_outcome || last())
        return;
    // Must happen before _showCurrent(), which prepares the attempt for the next question.
    if (m_journey && m_journey->attempt())
        m_journey->attempt()->explanationClosed();
    ++m_index;
    m_outcome.reset();
    emit questionChanged();
    _showCurrent();
}

void FactPracticeScreenState::back()
{
    // The report depends on an answer and a running attempt, but the request to close goes out in
    // either case.
    if (m_outcome && m_journey && m_journey->attempt())
        m_journey->attempt()->sourceOpened(true);
    emit closeRequested();
}

void FactPracticeScreenState::closed()
{
    // The journey is not disposed of here; the destructor or the next load does that.
    if (m_journey)
        m_journey->abandon();
}
