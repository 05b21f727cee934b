#include "screens/quick/survival_state.h"

#include "utils/guarded_start.h"
#include "utils/log.h"

SurvivalState::SurvivalState(QObject *parent) : QObject(parent)
{
    m_runStartedAt = m_clock->monotonicMs();
}

SurvivalState::~SurvivalState()
{
    if (m_journey)
        m_journey->dispose();
}

void SurvivalState::setData(PlayDataLink *link)
{
    if (m_link == link)
        return;
    m_link = link;
    m_data = link ? std::optional<PlayData>(link->data()) : std::nullopt;
    emit servicesChanged();
}

QString SurvivalState::questionText() const
{
    return hasQuestion() ? m_questions.at(m_index)->question : QString();
}

QStringList SurvivalState::options() const
{
    return hasQuestion() ? m_questions.at(m_index)->options : QStringList();
}

void SurvivalState::start()
{
    QPointer<SurvivalState> self(this);
    startGuarded("survival start", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> starting = self->_loadAndStart();
        co_await std::move(starting);
    });
}

QCoro::Task<> SurvivalState::_loadAndStart()
{
    const int runNumber = ++m_runNumber;
    QPointer<SurvivalState> self(this);
    QList<QuestionPtr> pool;
    qint64 best = 0;
    if (m_data) {
        const PlayData data = *m_data;
        try {
            QCoro::Task<QList<QuestionPtr>> loading = data.loadQuestions();
            const QList<QuestionPtr> bank = co_await std::move(loading);
            pool = QuickRun::twoOptionPool(bank);
        } catch (const std::exception &error) {
            // An empty run: the page says so and offers the way back.
            qCDebug(lcQuiz) << "survival questions unavailable:" << error.what();
        }
        if (!self)
            co_return;
        try {
            QCoro::Task<qint64> reading = data.getBestSurvivalRun();
            best = co_await std::move(reading);
        } catch (const std::exception &error) {
            qCDebug(lcQuiz) << "best survival run unavailable:" << error.what();
        }
    }
    if (!self || runNumber != m_runNumber)
        co_return;
    QuickRun::shuffle(pool, m_random.get());
    m_questions = pool.mid(0, kRunLength);
    m_best = best;
    m_loading = false;
    m_runStartedAt = m_clock->monotonicMs();
    emit changed();
    m_journey = QuickRun::makeJourney(m_analytics, m_lifecycle, QStringLiteral("survival"));
    if (m_analytics && m_analytics->service()) {
        const auto analytics = m_analytics->service();
        startGuarded("survival start event", [analytics]() -> QCoro::Task<> {
            QCoro::Task<> sending = AnalyticsService::bestEffort([analytics]() {
                return analytics->logQuizStart(QStringLiteral("all"), kRunLength, QStringLiteral("survival"));
            });
            co_await std::move(sending);
        });
    }
}

void SurvivalState::_prepareCurrent()
{
    if (m_journey && hasQuestion())
        m_journey->prepare(QuestionAnalyticsContext::fromQuestion(m_questions.at(m_index)), m_index);
}

void SurvivalState::noteShown(int questionIndex)
{
    if (m_ended || m_locked || m_loading || questionIndex != m_index || !m_journey || !hasQuestion())
        return;
    _prepareCurrent();
    if (const auto attempt = m_journey->attempt())
        attempt->shown();
}

void SurvivalState::answer(int questionIndex, int option)
{
    if (m_ended || m_locked || m_loading || !hasQuestion() || questionIndex != m_index)
        return;
    const bool right = option == m_questions.at(m_index)->correctIndex;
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
        ++m_runLength;
    emit changed();
    QPointer<SurvivalState> self(this);
    const int runNumber = m_runNumber;
    startGuarded("survival pause", [self, runNumber, right]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> pausing = self->_pauseThenGoOn(runNumber, right);
        co_await std::move(pausing);
    });
}

QCoro::Task<> SurvivalState::_pauseThenGoOn(int runNumber, bool right)
{
    QPointer<SurvivalState> self(this);
    std::shared_ptr<Clock> clock = m_clock;
    QCoro::Task<> pausing = clock->delay(right ? kRightPause : kWrongPause);
    co_await std::move(pausing);
    if (!self || runNumber != m_runNumber || m_ended)
        co_return;
    if (!right) {
        _endRunGuarded();
        co_return;
    }
    ++m_index;
    m_locked = false;
    emit changed();
    if (m_index >= m_questions.size())
        _endRunGuarded();
}

void SurvivalState::_endRunGuarded()
{
    QPointer<SurvivalState> self(this);
    startGuarded("survival end", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> ending = self->_endRun();
        co_await std::move(ending);
    });
}

QCoro::Task<> SurvivalState::_endRun()
{
    if (m_ended)
        co_return;
    QPointer<SurvivalState> self(this);
    const int runNumber = m_runNumber;
    const qint64 seconds = (m_clock->monotonicMs() - m_runStartedAt) / 1000;
    if (m_journey)
        m_journey->complete();
    m_ended = true;
    m_locked = false;
    emit changed();
    const int runLength = m_runLength;
    // The completion is sent even when the page is left meanwhile.
    const AnalyticsServicePtr analytics = m_analytics ? m_analytics->service() : nullptr;
    bool isNewBest = false;
    if (m_data && m_data->recordSurvivalRun) {
        try {
            QCoro::Task<bool> recording = m_data->recordSurvivalRun(runLength);
            isNewBest = co_await std::move(recording);
        } catch (const std::exception &error) {
            qCDebug(lcQuiz) << "survival run not recorded:" << error.what();
        }
    }
    if (self && runNumber == m_runNumber && isNewBest) {
        m_newBest = true;
        m_best = runLength;
        emit changed();
    }
    if (analytics) {
        startGuarded("survival complete event", [analytics, seconds, runLength]() -> QCoro::Task<> {
            QCoro::Task<> sending = analytics->logQuizComplete(
                QStringLiteral("all"), seconds, runLength, runLength, false, QStringLiteral("survival"));
            co_await std::move(sending);
        });
    }
}

void SurvivalState::restart()
{
    if (m_journey)
        m_journey->dispose();
    m_journey = QuickRun::makeJourney(m_analytics, m_lifecycle, QStringLiteral("survival"));
    ++m_runNumber;
    m_index = 0;
    m_runLength = 0;
    m_ended = false;
    m_newBest = false;
    m_locked = false;
    QuickRun::shuffle(m_questions, m_random.get());
    m_runStartedAt = m_clock->monotonicMs();
    emit changed();
}

void SurvivalState::leave()
{
    if (m_journey)
        m_journey->abandon();
}
