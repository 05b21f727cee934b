#include "widgets/daily/daily_challenge_loader.h"

#include "services/content/content_sync_service.h"
#include "services/content/question_service.h"
#include "services/progress/stats_service.h"
#include "utils/clock.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

QCoro::Task<std::optional<DailyChallengeToday>> DailyChallengeLoader::load(DailyChallengeToday shown,
                                                                           std::function<bool()> current) const
{
    const DailyChallengeLink::Parts parts = m_parts;
    DailyChallengeToday today = std::move(shown);
    try {
        DailyChallengeData data = co_await parts.stats->getDailyChallengeData();
        if (!current())
            co_return std::nullopt;
        today.data = data;
        today.question = nullptr;
        today.practice = false;
        if (today.data.completedToday(parts.clock->nowUtc()))
            co_return today;
        // A newly stored bundle makes the bank read it again.
        std::shared_ptr<ContentSyncService> sync = parts.contentSync;
        std::shared_ptr<QuestionService> questions = parts.questions;
        auto syncing = std::make_shared<QCoro::Task<bool>>(sync->syncIfNewer());
        const std::optional<qint64> challengeId = co_await sync->fetchDailyChallenge();
        if (!current())
            co_return std::nullopt;
        today.challengeDate = sync->dailyChallengeDate();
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
        if (!current())
            co_return std::nullopt;
        if (!question) {
            today.practice = true;
            question = co_await sync->practiceForToday(bank);
            if (!current())
                co_return std::nullopt;
        }
        today.question = question;
    } catch (const std::exception &error) {
        qCDebug(lcContent) << "Daily challenge load failed:" << error.what();
    }
    co_return today;
}
