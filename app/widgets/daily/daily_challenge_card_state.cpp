#include "daily_challenge_card_state.h"

#include "providers/stats_provider.h"
#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/content/question_service.h"
#include "services/progress/stats_service.h"
#include "services/share/share_card_service.h"
#include "services/shell/feedback_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/clock.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

DailyChallengeCardDeps DailyChallengeCardState::resolveDeps(ServiceLocator &services)
{
    return {.link = services.get<DailyChallengeLink>().get(),
            .random = services.get<RandomLink>().get(),
            .firstFrame = services.get<FirstFrameGate>().get()};
}

QString DailyChallengeCardState::view() const
{
    if (m_loading)
        return QStringLiteral("loading");
    if (m_today.data.completedToday(parts().clock->nowUtc()))
        return QStringLiteral("completed");
    if (!m_today.question)
        return QStringLiteral("unavailable");
    return QStringLiteral("available");
}

QString DailyChallengeCardState::challengeDate() const
{
    return m_today.challengeDate.value_or(parts().clock->nowUtc().toUTC().date().toString(QStringLiteral("yyyy-MM-dd")));
}

QVariant DailyChallengeCardState::selectedIndex() const
{
    if (!m_outcome || !m_outcome->selectedIndex())
        return {};
    return *m_outcome->selectedIndex();
}

QString DailyChallengeCardState::sourceUrl() const
{
    return m_today.question ? DailyChallengeTexts::sourceUrl(m_today.question->dataSource) : QString();
}

void DailyChallengeCardState::reload()
{
    ++m_generation;
    m_loading = true;
    m_answered = false;
    m_outcome.reset();
    m_stats.reset();
    m_loadingStats = false;
    emit challengeChanged();
    emit answerChanged();
    QPointer<DailyChallengeCardState> self(this);
    startGuarded("daily challenge load", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_load();
    });
}

QCoro::Task<> DailyChallengeCardState::_load()
{
    QPointer<DailyChallengeCardState> self(this);
    const quint64 generation = m_generation;
    const auto current = [self, generation] { return self && self->m_generation == generation; };
    const DailyChallengeLoader loader(parts());
    std::optional<DailyChallengeToday> today = co_await loader.load(m_today, current);
    if (!current() || !today)
        co_return;
    m_today = std::move(*today);
    m_loading = false;
    emit challengeChanged();
}

void DailyChallengeCardState::answer(const QuestionOutcome &outcome)
{
    if (m_answered || !m_today.question)
        return;
    QPointer<DailyChallengeCardState> self(this);
    startGuarded("daily challenge answer", [self, outcome]() -> QCoro::Task<> {
        if (self)
            co_await self->_onAnswered(outcome);
    });
}

QCoro::Task<> DailyChallengeCardState::_onAnswered(QuestionOutcome outcome)
{
    if (m_answered)
        co_return;
    QPointer<DailyChallengeCardState> self(this);
    const quint64 generation = m_generation;
    const DailyChallengeLink::Parts parts = this->parts();
    if (parts.feedback) {
        if (outcome.correct())
            parts.feedback->correct();
        else
            parts.feedback->wrong();
    }
    m_answered = true;
    m_outcome = outcome;
    m_loadingStats = true;
    emit answerChanged();
    if (m_today.practice) {
        m_loadingStats = false;
        emit answerChanged();
        co_return;
    }
    const QString date = challengeDate();
    const qint64 questionId = m_today.question->id;
    std::optional<ChallengeStats> stats;
    try {
        co_await parts.deviceIds->get();
        const bool recorded
            = co_await parts.contentSync->recordChallengeAnswer(date, questionId, outcome.selectedIndex().value_or(-1));
        if (recorded)
            stats = co_await parts.contentSync->fetchChallengeStats(date);
    } catch (const std::exception &error) {
        qCDebug(lcContent) << "Daily challenge answer failed:" << error.what();
    }
    if (!self || self->m_generation != generation)
        co_return;
    m_stats = stats;
    m_loadingStats = false;
    emit answerChanged();
}

void DailyChallengeCardState::done()
{
    if (!m_answered)
        return;
    const bool correct = answerCorrect();
    QPointer<DailyChallengeCardState> self(this);
    startGuarded("daily challenge completion", [self, correct]() -> QCoro::Task<> {
        if (self)
            co_await self->_markComplete(correct);
    });
}

QCoro::Task<> DailyChallengeCardState::_markComplete(bool correct)
{
    QPointer<DailyChallengeCardState> self(this);
    const DailyChallengeLink::Parts parts = this->parts();
    const QString date = challengeDate();
    const QuestionPtr question = m_today.question;
    const DailyChallengeData record = co_await parts.stats->completeDailyChallenge(date, correct);
    if (record.lastCompletedDate == date) {
        if (question) {
            QList<qint64> seen{question->id};
            co_await parts.questions->markAsSeen(std::move(seen));
        }
        if (parts.statsProvider)
            co_await parts.statsProvider->refreshAfterPlay();
        if (!self)
            co_return;
        self->m_today.data = record;
        emit self->challengeChanged();
        if (parts.analytics)
            co_await parts.analytics->logDailyChallengeComplete(correct, int(record.streak));
        co_return;
    }
    if (self)
        self->reload();
}

QString DailyChallengeCardState::communityLine() const
{
    if (!m_answered || m_loadingStats || !m_today.question)
        return {};
    return DailyChallengeTexts::communityLine(m_stats ? std::optional<qint64>(m_stats->totalAnswers) : std::nullopt,
                                              answerCorrect(), m_today.question->id);
}

void DailyChallengeCardState::share()
{
    // No share cards in a build that cannot share.
    std::shared_ptr<ShareCardService> cards = parts().shareCards;
    if (!m_today.question || !cards)
        return;
    QuestionPtr question = m_today.question;
    startGuarded("daily challenge share", [cards, question]() -> QCoro::Task<> {
        QCoro::Task<> sharing = cards->shareFactCard(question);
        co_await std::move(sharing);
    });
}

void DailyChallengeCardState::openSource()
{
    const QString address = sourceUrl();
    std::shared_ptr<UserFeedbackLauncher> launcher = parts().launcher;
    if (address.isEmpty() || !launcher)
        return;
    startGuarded("daily source link", [launcher, address]() -> QCoro::Task<> {
        co_await launcher->launchExternal(address);
    });
}
