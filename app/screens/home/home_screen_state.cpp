#include "screens/home/home_screen_state.h"

#include "data/award_art.h"

#include "services/progress/stats_service.h"
#include "utils/guarded_start.h"
#include "utils/log.h"


#include <exception>

namespace {

QList<HomeCategory> allCategories()
{
    // Literals: their texts are static data, shared by every copy.
    return {
        {QStringLiteral("Reasons to Be Vegan"), QStringLiteral("starter_reasons"), QStringLiteral("favorite_border")},
        {QStringLiteral("Nutritional Basics"), QStringLiteral("starter_nutrition"), QStringLiteral("restaurant_menu")},
        {QStringLiteral("All Questions"), QStringLiteral("all"), QStringLiteral("shuffle")},
        {QStringLiteral("Nutrition"), QStringLiteral("nutrition"), QStringLiteral("restaurant_menu")},
        {QStringLiteral("Environment"), QStringLiteral("environment"), QStringLiteral("eco")},
        {QStringLiteral("Ingredients"), QStringLiteral("ingredients"), QStringLiteral("checklist")},
        {QStringLiteral("Supplements"), QStringLiteral("supplements"), QStringLiteral("medication")},
        {QStringLiteral("History"), QStringLiteral("history"), QStringLiteral("history_edu")},
        {QStringLiteral("Origins"), QStringLiteral("origins"), QStringLiteral("public")},
        {QStringLiteral("People"), QStringLiteral("people"), QStringLiteral("groups")},
        {QStringLiteral("Myth or Fact?"), QStringLiteral("would_you_believe"), QStringLiteral("lightbulb")},
    };
}

// The dashboard's first row; the rest open with "More quiz categories".
constexpr qsizetype kLeadCategories = 3;

} // namespace

HomeScreenState::HomeScreenState(QObject *parent) : QObject(parent)
{
    const QList<HomeCategory> categories = allCategories();
    m_categories.setItems(categories);
    m_leadCategories.setItems(categories.mid(0, kLeadCategories));
    m_moreCategories.setItems(categories.mid(kLeadCategories));
    m_lengthChoices.setItems({
        {QStringLiteral("Quick 5"), 5, QStringLiteral("home_length_5")},
        {QStringLiteral("Standard 10"), 10, QStringLiteral("home_length_10")},
        {QStringLiteral("Challenge 15"), 15, QStringLiteral("home_length_15")},
        {QStringLiteral("Deep Dive 20"), 20, QStringLiteral("home_length_20")},
    });
}

HomeHero HomeScreenState::heroFor(qint64 totalCorrect, const StreakData &streak)
{
    const TitleInfo info = StatsService::getTitleInfo(totalCorrect);
    HomeHero hero;
    hero.loaded = true;
    hero.title = info.title;
    hero.art = AwardArt::titleArt(info.title);
    hero.animation = AwardArt::titleAnimation(info.title);
    hero.progress = 1.0;
    if (info.nextThreshold) {
        const qint64 span = *info.nextThreshold - info.threshold;
        hero.progress = span > 0 ? std::clamp(double(totalCorrect - info.threshold) / double(span), 0.0, 1.0) : 1.0;
        hero.nextText = QStringLiteral("→ ") + StatsService::getTitleInfo(*info.nextThreshold).title;
        hero.countText = QStringLiteral("%1 / %2").arg(totalCorrect).arg(*info.nextThreshold);
    } else {
        hero.nextText = QStringLiteral("Max rank reached");
    }
    const qint64 days = streak.currentStreak;
    hero.streak = int(days);
    hero.streakLabel = days < 1 ? QStringLiteral("No streak")
                                : QStringLiteral("%1 day%2").arg(days).arg(days == 1 ? QString() : QStringLiteral("s"));
    hero.freezes = int(streak.streakFreezes);
    return hero;
}

HomeHero HomeScreenState::hero() const
{
    if (!m_statsProvider || !m_statsProvider->isLoaded())
        return {};
    return heroFor(m_statsProvider->lifetimeStats().totalCorrect, m_statsProvider->streakData());
}

void HomeScreenState::setData(PlayDataLink *link)
{
    if (m_link == link)
        return;
    m_link = link;
    m_data = link ? std::optional<PlayData>(link->data()) : std::nullopt;
    emit servicesChanged();
    _showScores();
}

void HomeScreenState::setStatsProvider(StatsProvider *provider)
{
    if (m_statsProvider == provider)
        return;
    if (m_statsProvider)
        disconnect(m_statsProvider, nullptr, this, nullptr);
    m_statsProvider = provider;
    if (m_statsProvider) {
        connect(m_statsProvider, &StatsProvider::totalsChanged, this, &HomeScreenState::heroChanged);
        connect(m_statsProvider, &StatsProvider::streakChanged, this, &HomeScreenState::heroChanged);
        connect(m_statsProvider, &StatsProvider::loadedChanged, this, &HomeScreenState::heroChanged);
        connect(m_statsProvider, &StatsProvider::dailyChanged, this, &HomeScreenState::dailyDoneChanged);
    }
    emit servicesChanged();
    emit heroChanged();
    emit dailyDoneChanged();
}

void HomeScreenState::setPlayData(PlayData data)
{
    m_data = std::move(data);
    emit servicesChanged();
    _showScores();
}

void HomeScreenState::_showScores()
{
    // Ages are measured when the scores are (re)read; without a clock there
    // is no play data to read them from either.
    if (!m_data || !m_data->clock) {
        m_scoreRows.clear();
        m_latestScoreRows.clear();
        return;
    }
    const QDateTime now = m_data->clock->nowLocal();
    m_scoreRows.setItems(ScoreHistory::rows(_scores, now));
    m_latestScoreRows.setItems(ScoreHistory::rows(_scores.mid(0, 1), now));
}

bool HomeScreenState::usesDashboard(double width, double height)
{
    return width >= 720 && height >= 480;
}

QString HomeScreenState::freezeToastText(const StreakData &streak)
{
    if (!streak.pendingFreezeToast)
        return {};
    if (streak.currentStreak < 1)
        return QStringLiteral("We protected your streak with a free freeze. Keep going!");
    return QStringLiteral("We protected your %1-day streak. Pick up where you left off!").arg(streak.currentStreak);
}

void HomeScreenState::startLoads()
{
    QPointer<HomeScreenState> self(this);
    // Each load keeps the value it had when it fails; one debug line says so.
    startGuarded("home scores", [self]() -> QCoro::Task<> {
        if (self)
            {
            QCoro::Task<> awaited = self->_loadScores();
            co_await std::move(awaited);
        }
    });
    startGuarded("home category counts", [self]() -> QCoro::Task<> {
        if (self)
            {
            QCoro::Task<> awaited = self->_loadCategoryCounts();
            co_await std::move(awaited);
        }
    });
    startGuarded("home daily preview", [self]() -> QCoro::Task<> {
        if (self)
            {
            QCoro::Task<> awaited = self->_loadDailyPreview();
            co_await std::move(awaited);
        }
    });
    startGuarded("home weak spots", [self]() -> QCoro::Task<> {
        if (self)
            {
            QCoro::Task<> awaited = self->_loadWeakSpotCount();
            co_await std::move(awaited);
        }
    });
}

void HomeScreenState::reloadScores()
{
    QPointer<HomeScreenState> self(this);
    startGuarded("home scores", [self]() -> QCoro::Task<> {
        if (self)
            {
            QCoro::Task<> awaited = self->_loadScores();
            co_await std::move(awaited);
        }
    });
    // A round's misses change the weak spots as much as the scores.
    startGuarded("home weak spots", [self]() -> QCoro::Task<> {
        if (self) {
            QCoro::Task<> awaited = self->_loadWeakSpotCount();
            co_await std::move(awaited);
        }
    });
}

void HomeScreenState::afterQuiz()
{
    reloadScores();
    QPointer<StatsProvider> stats(m_statsProvider);
    if (stats)
        startGuarded("statistics refresh", [stats]() -> QCoro::Task<> {
            if (stats)
                {
            QCoro::Task<> awaited = stats->refresh();
            co_await std::move(awaited);
        }
        });
}

void HomeScreenState::afterWeakSpots()
{
    QPointer<HomeScreenState> self(this);
    startGuarded("home after weak spots", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        {
            QCoro::Task<> awaited = self->_loadWeakSpotCount();
            co_await std::move(awaited);
        }
        if (self)
            {
            QCoro::Task<> awaited = self->_loadScores();
            co_await std::move(awaited);
        }
    });
}

QString HomeScreenState::takeFreezeToast()
{
    if (!m_statsProvider)
        return {};
    const QString text = freezeToastText(m_statsProvider->streakData());
    if (text.isEmpty())
        return {};
    if (m_feedback)
        m_feedback->streakFreeze();
    QPointer<StatsProvider> stats(m_statsProvider);
    startGuarded("freeze notice acknowledgement", [stats]() -> QCoro::Task<> {
        if (stats)
            {
            QCoro::Task<> awaited = stats->acknowledgeFreezeToast();
            co_await std::move(awaited);
        }
    });
    return text;
}

void HomeScreenState::startWeakSpots()
{
    QPointer<HomeScreenState> self(this);
    startGuarded("weak spots start", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> starting = self->_startWeakSpots();
        co_await std::move(starting);
    });
}

QCoro::Task<> HomeScreenState::_startWeakSpots()
{
    if (m_startingWeakSpots || !m_quizProvider)
        co_return;
    QPointer<HomeScreenState> self(this);
    m_startingWeakSpots = true;
    if (m_feedback) {
        m_feedback->tap();
        m_feedback->resetStreak();
    }
    QPointer<QuizProvider> provider(m_quizProvider);
    try {
        QCoro::Task<> starting = provider->startWeakSpotsQuiz();
        co_await std::move(starting);
    } catch (...) {
        if (self)
            m_startingWeakSpots = false;
        throw;
    }
    if (!self || !provider)
        co_return;
    m_startingWeakSpots = false;
    if (!provider->errorText().isEmpty()) {
        emit weakSpotsFailed(provider->errorText());
        co_return;
    }
    if (m_analytics && m_analytics->service()) {
        const auto analytics = m_analytics->service();
        const QuizState *state = provider->stateObject();
        const int total = state ? state->totalQuestions() : 0;
        startGuarded("quiz start event", [analytics, total]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logQuizStart(QStringLiteral("weak_spots"), total);
            co_await std::move(logging);
        });
    }
    emit weakSpotsReady();
}

void HomeScreenState::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    emit refreshingChanged();
    QPointer<HomeScreenState> self(this);
    startGuarded("home refresh", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        bool ok = true;
        try {
            {
            QCoro::Task<> awaited = self->_refreshHome();
            co_await std::move(awaited);
        }
        } catch (const std::exception &error) {
            qCDebug(lcUi) << "home refresh failed:" << error.what();
            ok = false;
        }
        // The indicator ends whatever happened.
        if (!self)
            co_return;
        self->m_refreshing = false;
        emit self->refreshingChanged();
        emit self->refreshFinished(ok);
    });
}

QCoro::Task<> HomeScreenState::_loadScores()
{
    if (!m_data || !m_data->getScores)
        co_return;
    QPointer<HomeScreenState> self(this);
    QCoro::Task<QList<ScoreRecord>> reading = m_data->getScores();
    QList<ScoreRecord> scores = co_await std::move(reading);
    if (!self)
        co_return;
    _scores = std::move(scores);
    _showScores();
}

QCoro::Task<> HomeScreenState::_loadCategoryCounts()
{
    if (!m_data || !m_data->getCategoryCounts)
        co_return;
    QPointer<HomeScreenState> self(this);
    QCoro::Task<CategoryCounts> reading = m_data->getCategoryCounts();
    CategoryCounts counts = co_await std::move(reading);
    if (!self)
        co_return;
    _categoryCounts = std::move(counts);
}

QCoro::Task<> HomeScreenState::_loadDailyPreview()
{
    if (!m_data)
        co_return;
    QPointer<HomeScreenState> self(this);
    const PlayData data = *m_data;
    std::optional<QString> text;
    try {
        QCoro::Task<std::optional<qint64>> fetching = data.fetchDailyChallenge();
        const std::optional<qint64> id = co_await std::move(fetching);
        if (!self)
            co_return;
        if (id) {
            const QuestionPtr served = data.dailyQuestion ? data.dailyQuestion() : nullptr;
            if (served && served->id == *id) {
                text = served->question;
            } else {
                QCoro::Task<QList<QuestionPtr>> loading = data.loadQuestions();
                const QList<QuestionPtr> bank = co_await std::move(loading);
                for (const QuestionPtr &question : bank) {
                    if (question && question->id == *id) {
                        text = question->question;
                        break;
                    }
                }
            }
        }
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "daily preview unavailable:" << error.what();
        text.reset();
    }
    if (!self)
        co_return;
    if (_dailyPreviewText == text)
        co_return;
    _dailyPreviewText = text;
    emit dailyPreviewChanged();
}

QCoro::Task<> HomeScreenState::_loadWeakSpotCount()
{
    if (!m_data || !m_data->getWeakSpotIds)
        co_return;
    QPointer<HomeScreenState> self(this);
    QCoro::Task<QList<qint64>> reading = m_data->getWeakSpotIds(kWeakSpotLimit);
    const QList<qint64> ids = co_await std::move(reading);
    if (!self)
        co_return;
    const int count = int(std::min<qsizetype>(ids.size(), kWeakSpotLimit));
    if (count == _weakSpotCount)
        co_return;
    _weakSpotCount = count;
    emit weakSpotCountChanged();
}

QCoro::Task<> HomeScreenState::_refreshSteps()
{
    QPointer<HomeScreenState> self(this);
    {
            QCoro::Task<> awaited = _loadScores();
            co_await std::move(awaited);
        }
    if (!self)
        co_return;
    {
            QCoro::Task<> awaited = _loadCategoryCounts();
            co_await std::move(awaited);
        }
    if (!self || !m_data)
        co_return;
    if (m_data->syncIfNewer) {
        QCoro::Task<bool> syncing = m_data->syncIfNewer();
        co_await std::move(syncing);
    }
    if (!self)
        co_return;
    {
            QCoro::Task<> awaited = _loadDailyPreview();
            co_await std::move(awaited);
        }
    if (!self)
        co_return;
    {
            QCoro::Task<> awaited = _loadWeakSpotCount();
            co_await std::move(awaited);
        }
}

QCoro::Task<> HomeScreenState::_refreshHome()
{
    // Both run at once; the refresh ends when both have, and reports the
    // steps' failure after the minimum time.
    std::shared_ptr<Clock> clock = m_data ? m_data->clock : nullptr;
    if (!clock)
        co_return;
    QCoro::Task<> minimum = clock->delay(kRefreshMinimum);
    std::exception_ptr failure;
    try {
        {
            QCoro::Task<> awaited = _refreshSteps();
            co_await std::move(awaited);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await std::move(minimum);
    if (failure)
        std::rethrow_exception(failure);
}
