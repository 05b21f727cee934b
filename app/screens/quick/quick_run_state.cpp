/*
 * Drives one quick run from loading to the last answer. `start` loads and shuffles the questions
 * and shows the first; `answer` judges a choice, locks the question and waits out a pause, after
 * which `pauseEnded` decides how the run goes on, with `advance` and `unlock` as the steps for it.
 * The index, the lock and the run number are shared by all of these. Since tasks can outlast the
 * page or the run, they check a QPointer and the run number after waiting.
 */
#include "screens/quick/quick_run_state.h"

#include "models/quiz/answer_judge.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/unit_spacing.h"

QuickRunState::QuickRunState(QObject *parent) : QObject(parent), m_options(this) {}

QuickRunState::~QuickRunState()
{
    if (m_journey)
        m_journey->dispose();
}

QuickRunDeps QuickRunState::resolveDeps(ServiceLocator &services)
{
    // The play data is optional: without it `_loadAndStart` ends in an empty run, not a failure.
    const std::shared_ptr<PlayDataLink> play = services.find<PlayDataLink>();
    return {.play = play ? std::optional<PlayData>(play->data()) : std::nullopt,
            .feedback = services.get<FeedbackService>().get(),
            .lifecycle = services.get<AppLifecycle>().get(),
            .analytics = services.find<AnalyticsLink>().get()};
}

QString QuickRunState::questionText() const
{
    return hasQuestion() ? keepNumbersWithUnits(m_questions.at(m_index)->question) : QString();
}

AnalyticsServicePtr QuickRunState::analyticsService() const
{
    return deps().analytics ? deps().analytics->service() : nullptr;
}

void QuickRunState::newJourney()
{
    // The old journey is disposed of explicitly before its replacement is made.
    if (m_journey)
        m_journey->dispose();
    m_journey = QuickRun::makeJourney(analyticsService(), deps().lifecycle, quizType(), m_clock);
}

void QuickRunState::showQuestion()
{
    // Without a current question, as past the last one, the rows stay empty, so the old options
    // are cleared and the page is still told.
    QList<QuickOption> rows;
    if (hasQuestion()) {
        const QStringList texts = m_questions.at(m_index)->options;
        for (int i = 0; i < texts.size(); ++i)
            rows << QuickOption{texts[i], QuickRun::isPositiveOption(i, texts[i])};
    }
    m_options.setItems(std::move(rows));
    emit questionChanged();
}

void QuickRunState::start()
{
    QPointer<QuickRunState> self(this);
    startGuarded("quick run start", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> starting = self->_loadAndStart();
        co_await std::move(starting);
    });
}

QCoro::Task<> QuickRunState::_loadAndStart()
{
    // Each load takes a new number. If `start` is called again while this one waits, the older
    // load finds a different `m_run` below and stops before it overwrites the newer run.
    const int run = ++m_run;
    if (m_journey) {
        m_journey->dispose();
        m_journey.reset();
    }
    QPointer<QuickRunState> self(this);
    QList<QuestionPtr> pool;
    if (playData() && playData()->clock && playData()->random) {
        // A copy kept in the coroutine, so the loader, clock and random source stay usable across
        // the waits.
        const PlayData data = *playData();
        if (data.loadQuestions) {
            try {
                QCoro::Task<QList<QuestionPtr>> loading = data.loadQuestions();
                const QList<QuestionPtr> bank = co_await std::move(loading);
                pool = QuickRun::twoOptionPool(bank);
            } catch (const std::exception &error) {
                // An empty run: the page says so and offers the way back.
                qCDebug(lcQuiz) << quizType() << "questions unavailable:" << error.what();
            }
            if (!self)
                co_return;
        }
        // Runs even when the questions failed to load, since that error was caught above.
        QCoro::Task<> extras = loadExtras(data);
        co_await std::move(extras);
        if (!self)
            co_return;
        m_clock = data.clock;
        m_random = data.random;
    } else {
        qCDebug(lcQuiz) << quizType() << "run without its play data, clock and random source";
    }
    // Nothing of the run's visible state has been changed up to here, so a load that was overtaken
    // leaves no trace on the page.
    if (!self || run != m_run)
        co_return;
    if (m_random)
        QuickRun::shuffle(pool, m_random.get());
    // Shuffling comes before the cut, so the run is drawn from the whole pool and not from its
    // first questions. With 200 in the pool and a run length of 20, any of the 200 can appear; a
    // smaller pool gives a shorter run.
    m_questions = pool.mid(0, runLength());
    m_index = 0;
    m_loading = false;
    m_startedAt = nowMs();
    // Without a clock there is nothing to time: the page shows an empty run.
    if (m_clock)
        runStarted();
    emit phaseChanged();
    showQuestion();
    m_journey = QuickRun::makeJourney(analyticsService(), deps().lifecycle, quizType(), m_clock);
    if (const auto analytics = analyticsService()) {
        const QString type = quizType();
        const int length = runLength();
        startGuarded("quick run start event", [analytics, type, length]() -> QCoro::Task<> {
            QCoro::Task<> sending = AnalyticsService::bestEffort([analytics, type, length]() {
                return analytics->logQuizStart(QStringLiteral("all"), length, type);
            });
            co_await std::move(sending);
        });
    }
}

void QuickRunState::_prepareCurrent()
{
    if (m_journey && hasQuestion())
        m_journey->prepare(QuestionAnalyticsContext::fromQuestion(m_questions.at(m_index)), m_index);
}

void QuickRunState::noteShown(int questionIndex)
{
    // The page names the question it has shown. A late report for an earlier question no longer
    // matches `m_index` and is dropped, so it cannot count for the current one.
    if (over() || m_locked || m_loading || questionIndex != m_index || !m_journey || !hasQuestion())
        return;
    _prepareCurrent();
    if (const auto attempt = m_journey->attempt())
        attempt->shown();
}

void QuickRunState::answer(int questionIndex, int option)
{
    // The lock makes a second tap during the pause do nothing, and the index check drops a tap
    // meant for a question already replaced.
    if (over() || m_locked || m_loading || !hasQuestion() || questionIndex != m_index)
        return;
    const QuestionPtr question = m_questions.at(m_index);
    const bool right = AnswerJudge::judge(*question, GivenAnswer::choice(option)).correct();
    if (m_journey) {
        // Prepared here as well, because an answer can arrive without `noteShown` having run. If
        // the journey refuses the answer, it has no effect at all: no sound, no lock, no count.
        _prepareCurrent();
        if (!m_journey->answer(right))
            return;
    }
    if (right)
        deps().feedback->correct();
    else
        deps().feedback->wrong();
    // The lock and verdict are set before `counted` and the signal, so both see the finished state
    // of this answer.
    m_locked = true;
    m_lastVerdict = right;
    counted(right);
    emit lockChanged();
    QPointer<QuickRunState> self(this);
    // The number of this run goes with the pause, so a pause left over from an earlier run cannot
    // move a newer one on.
    const int run = m_run;
    startGuarded("quick run pause", [self, run, right]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> pausing = self->_pauseThenGoOn(run, right);
        co_await std::move(pausing);
    });
}

QCoro::Task<> QuickRunState::_pauseThenGoOn(int run, bool right)
{
    QPointer<QuickRunState> self(this);
    // The local copy keeps the clock alive for the wait even if `m_clock` is replaced meanwhile.
    std::shared_ptr<Clock> clock = m_clock;
    if (clock) {
        // Tied to this state: a run closed mid-pause ends its wait instead of
        // leaving the frame suspended.
        QCoro::Task<> pausing = clock->delay(pauseAfter(right), this);
        co_await std::move(pausing);
    }
    // The run may also have ended during the pause, in which case `pauseEnded` must not be called.
    if (!self || run != m_run || over())
        co_return;
    pauseEnded(right);
}

bool QuickRunState::advance()
{
    ++m_index;
    m_locked = false;
    emit lockChanged();
    showQuestion();
    // True once the questions are used up: in a run of 20, moving on from index 19 gives 20 and
    // returns true. The index then stays one past the end, and the caller decides what follows.
    return m_index >= m_questions.size();
}

void QuickRunState::unlock()
{
    // The index stays, so the same question can be answered again.
    m_locked = false;
    emit lockChanged();
}

void QuickRunState::resetRun(bool loading)
{
    m_index = 0;
    m_locked = false;
    m_lastVerdict = false;
    m_loading = loading;
    emit lockChanged();
    emit phaseChanged();
}

void QuickRunState::reshuffle()
{
    // Reorders the questions this run already has, without loading or drawing new ones. The index
    // is not reset here, so the question shown is whichever now sits at `m_index`.
    if (m_random)
        QuickRun::shuffle(m_questions, m_random.get());
    m_startedAt = nowMs();
    showQuestion();
}

void QuickRunState::leave()
{
    // The journey is marked as abandoned but still held; the next load or the destructor disposes
    // of it.
    if (m_journey)
        m_journey->abandon();
}
