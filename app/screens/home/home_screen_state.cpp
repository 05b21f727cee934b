/*
 * Joins the home screen's helper objects to the properties and signals the page binds to. The
 * catalog lists are filled on construction; `takeDeps` then builds the loads, the refresh, the
 * weak-spots start and the freeze notice from the resolved services and forwards their signals.
 * Calls from the page mostly start work on one of these helpers and return, and results come back
 * as change signals. The helpers do not exist before `takeDeps`, so it has to run before anything
 * that uses them.
 */
#include "screens/home/home_screen_state.h"

#include "utils/guarded_start.h"

HomeScreenState::HomeScreenState(QObject *parent) : QObject(parent)
{
    // These lists need no services, so they are ready before `takeDeps`.
    m_categories.setItems(HomeCatalog::categories());
    m_leadCategories.setItems(HomeCatalog::leadCategories());
    m_moreCategories.setItems(HomeCatalog::moreCategories());
    m_lengthChoices.setItems(HomeCatalog::lengthChoices());
}

HomeScreenDeps HomeScreenState::resolveDeps(ServiceLocator &services)
{
    // Analytics is looked up with `find`, not `get`, because it is the one service here that may
    // be absent.
    return {
        .play = requireService(services.get<PlayDataLink>(), "PlayDataLink")->data(),
        .stats = services.get<StatsProvider>().get(),
        .feedback = services.get<FeedbackService>().get(),
        .quizProvider = services.get<QuizProvider>().get(),
        .analytics = services.find<AnalyticsLink>().get(),
        .tabs = services.get<TabControllerService>().get(),
        .firstFrame = services.get<FirstFrameGate>().get(),
    };
}

void HomeScreenState::takeDeps()
{
    const HomeScreenDeps &given = deps();
    m_loads = std::make_unique<HomeLoads>(given.play);
    connect(m_loads.get(), &HomeLoads::scoresChanged, this, &HomeScreenState::_showScores);
    connect(m_loads.get(), &HomeLoads::dailyPreviewChanged, this, &HomeScreenState::dailyPreviewChanged);
    connect(m_loads.get(), &HomeLoads::weakSpotCountChanged, this, &HomeScreenState::weakSpotCountChanged);

    // The refresh callback holds a bare pointer to the loads. That works because `m_refresh` is
    // declared after `m_loads` and so is destroyed first; keep that order in the header.
    HomeLoads *loads = m_loads.get();
    m_refresh = std::make_unique<HomeRefresh>(given.play.clock, [loads] { return loads->loadInOrder(); });
    connect(m_refresh.get(), &HomeRefresh::refreshingChanged, this, &HomeScreenState::refreshingChanged);
    connect(m_refresh.get(), &HomeRefresh::finished, this, &HomeScreenState::refreshFinished);

    m_weakSpots = std::make_unique<WeakSpotsStart>(given.quizProvider, given.feedback, given.analytics);
    connect(m_weakSpots.get(), &WeakSpotsStart::ready, this, &HomeScreenState::weakSpotsReady);
    connect(m_weakSpots.get(), &WeakSpotsStart::failed, this, &HomeScreenState::weakSpotsFailed);

    m_freezeNotice.emplace(given.stats, given.feedback);

    // `hero()` reads the totals, the streak and the loaded flag, so a change in any of the three
    // must announce it.
    connect(given.stats, &StatsProvider::totalsChanged, this, &HomeScreenState::heroChanged);
    connect(given.stats, &StatsProvider::streakChanged, this, &HomeScreenState::heroChanged);
    connect(given.stats, &StatsProvider::loadedChanged, this, &HomeScreenState::heroChanged);
    connect(given.stats, &StatsProvider::dailyChanged, this, &HomeScreenState::dailyDoneChanged);
}

HomeHero HomeScreenState::hero() const
{
    const StatsProvider *stats = deps().stats;
    // Until the statistics are loaded the card gets a default hero; `loadedChanged` makes the page
    // read it again.
    if (!stats->isLoaded())
        return {};
    return HomeHero::of(stats->lifetimeStats().totalCorrect, stats->streakData());
}

void HomeScreenState::_showScores()
{
    // Ages are measured when the scores are (re)read.
    const QDateTime now = deps().play.clock->nowLocal();
    const QList<ScoreRecord> &scores = m_loads->scores();
    m_scoreRows.setItems(ScoreHistory::rows(scores, now));
    // The second list holds just the first record, or nothing when there are no scores. Both lists
    // use the same `now`, so the shared row shows the same age in each.
    m_latestScoreRows.setItems(ScoreHistory::rows(scores.mid(0, 1), now));
}

bool HomeScreenState::usesDashboard(double width, double height)
{
    // Both limits are inclusive and both must hold: 720 by 480 is a dashboard, 1000 by 479 is not.
    return width >= 720 && height >= 480;
}

void HomeScreenState::startLoads()
{
    m_loads->startAll();
}

void HomeScreenState::reloadScores()
{
    m_loads->startAfterRound();
}

void HomeScreenState::afterQuiz()
{
    reloadScores();
    // The task does not own the provider, so it checks the pointer before refreshing.
    QPointer<StatsProvider> stats(deps().stats);
    startGuarded("statistics refresh", [stats]() -> QCoro::Task<> {
        if (stats) {
            QCoro::Task<> awaited = stats->refresh();
            co_await std::move(awaited);
        }
    });
}

void HomeScreenState::afterWeakSpots()
{
    m_loads->startAfterWeakSpots();
}

void HomeScreenState::maybeShowFreezeToast()
{
    if (m_freezeLooked)
        return;
    // Set before the task starts, so a second call while the statistics are still loading cannot
    // show the notice twice. It is not cleared again, even if that load fails.
    m_freezeLooked = true;
    QPointer<HomeScreenState> self(this);
    startGuarded("freeze notice", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_maybeShowFreezeToast();
    });
}

QCoro::Task<> HomeScreenState::_maybeShowFreezeToast()
{
    QPointer<HomeScreenState> self(this);
    QPointer<StatsProvider> stats(deps().stats);
    // Joins the provider's start-up load: the freeze it may use is only
    // known once that load is in.
    if (stats && !stats->isLoaded()) {
        QCoro::Task<> loading = stats->initialize();
        co_await std::move(loading);
    }
    // Either object may have gone during the wait, so both are checked before any member is
    // touched.
    if (!self || !stats)
        co_return;
    const QString text = m_freezeNotice->take();
    // An empty text means there is nothing to tell, and no signal is sent.
    if (!text.isEmpty())
        emit freezeNotice(text);
}

void HomeScreenState::startWeakSpots()
{
    m_weakSpots->start();
}

void HomeScreenState::refresh()
{
    m_refresh->start();
}

void HomeScreenState::openDaily()
{
    deps().tabs->goTo(TabIndex::daily, QStringLiteral("programmatic"));
}

void HomeScreenState::openStats()
{
    deps().tabs->goTo(TabIndex::stats, QStringLiteral("programmatic"));
}
