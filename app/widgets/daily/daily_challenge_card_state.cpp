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

#include <QRandomGenerator>
#include <QUrl>

void DailyChallengeCardState::setLink(DailyChallengeLink *link)
{
    if (m_link == link)
        return;
    m_link = link;
    emit linkChanged();
}

QString DailyChallengeCardState::view() const
{
    if (m_loading)
        return QStringLiteral("loading");
    if (m_link && m_link->parts().clock && m_data.completedToday(m_link->parts().clock->nowUtc()))
        return QStringLiteral("completed");
    if (!m_question)
        return QStringLiteral("unavailable");
    return QStringLiteral("available");
}

QString DailyChallengeCardState::_todayIso() const
{
    const QDateTime now = m_link && m_link->parts().clock ? m_link->parts().clock->nowUtc()
                                                           : QDateTime::currentDateTimeUtc();
    return now.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString DailyChallengeCardState::challengeDate() const
{
    return m_challengeDate.value_or(_todayIso());
}

QString DailyChallengeCardState::completedLine() const
{
    if (m_data.streak >= 2)
        return QString::number(m_data.streak) + QStringLiteral("-day daily streak");
    return QStringLiteral("Come back tomorrow.");
}

QVariant DailyChallengeCardState::selectedIndex() const
{
    if (!m_outcome || !m_outcome->selectedIndex())
        return {};
    return *m_outcome->selectedIndex();
}

QString DailyChallengeCardState::sourceUrl() const
{
    if (!m_question)
        return {};
    const QUrl url(m_question->dataSource, QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
    return web ? m_question->dataSource : QString();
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
    const DailyChallengeLink::Parts parts = m_link ? m_link->parts() : DailyChallengeLink::Parts{};
    auto finish = [&] {
        if (self && self->m_generation == generation) {
            self->m_loading = false;
            emit self->challengeChanged();
        }
    };
    if (!parts.stats || !parts.contentSync || !parts.questions) {
        finish();
        co_return;
    }
    try {
        DailyChallengeData data = co_await parts.stats->getDailyChallengeData();
        if (!self || self->m_generation != generation)
            co_return;
        m_data = data;
        m_question = nullptr;
        m_isPractice = false;
        if (m_data.completedToday(parts.clock->nowUtc())) {
            finish();
            co_return;
        }
        // The bundle sync runs beside the request; a newly stored bundle
        // makes the bank read it again.
        auto syncDone = std::make_shared<std::optional<bool>>();
        std::shared_ptr<ContentSyncService> sync = parts.contentSync;
        std::shared_ptr<QuestionService> questions = parts.questions;
        auto syncing = std::make_shared<QCoro::Task<bool>>(sync->syncIfNewer());
        const std::optional<qint64> challengeId = co_await sync->fetchDailyChallenge();
        if (!self || self->m_generation != generation)
            co_return;
        m_challengeDate = sync->dailyChallengeDate();
        QuestionPtr question = sync->dailyQuestion();
        QList<QuestionPtr> bank;
        if (question) {
            startGuarded("daily background sync", [syncing, questions]() -> QCoro::Task<> {
                const bool stored = co_await std::move(*syncing);
                if (stored)
                    questions->invalidateCache();
            });
        } else {
            bool stored = false;
            try {
                stored = co_await std::move(*syncing);
            } catch (const std::exception &error) {
                qCDebug(lcContent) << "Daily challenge sync failed:" << error.what();
            }
            if (stored)
                questions->invalidateCache();
            bank = co_await questions->loadQuestions();
            if (challengeId) {
                for (const QuestionPtr &candidate : std::as_const(bank)) {
                    if (candidate && candidate->id == *challengeId) {
                        question = candidate;
                        break;
                    }
                }
            }
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (!question) {
            m_isPractice = true;
            question = co_await sync->practiceForToday(bank);
            if (!self || self->m_generation != generation)
                co_return;
        }
        m_question = question;
    } catch (const std::exception &error) {
        // The card then offers "Try again" instead of spinning.
        qCDebug(lcContent) << "Daily challenge load failed:" << error.what();
    }
    finish();
}

void DailyChallengeCardState::answer(const QuestionOutcome &outcome)
{
    if (m_answered || !m_question)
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
    const DailyChallengeLink::Parts parts = m_link ? m_link->parts() : DailyChallengeLink::Parts{};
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
    if (m_isPractice || !parts.contentSync || !parts.deviceIds) {
        m_loadingStats = false;
        emit answerChanged();
        co_return;
    }
    const QString date = challengeDate();
    const qint64 questionId = m_question->id;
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
    const DailyChallengeLink::Parts parts = m_link ? m_link->parts() : DailyChallengeLink::Parts{};
    if (!parts.stats)
        co_return;
    const QString date = challengeDate();
    const QuestionPtr question = m_question;
    const DailyChallengeData record = co_await parts.stats->completeDailyChallenge(date, correct);
    if (record.lastCompletedDate == date) {
        if (question && parts.questions) {
            QList<qint64> seen{question->id};
            co_await parts.questions->markAsSeen(std::move(seen));
        }
        if (parts.statsProvider)
            co_await parts.statsProvider->refreshAfterPlay();
        if (!self)
            co_return;
        self->m_data = record;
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
    if (!m_answered || m_loadingStats || !m_question)
        return {};
    return communityLineFor(m_stats ? std::optional<qint64>(m_stats->totalAnswers) : std::nullopt, answerCorrect(),
                            m_question->id);
}

QString DailyChallengeCardState::communityLineFor(std::optional<qint64> count, bool correct, qint64 seed)
{
    if (count && *count > 1)
        return QString::number(*count) + QStringLiteral(" people answered today. ")
            + (correct ? QStringLiteral("Nice one!") : QStringLiteral("Fresh question tomorrow."));
    static const QStringList shortRight{QStringLiteral("Nice one!"), QStringLiteral("Got it!"),
                                        QStringLiteral("Spot on."), QStringLiteral("Solid call.")};
    static const QStringList shortWrong{QStringLiteral("Better luck tomorrow!"),
                                        QStringLiteral("No worries. Tomorrow's a new one."),
                                        QStringLiteral("Close call."),
                                        QStringLiteral("Tough one. There's always tomorrow.")};
    static const QStringList firstRight{QStringLiteral("You're the first to answer today. Nice one!"),
                                        QStringLiteral("First answer of the day, and you got it right."),
                                        QStringLiteral("You kicked off today's challenge. Spot on.")};
    static const QStringList firstWrong{QStringLiteral("You're the first to try today's challenge. Tough one!"),
                                        QStringLiteral("First in. Better luck on tomorrow's."),
                                        QStringLiteral("You were the trailblazer today. Catch the next one."),
                                        QStringLiteral("First to answer today. The streak's all yours to start.")};
    const bool first = count && *count == 1;
    const QStringList &lines = first ? (correct ? firstRight : firstWrong) : (correct ? shortRight : shortWrong);
    QRandomGenerator generator(quint32(quint64(seed) & 0xffffffffu));
    return lines.at(int(generator.bounded(quint32(lines.size()))));
}

void DailyChallengeCardState::share()
{
    if (!m_question || !m_link || !m_link->parts().shareCards)
        return;
    std::shared_ptr<ShareCardService> cards = m_link->parts().shareCards;
    QuestionPtr question = m_question;
    startGuarded("daily challenge share", [cards, question]() -> QCoro::Task<> {
        QCoro::Task<> sharing = cards->shareFactCard(question);
        co_await std::move(sharing);
    });
}

void DailyChallengeCardState::openSource()
{
    const QString address = sourceUrl();
    if (address.isEmpty() || !m_link || !m_link->parts().launcher)
        return;
    std::shared_ptr<UserFeedbackLauncher> launcher = m_link->parts().launcher;
    startGuarded("daily source link", [launcher, address]() -> QCoro::Task<> {
        co_await launcher->launchExternal(address);
    });
}
