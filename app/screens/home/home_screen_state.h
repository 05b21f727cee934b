#pragma once

#include "models/progress/score_record.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "screens/home/play_data.h"
#include "services/analytics/analytics_link.h"
#include "services/shell/feedback_service.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

// The home screen's data: recent scores, question counts, today's daily
// preview and the weak-spot count; their loads, the pull-to-refresh and the
// streak-freeze notice. Loads that fail keep what was there.
class HomeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayDataLink *data READ data WRITE setData NOTIFY servicesChanged)
    Q_PROPERTY(StatsProvider *statsProvider READ statsProvider WRITE setStatsProvider NOTIFY servicesChanged)
    Q_PROPERTY(FeedbackService *feedback MEMBER m_feedback NOTIFY servicesChanged)
    Q_PROPERTY(QuizProvider *quizProvider MEMBER m_quizProvider NOTIFY servicesChanged)
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(QVariantList scoreRows READ scoreRows NOTIFY changed)
    Q_PROPERTY(QVariantList latestScoreRows READ latestScoreRows NOTIFY changed)
    Q_PROPERTY(QString dailyPreviewText READ dailyPreviewText NOTIFY changed)
    Q_PROPERTY(int weakSpotCount READ weakSpotCount NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY heroChanged)
public:
    static constexpr int kWeakSpotLimit = 99;
    static constexpr std::chrono::milliseconds kRefreshMinimum{900};

    explicit HomeScreenState(QObject *parent = nullptr);

    PlayDataLink *data() const { return m_link; }
    void setData(PlayDataLink *link);
    // For tests: the data without a link.
    void setPlayData(PlayData data);
    StatsProvider *statsProvider() const { return m_statsProvider; }
    void setStatsProvider(StatsProvider *provider);
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }

    const QList<ScoreRecord> &scores() const { return _scores; }
    const CategoryCounts &categoryCounts() const { return _categoryCounts; }
    QVariantList scoreRows() const;
    QVariantList latestScoreRows() const;
    QString dailyPreviewText() const { return _dailyPreviewText.value_or(QString()); }
    const std::optional<QString> &dailyPreview() const { return _dailyPreviewText; }
    int weakSpotCount() const { return _weakSpotCount; }
    bool refreshing() const { return m_refreshing; }

    // Dashboard from 720 by 480 of content space; the list below either.
    Q_INVOKABLE static bool usesDashboard(double width, double height);
    // The notice text for a pending streak freeze; empty when none is pending.
    static QString freezeToastText(const StreakData &streak);
    // The hero card's texts and values for `totalCorrect` and `streak`:
    // "title", "progress", "nextText", "countText", "streakLabel", "streak",
    // "freezes".
    static QVariantMap heroFor(qint64 totalCorrect, const StreakData &streak);
    QVariantMap hero() const;

    // The four loads, started together without waiting.
    Q_INVOKABLE void startLoads();
    Q_INVOKABLE void reloadScores();
    // After a category quiz: the scores, then the statistics provider.
    Q_INVOKABLE void afterQuiz();
    // After the weak-spots review: the count, then the scores.
    Q_INVOKABLE void afterWeakSpots();
    // Plays the freeze cue and returns the notice text once; empty when none.
    Q_INVOKABLE QString takeFreezeToast();
    // The weak-spots review: `weakSpotsReady` to open the quiz, or
    // `weakSpotsFailed` with the provider's error text.
    Q_INVOKABLE void startWeakSpots();
    QCoro::Task<> _startWeakSpots();
    // Pull-to-refresh; `refreshFinished` always follows.
    Q_INVOKABLE void refresh();

    QCoro::Task<> _loadScores();
    QCoro::Task<> _loadCategoryCounts();
    QCoro::Task<> _loadDailyPreview();
    QCoro::Task<> _loadWeakSpotCount();
    // Throws the first failing step's error, once the minimum time has passed.
    QCoro::Task<> _refreshHome();

signals:
    void servicesChanged();
    void changed();
    void refreshingChanged();
    void refreshFinished(bool ok);
    void heroChanged();
    void weakSpotsReady();
    void weakSpotsFailed(const QString &text);

private:
    QCoro::Task<> _refreshSteps();

    QPointer<PlayDataLink> m_link;
    std::optional<PlayData> m_data;
    QPointer<StatsProvider> m_statsProvider;
    QPointer<FeedbackService> m_feedback;
    QPointer<QuizProvider> m_quizProvider;
    QPointer<AnalyticsLink> m_analytics;
    bool m_startingWeakSpots = false;
    std::shared_ptr<Clock> m_clock = Clock::system();
    bool m_refreshing = false;

    QList<ScoreRecord> _scores;
    CategoryCounts _categoryCounts;
    std::optional<QString> _dailyPreviewText;
    int _weakSpotCount = 0;
};
