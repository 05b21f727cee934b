#pragma once

#include "utils/clock.h"
#include "services/storage/preferences_store.h"
#include "utils/random_source.h"
#include "services/shell/navigator_observer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One named event parameter. Values handed to a sink are integers (qint64),
// reals (double), texts (QString) or lists (QVariantList).
struct AnalyticsParam {
    QString name;
    QVariant value;

    bool operator==(const AnalyticsParam &) const = default;
};
using AnalyticsParams = QList<AnalyticsParam>;

// Where events go when the platform has somewhere to send them. Delivery may
// finish later or fail; the service never lets a failure reach the caller.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual QCoro::Task<> logEvent(const QString &name, const AnalyticsParams &params) = 0;
};

// What events say about the running build and platform.
struct AnalyticsPlatform {
    QString appVersion;
    QString buildNumber;
    QString languageTag; // the platform locale, e.g. "en-GB"
    QString deviceModel; // "linux", "windows", ...
    QString osVersion;

    static AnalyticsPlatform current();
};

class AnalyticsService;
using AnalyticsServicePtr = std::shared_ptr<AnalyticsService>;

// Turns what the player does into analytics events with six common
// parameters, and keeps the three one-time marks. Without a sink every event
// is still assembled and then dropped; nothing ever fails a user action.
class AnalyticsService : public std::enable_shared_from_this<AnalyticsService> {
    struct Key {
        explicit Key() = default;
    };

public:
    struct Options {
        std::shared_ptr<PreferencesStore> preferences; // required
        std::shared_ptr<AnalyticsSink> sink; // none in the shipped configuration
        std::shared_ptr<Clock> clock; // required
        std::shared_ptr<RandomSource> random; // required
        std::optional<AnalyticsPlatform> platform; // default: AnalyticsPlatform::current()
    };

    AnalyticsService(Key, Options options, QString deviceId);

    // Reads (or makes) the install's analytics id. Preference failures reach
    // the caller.
    static QCoro::Task<AnalyticsServicePtr> create(Options options);

    // Runs `send` and waits at most `limit`; a time-out or any error prints one
    // debug line. Never throws.
    static QCoro::Task<> bestEffort(
        std::function<QCoro::Task<>()> send, std::chrono::milliseconds limit = kBestEffortLimit);

    // The events.
    QCoro::Task<> logAppFirstOpenOur();
    QCoro::Task<> maybeLogSecondSessionStart();
    QCoro::Task<> logSecondSessionStart(qint64 hours);
    QCoro::Task<> logActivationMoment();
    QCoro::Task<> logWelcomeScreenShown();
    QCoro::Task<> logWelcomeSkipped();
    QCoro::Task<> logTabSelected(const QString &fromTab, const QString &toTab, const QString &trigger);
    QCoro::Task<> logEngagementAskShown(const QString &askType);
    QCoro::Task<> logEngagementAskAccepted(const QString &askType);
    QCoro::Task<> logEngagementAskDismissed(const QString &askType);
    QCoro::Task<> logQuizStart(
        const QString &category, int quizLength, const QString &quizType = QStringLiteral("standard"));
    QCoro::Task<> logQuizComplete(const QString &category, qint64 durationSeconds, int score, int totalQuestions,
        bool isFirstQuiz = false, const QString &quizType = QStringLiteral("standard"));
    QCoro::Task<> logFirstQuizFollowup();
    QCoro::Task<> logDailyChallengeComplete(bool correct, int streakLength);
    // `verdict` is "up" or "down".
    QCoro::Task<> logQThumbs(qint64 questionId, const QString &quizType, const QString &verdict);
    QCoro::Task<> logTitleUpgrade(const QString &titleName, qint64 totalCorrect);
    QCoro::Task<> logStreakMilestone(int streakLength);
    QCoro::Task<> logBadgeUnlock(const QString &badgeName);

    // Question analytics.
    QCoro::Task<> logQuizQuestionShown(
        qint64 questionId, int qIndex, const QString &category, const QString &subcategory, const QString &quizType);
    QCoro::Task<> logQuestionAnswered(
        qint64 questionId, int qIndex, bool correct, qint64 timeMs, const QString &category, const QString &quizType);
    QCoro::Task<> logTwoTruthsLieAnswered(
        qint64 questionId, int qIndex, bool correct, qint64 timeMs, const QString &category, const QString &quizType);
    QCoro::Task<> logSliderAnswered(qint64 questionId, int qIndex, bool correct, qint64 timeMs, const QString &category,
        const QString &quizType, qint64 proximityPct);
    QCoro::Task<> logMatchAnswered(qint64 questionId, int qIndex, bool correct, qint64 timeMs, const QString &category,
        const QString &quizType, qint64 correctPairs);
    QCoro::Task<> logRankAnswered(qint64 questionId, int qIndex, bool correct, qint64 timeMs, const QString &category,
        const QString &quizType, qint64 correctPositions);

    // Hooks that emit no event.
    QCoro::Task<> logShareFact(qint64 questionId);
    QCoro::Task<> logShareScore(int score, int total);
    QCoro::Task<> logQuestionContextEvent(
        const QString &name, const AnalyticsParams &contextProperties, const AnalyticsParams &params = {});

    QString deviceId() const { return m_deviceId; }
    QString appVersion() const { return m_platform.appVersion; }
    QString buildNumber() const { return m_platform.buildNumber; }
    QString sessionId() const { return m_sessionId; }
    bool hasSink() const { return m_sink != nullptr; }

    // The observer the app's navigator is given, made at first use. It
    // records nothing: screens log their own events.
    NavigatorObserver *observer();

    static constexpr std::chrono::milliseconds kBestEffortLimit { 3000 };
    static constexpr std::chrono::minutes kSessionGap { 30 };
    static constexpr int kMaxParams = 25;

    static constexpr const char *kFirstOpenAtKey = "analytics_first_open_at_v1";
    static constexpr const char *kSecondSessionLoggedKey = "analytics_second_session_logged_v1";
    static constexpr const char *kFirstSessionDoneKey = "analytics_first_session_done_v1";
    // The install's own analytics id: never the id the device signs in with.
    static constexpr const char *kInstallIdKey = "analytics_install_id_v1";

private:
    friend class AnalyticsServiceProbe; // tests send events of their own names

    // Assembles one event and hands it to the sink. The session bookkeeping
    // happens before the first suspension, so events keep their call order.
    QCoro::Task<> _logEvent(QString name, AnalyticsParams params = {});
    QCoro::Task<> _initUserProperties();
    // The common and the event's parameters, or none when over the limit.
    std::optional<AnalyticsParams> _assemble(const QString &name, const AnalyticsParams &params);
    void _bumpActivity();
    QString _newSessionId() const;
    bool _firstSession();
    // Stores a one-time mark; false (with a debug line) when the store failed.
    bool _storeMark(const char *key, const std::function<void()> &write);

    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<AnalyticsSink> m_sink;
    std::shared_ptr<Clock> m_clock;
    AnalyticsPlatform m_platform;
    QString m_deviceId;
    QString m_sessionId;
    QDateTime m_lastActivity;
    std::optional<bool> m_isFirstSession;
    std::unique_ptr<NavigatorObserver> m_observer;
};
