#pragma once

#include "links/analytics_link.h"
#include "links/play_data.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "screens/home/freeze_notice.h"
#include "screens/home/home_catalog.h"
#include "screens/home/home_hero.h"
#include "screens/home/home_loads.h"
#include "screens/home/home_refresh.h"
#include "screens/home/score_history.h"
#include "screens/home/weak_spots_start.h"
#include "services/shell/feedback_service.h"
#include "services/shell/first_frame_gate.h"
#include "services/shell/tab_controller_service.h"
#include "utils/engine_services.h"
#include "utils/value_list_model.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

struct HomeScreenDeps {
    PlayData play;
    QPointer<StatsProvider> stats;
    QPointer<FeedbackService> feedback;
    QPointer<QuizProvider> quizProvider;
    // Null in a build without analytics.
    QPointer<AnalyticsLink> analytics;
    QPointer<TabControllerService> tabs;
    QPointer<FirstFrameGate> firstFrame;
};

// The home screen: the hero card, recent scores, today's daily preview, the
// weak-spot count and the categories to start a quiz from. Its reads, the
// pull-to-refresh, the weak-spots start and the freeze notice are objects of
// their own.
class HomeScreenState : public QObject, public ResolvedFromEngine<HomeScreenState, HomeScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The screen and its cards load what the first frame does not show behind it.
    Q_PROPERTY(FirstFrameGate *firstFrame READ firstFrame CONSTANT)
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
    explicit HomeScreenState(QObject *parent = nullptr);

    static HomeScreenDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    FirstFrameGate *firstFrame() const { return deps().firstFrame; }
    const QList<ScoreRecord> &scores() const { return m_loads->scores(); }
    const CategoryCounts &categoryCounts() const { return m_loads->categoryCounts(); }
    ValueListModel<ScoreRow> *scoreRows() { return &m_scoreRows; }
    ValueListModel<ScoreRow> *latestScoreRows() { return &m_latestScoreRows; }
    ValueListModel<HomeCategory> *categories() { return &m_categories; }
    ValueListModel<HomeCategory> *leadCategories() { return &m_leadCategories; }
    ValueListModel<HomeCategory> *moreCategories() { return &m_moreCategories; }
    ValueListModel<QuizLengthChoice> *lengthChoices() { return &m_lengthChoices; }
    QString dailyPreviewText() const { return dailyPreview().value_or(QString()); }
    const std::optional<QString> &dailyPreview() const { return m_loads->dailyPreview(); }
    bool dailyDone() const { return deps().stats->dailyCompletedToday(); }
    int weakSpotCount() const { return m_loads->weakSpotCount(); }
    bool refreshing() const { return m_refresh->refreshing(); }
    HomeHero hero() const;

    // Dashboard from 720 by 480 of content space; the list below either.
    Q_INVOKABLE static bool usesDashboard(double width, double height);

    // The four loads, started together without waiting.
    Q_INVOKABLE void startLoads();
    Q_INVOKABLE void reloadScores();
    // After a category quiz: the scores, then the statistics provider.
    Q_INVOKABLE void afterQuiz();
    // After the weak-spots review: the count, then the scores.
    Q_INVOKABLE void afterWeakSpots();
    // Once after the first frame: when the statistics (whose start-up load
    // may have used a freeze) are in, plays the freeze cue and says
    // `freezeNotice` with its text, if a freeze is pending.
    Q_INVOKABLE void maybeShowFreezeToast();
    // The weak-spots review: `weakSpotsReady` to open the quiz, or
    // `weakSpotsFailed` with the provider's error text.
    Q_INVOKABLE void startWeakSpots();
    // Pull-to-refresh; `refreshFinished` always follows.
    Q_INVOKABLE void refresh();
    // The daily and statistics tabs, which the preview and the hero card open.
    Q_INVOKABLE void openDaily();
    Q_INVOKABLE void openStats();

signals:
    void dailyPreviewChanged();
    void dailyDoneChanged();
    void weakSpotCountChanged();
    void refreshingChanged();
    void refreshFinished(bool ok);
    void heroChanged();
    void weakSpotsReady();
    void weakSpotsFailed(const QString &text);
    void freezeNotice(const QString &text);

private:
    friend class HomeScreenProbe; // tests run the loads one at a time

    void _showScores();
    QCoro::Task<> _maybeShowFreezeToast();

    ValueListModel<ScoreRow> m_scoreRows;
    ValueListModel<ScoreRow> m_latestScoreRows;
    ValueListModel<HomeCategory> m_categories;
    ValueListModel<HomeCategory> m_leadCategories;
    ValueListModel<HomeCategory> m_moreCategories;
    ValueListModel<QuizLengthChoice> m_lengthChoices;

    // Made with the services; gone before the lists they fill.
    std::unique_ptr<HomeLoads> m_loads;
    std::unique_ptr<HomeRefresh> m_refresh;
    std::unique_ptr<WeakSpotsStart> m_weakSpots;
    std::optional<FreezeNotice> m_freezeNotice;
    bool m_freezeLooked = false;
};
