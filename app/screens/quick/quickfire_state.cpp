#include "screens/quick/quickfire_state.h"

#include "utils/guarded_start.h"
#include "utils/log.h"

QuickfireState::QuickfireState(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kTick);
    connect(&m_timer, &QTimer::timeout, this, &QuickfireState::_tick);
}

QuickfireState::~QuickfireState()
{
    m_timer.stop();
    if (m_journey)
        m_journey->dispose();
}

void QuickfireState::setData(PlayDataLink *link)
{
    if (m_link == link)
        return;
    m_link = link;
    m_data = link ? std::optional<PlayData>(link->data()) : std::nullopt;
    emit servicesChanged();
}

QString QuickfireState::questionText() const
{
    return hasQuestion() ? m_questions.at(m_index)->question : QString();
}

QStringList QuickfireState::options() const
{
    return hasQuestion() ? m_questions.at(m_index)->options : QStringList();
}

void QuickfireState::start()
{
    QPointer<QuickfireState> self(this);
    startGuarded("quickfire start", [self]() -> QCoro::Task<> {
        if (self)
            {
            QCoro::Task<> awaited = self->_loadAndStart();
            co_await std::move(awaited);
        }
    });
}

void QuickfireState::playAgain()
{
    m_timer.stop();
    m_index = 0;
    m_score = 0;
    m_answered = 0;
    m_finished = false;
    m_locked = false;
    m_lastVerdict = false;
    m_loading = true;
    m_timeLeft = kRunTime;
    emit changed();
    emit timeChanged();
    start();
}

QCoro::Task<> QuickfireState::_loadAndStart()
{
    const int run = ++m_run;
    if (m_journey) {
        m_journey->dispose();
        m_journey.reset();
    }
    QPointer<QuickfireState> self(this);
    QList<QuestionPtr> pool;
    if (m_data && m_data->loadQuestions) {
        try {
            QCoro::Task<QList<QuestionPtr>> loading = m_data->loadQuestions();
            const QList<QuestionPtr> bank = co_await std::move(loading);
            pool = QuickRun::twoOptionPool(bank);
        } catch (const std::exception &error) {
            // An empty run: the page says so and offers the way back.
            qCDebug(lcQuiz) << "quickfire questions unavailable:" << error.what();
        }
    }
    if (!self || run != m_run)
        co_return;
    QuickRun::shuffle(pool, m_random.get());
    m_questions = pool.mid(0, kRunLength);
    m_loading = false;
    m_roundStartedAt = m_clock->monotonicMs();
    m_timeLeft = kRunTime;
    emit changed();
    emit timeChanged();
    m_journey = QuickRun::makeJourney(m_analytics, m_lifecycle, QStringLiteral("quickfire"));
    if (m_analytics && m_analytics->service()) {
        const auto analytics = m_analytics->service();
        startGuarded("quickfire start event", [analytics]() -> QCoro::Task<> {
            QCoro::Task<> sending = AnalyticsService::bestEffort([analytics]() {
                return analytics->logQuizStart(QStringLiteral("all"), kRunLength, QStringLiteral("quickfire"));
            });
            co_await std::move(sending);
        });
    }
    m_timer.start();
}

void QuickfireState::_tick()
{
    if (m_finished || m_loading)
        return;
    const std::chrono::milliseconds left = kRunTime - std::chrono::milliseconds(m_clock->monotonicMs() - m_roundStartedAt);
    if (left.count() > 0) {
        m_timeLeft = left;
        emit timeChanged();
        return;
    }
    m_timer.stop();
    m_timeLeft = std::chrono::milliseconds(0);
    emit timeChanged();
    _finishRound();
}

void QuickfireState::_prepareCurrent()
{
    if (m_journey && hasQuestion())
        m_journey->prepare(QuestionAnalyticsContext::fromQuestion(m_questions.at(m_index)), m_index);
}

void QuickfireState::noteShown(int questionIndex)
{
    if (m_finished || m_locked || m_loading || questionIndex != m_index || !m_journey || !hasQuestion())
        return;
    _prepareCurrent();
    if (const auto attempt = m_journey->attempt())
        attempt->shown();
}

void QuickfireState::answer(int questionIndex, int option)
{
    if (m_finished || m_locked || m_loading || !hasQuestion() || questionIndex != m_index)
        return;
    const QuestionPtr question = m_questions.at(m_index);
    const bool right = option == question->correctIndex;
    if (m_journey) {
        _prepareCurrent();
        if (!m_journey->answer(right))
            return;
    }
    if (m_feedback) {
        if (right)
            m_feedback->correct();
        else
            m_feedback->wrong();
    }
    m_locked = true;
    m_lastVerdict = right;
    if (right)
        ++m_score;
    ++m_answered;
    emit changed();
    QPointer<QuickfireState> self(this);
    const int run = m_run;
    startGuarded("quickfire pause", [self, run]() -> QCoro::Task<> {
        if (self)
            {
            QCoro::Task<> awaited = self->_pauseThenAdvance(run);
            co_await std::move(awaited);
        }
    });
}

QCoro::Task<> QuickfireState::_pauseThenAdvance(int run)
{
    QPointer<QuickfireState> self(this);
    std::shared_ptr<Clock> clock = m_clock;
    {
            QCoro::Task<> awaited = clock->delay(kPause);
            co_await std::move(awaited);
        }
    if (!self || run != m_run || m_finished)
        co_return;
    ++m_index;
    m_locked = false;
    emit changed();
    if (m_index >= m_questions.size()) {
        m_timer.stop();
        _finishRound();
    }
}

void QuickfireState::_finishRound()
{
    if (m_finished)
        return;
    const qint64 seconds = (m_clock->monotonicMs() - m_roundStartedAt) / 1000;
    if (m_journey)
        m_journey->complete();
    m_finished = true;
    emit changed();
    if (m_analytics && m_analytics->service()) {
        const auto analytics = m_analytics->service();
        const int score = m_score;
        const int answered = m_answered;
        startGuarded("quickfire complete event", [analytics, seconds, score, answered]() -> QCoro::Task<> {
            QCoro::Task<> sending = analytics->logQuizComplete(
                QStringLiteral("all"), seconds, score, answered, false, QStringLiteral("quickfire"));
            co_await std::move(sending);
        });
    }
}

void QuickfireState::leave()
{
    m_timer.stop();
    if (m_journey)
        m_journey->abandon();
}
