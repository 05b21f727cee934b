#pragma once

#include "models/learning/daily_learning.h"
#include "services/content/bundle_bounds.h"
#include "models/quiz/question.h"
#include "utils/joinable_operation.h"
#include "utils/json_util.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class FoodReviewGameplayErasure;
class NakamaService;
class PreferencesStore;
class QuestionService;

// How many people answered the day's challenge (at least 1).
struct ChallengeStats {
    qint64 totalAnswers = 0;
};

// How many questions a recently published bundle introduced in the last week.
struct RecentContentInfo {
    qint64 count = 0;
};

struct ContentSyncOptions {
    std::shared_ptr<PreferencesStore> preferences; // required
    std::shared_ptr<Clock> clock; // required
    // Where "questions_cache.json" lives; empty: the app's own data folder.
    QString cacheFolder;
    std::chrono::milliseconds feedbackTimeout { 8000 };
    // Told before gameplay data is deleted; null: no food-review flow listens.
    std::shared_ptr<FoodReviewGameplayErasure> erasure;
    // A bundle above them, downloaded or cached, is refused and the bank
    // stays as it is; the older cached release above them is never read.
    BundleBounds bundleBounds;
};

// The gateway for server content and daily features: the question bundle
// and its cache, the daily challenge and its offline practice stand-in, the
// learning release and forum sections, challenge answers and counts,
// question feedback and the deletion of gameplay data on the server.
// Nothing here fails: a failure leaves one debug line and no result.
class ContentSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kCacheFileName = "questions_cache.json";
    static constexpr const char *kCachedVersionKey = "cached_release_version";
    static constexpr const char *kCachedChecksumKey = "cached_release_checksum";
    static constexpr const char *kCachedPublishedAtKey = "cached_release_published_at";
    static constexpr const char *kLegacyBundleKey = "cached_release_bundle_v1";
    static constexpr const char *kPracticeKey = "daily_practice_v1";

    static constexpr const char *kManifestRpc = "tamsel_content_manifest";
    static constexpr const char *kBundleRpc = "tamsel_content_bundle";
    static constexpr const char *kLearningRpc = "tamsel_learning_bundle";
    static constexpr const char *kDailyRpc = "tamsel_daily_challenge";
    static constexpr const char *kAnswerRpc = "tamsel_challenge_answer";
    static constexpr const char *kStatsRpc = "tamsel_challenge_stats";
    static constexpr const char *kFeedbackRpc = "tamsel_question_feedback";
    static constexpr const char *kPrivacyDeleteRpc = "tamsel_privacy_delete";

    ContentSyncService(std::shared_ptr<NakamaService> session, ContentSyncOptions options, QObject *parent = nullptr);
    ~ContentSyncService() override;

    // --- question bundle
    // True when a new bundle was cached. One sync at a time; later callers
    // get the running sync's answer.
    QCoro::Task<bool> syncIfNewer();
    // The cached bundle's UTF-8 text when its digest still matches.
    QCoro::Task<std::optional<QByteArray>> readCachedBundle();
    QCoro::Task<std::optional<RecentContentInfo>> recentContentInfo();
    // The question bank's reader of the cached bundle.
    std::function<QCoro::Task<std::optional<QByteArray>>()> cachedBundleReader();

    // --- daily and content
    // Today's challenge question id; sets dailyQuestion and dailyChallengeDate.
    QCoro::Task<std::optional<qint64>> fetchDailyChallenge();
    // The day's offline practice question (null when there is none); switches
    // to practice mode, in which no answer is sent.
    QCoro::Task<QuestionPtr> practiceForToday(QList<QuestionPtr> questions);
    QCoro::Task<std::optional<DailyLearningBinding>> fetchDailyLearning();
    QCoro::Task<std::optional<DailyForumSections>> fetchForumSections();
    QCoro::Task<std::optional<Json>> fetchLearningManifest();
    QCoro::Task<std::optional<Json>> fetchLearningBundle(std::optional<QString> version = std::nullopt);
    // `choiceIndex` is -1 when nothing was chosen.
    QCoro::Task<bool> recordChallengeAnswer(QString challengeDate, qint64 questionId, int choiceIndex);
    QCoro::Task<std::optional<ChallengeStats>> fetchChallengeStats(QString challengeDate);
    // `verdict` 1 helpful, -1 not helpful.
    QCoro::Task<QuestionFeedbackResult> submitQuestionFeedback(qint64 questionId, int verdict);
    // True only when the server confirmed the deletion and kept the account.
    QCoro::Task<bool> deleteRemoteGameplayData();
    // The build names a game server; without one every call above fails.
    bool serverConfigured() const;

    QuestionPtr dailyQuestion() const { return m_dailyQuestion; }
    std::optional<QString> dailyChallengeDate() const { return m_dailyChallengeDate; }
    bool practiceMode() const { return m_practiceMode; }

    // The cache file's path.
    QString cacheFilePath() const { return _cacheFile(); }

private:
    enum class ContentKind { manifest, bundle, learning, daily };

    QCoro::Task<std::optional<Json>> _contentRpc(ContentKind kind, std::optional<QString> version = std::nullopt);
    // With `maxAnswerBytes`, an answer above it throws instead of reading as none.
    QCoro::Task<std::optional<Json>> _nakamaRpc(QString id, Json payload = Json::object(),
                                                std::optional<qint64> maxAnswerBytes = std::nullopt);
    static QCoro::Task<bool> _runSync(QPointer<ContentSyncService> self);
    QCoro::Task<bool> _syncIfNewer();
    QCoro::Task<std::optional<Json>> _fetchManifest();
    QCoro::Task<std::optional<Json>> _fetchBundle(QString version);
    std::optional<QByteArray> _readCachedBundleNow();
    QString _cacheFile() const;
    QString _today() const;

    std::shared_ptr<NakamaService> m_session;
    ContentSyncOptions m_options;
    JoinableOperation<bool> m_sync;
    QuestionPtr m_dailyQuestion;
    std::optional<QString> m_dailyChallengeDate;
    bool m_practiceMode = false;
};

// The start-up step: syncs the question bundle and, when a new one was
// stored, drops the question bank's cache so the next load reads it.
QCoro::Task<bool> syncQuestionBundle(ContentSyncService *sync, QuestionService *questions);
