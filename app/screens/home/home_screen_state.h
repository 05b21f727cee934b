#pragma once

#include "models/progress/score_record.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "links/play_data.h"
#include "screens/home/score_history.h"
#include "links/analytics_link.h"
#include "links/question_feedback_link.h"
#include "widgets/daily/daily_challenge_card_state.h"
#include "services/shell/feedback_service.h"
#include "services/shell/first_frame_gate.h"
#include "utils/value_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

// The hero card's texts and values; not `loaded` until the statistics are.
struct HomeHero {
    Q_GADGET
    QML_VALUE_TYPE(homeHero)
    Q_PROPERTY(bool loaded MEMBER loaded)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(QString nextText MEMBER nextText)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QString streakLabel MEMBER streakLabel)
    Q_PROPERTY(int streak MEMBER streak)
    Q_PROPERTY(int freezes MEMBER freezes)
    // Asset keys of the title's still picture and award animation.
    Q_PROPERTY(QString art MEMBER art)
    Q_PROPERTY(QString animation MEMBER animation)
public:
    bool loaded = false;
    QString title;
    double progress = 0;
    QString nextText;
    QString countText;
    QString streakLabel;
    int streak = 0;
    int freezes = 0;
    QString art;
    QString animation;
    bool operator==(const HomeHero &) const = default;
};

// A quiz category the home screen offers; `key` is the quiz's category key.
struct HomeCategory {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    QString label;
    QString key;
    QString icon;
    bool operator==(const HomeCategory &) const = default;
};

// One choice of the quiz-length picker; `name` is its object name.
struct QuizLengthChoice {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(int length MEMBER length)
    Q_PROPERTY(QString name MEMBER name)
public:
    QString label;
    int length = 0;
    QString name;
    bool operator==(const QuizLengthChoice &) const = default;
};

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
    // Handed on to today's challenge card.
    Q_PROPERTY(DailyChallengeLink *daily MEMBER m_daily NOTIFY servicesChanged)
    Q_PROPERTY(QuestionFeedbackLink *questionFeedback MEMBER m_questionFeedback NOTIFY servicesChanged)
    // The screen and its cards load what the first frame does not show behind it.
    Q_PROPERTY(FirstFrameGate *firstFrame MEMBER m_firstFrame NOTIFY servicesChanged)
    Q_PROPERTY(ValueListModelBase *scoreRows READ scoreRows CONSTANT)
    Q_PROPERTY(ValueListModelBase *latestScoreRows READ latestScoreRows CONSTANT)
    // Every category; the dashboard shows the lead ones and, on request, the more ones.
    Q_PROPERTY(ValueListModelBase *categories READ categories CONSTANT)
    Q_PROPERTY(ValueListModelBase *leadCategories READ leadCategories CONSTANT)
    Q_PROPERTY(ValueListModelBase *moreCategories READ moreCategories CONSTANT)
    Q_PROPERTY(ValueListModelBase *lengthChoices READ lengthChoices CONSTANT)
    Q_PROPERTY(QString dailyPreviewText READ dailyPreviewText NOTIFY dailyPreviewChanged)
    Q_PROPERTY(bool dailyDone READ dailyDone NOTIFY dailyDoneChanged)
    Q_PROPERTY(int weakSpotCount READ weakSpotCount NOTIFY weakSpotCountChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(HomeHero hero READ hero NOTIFY heroChanged)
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

    const QList<ScoreRecord> &scores() const { return _scores; }
    const CategoryCounts &categoryCounts() const { return _categoryCounts; }
    ValueListModel<ScoreRow> *scoreRows() { return &m_scoreRows; }
    ValueListModel<ScoreRow> *latestScoreRows() { return &m_latestScoreRows; }
    ValueListModel<HomeCategory> *categories() { return &m_categories; }
    ValueListModel<HomeCategory> *leadCategories() { return &m_leadCategories; }
    ValueListModel<HomeCategory> *moreCategories() { return &m_moreCategories; }
    ValueListModel<QuizLengthChoice> *lengthChoices() { return &m_lengthChoices; }
    QString dailyPreviewText() const { return _dailyPreviewText.value_or(QString()); }
    const std::optional<QString> &dailyPreview() const { return _dailyPreviewText; }
    bool dailyDone() const { return m_statsProvider && m_statsProvider->dailyCompletedToday(); }
    int weakSpotCount() const { return _weakSpotCount; }
    bool refreshing() const { return m_refreshing; }

    // Dashboard from 720 by 480 of content space; the list below either.
    Q_INVOKABLE static bool usesDashboard(double width, double height);
    // The notice text for a pending streak freeze; empty when none is pending.
    static QString freezeToastText(const StreakData &streak);
    // The hero card for `totalCorrect` and `streak`.
    static HomeHero heroFor(qint64 totalCorrect, const StreakData &streak);
    HomeHero hero() const;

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
    // Pull-to-refresh; `refreshFinished` always follows.
    Q_INVOKABLE void refresh();

signals:
    void servicesChanged();
    void dailyPreviewChanged();
    void dailyDoneChanged();
    void weakSpotCountChanged();
    void refreshingChanged();
    void refreshFinished(bool ok);
    void heroChanged();
    void weakSpotsReady();
    void weakSpotsFailed(const QString &text);

private:
    friend class HomeScreenProbe; // tests run the load steps one at a time

    QCoro::Task<> _startWeakSpots();
    QCoro::Task<> _loadScores();
    QCoro::Task<> _loadCategoryCounts();
    QCoro::Task<> _loadDailyPreview();
    QCoro::Task<> _loadWeakSpotCount();
    // Throws the first failing step's error, once the minimum time has passed.
    QCoro::Task<> _refreshHome();

    QCoro::Task<> _refreshSteps();
    void _showScores();

    QPointer<PlayDataLink> m_link;
    std::optional<PlayData> m_data;
    QPointer<StatsProvider> m_statsProvider;
    QPointer<FeedbackService> m_feedback;
    QPointer<QuizProvider> m_quizProvider;
    QPointer<AnalyticsLink> m_analytics;
    QPointer<DailyChallengeLink> m_daily;
    QPointer<QuestionFeedbackLink> m_questionFeedback;
    QPointer<FirstFrameGate> m_firstFrame;
    bool m_startingWeakSpots = false;
    bool m_refreshing = false;
    ValueListModel<ScoreRow> m_scoreRows;
    ValueListModel<ScoreRow> m_latestScoreRows;
    ValueListModel<HomeCategory> m_categories;
    ValueListModel<HomeCategory> m_leadCategories;
    ValueListModel<HomeCategory> m_moreCategories;
    ValueListModel<QuizLengthChoice> m_lengthChoices;

    QList<ScoreRecord> _scores;
    CategoryCounts _categoryCounts;
    std::optional<QString> _dailyPreviewText;
    int _weakSpotCount = 0;
};
