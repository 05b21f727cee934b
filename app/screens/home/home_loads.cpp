/*
 * Loads what the home screen shows from the functions in PlayData, with one coroutine for each
 * kind of data. Each awaits its call, checks through a QPointer that this object still exists, and
 * only then stores the result. The start methods launch these loads as guarded tasks for different
 * occasions, while loadInOrder awaits them one after another for a caller that needs them
 * finished. Only the daily preview handles errors itself; the others let them pass to whoever
 * awaits.
 */
#include "screens/home/home_loads.h"

#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QPointer>

#include <exception>

namespace {

using Load = QCoro::Task<> (HomeLoads::*)();

void startLoad(const char *name, HomeLoads *loads, Load load)
{
    QPointer<HomeLoads> self(loads);
    startGuarded(name, [self, load]() -> QCoro::Task<> {
        if (!self)
            co_return;
        // QPointer offers no ->* operator, so the member pointer is applied to the raw pointer,
        // right after the null check.
        QCoro::Task<> awaited = (self.data()->*load)();
        co_await std::move(awaited);
    });
}

} // namespace

HomeLoads::HomeLoads(PlayData data, QObject *parent) : QObject(parent), m_data(std::move(data))
{
}

// The four loads are separate tasks and none awaits another, so their results can arrive in any
// order.
void HomeLoads::startAll()
{
    startLoad("home scores", this, &HomeLoads::loadScores);
    startLoad("home category counts", this, &HomeLoads::loadCategoryCounts);
    startLoad("home daily preview", this, &HomeLoads::loadDailyPreview);
    startLoad("home weak spots", this, &HomeLoads::loadWeakSpotCount);
}

// Category counts and the daily preview keep the values they had.
void HomeLoads::startAfterRound()
{
    startLoad("home scores", this, &HomeLoads::loadScores);
    startLoad("home weak spots", this, &HomeLoads::loadWeakSpotCount);
}

void HomeLoads::startAfterWeakSpots()
{
    QPointer<HomeLoads> self(this);
    startGuarded("home after weak spots", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        {
            QCoro::Task<> awaited = self->loadWeakSpotCount();
            co_await std::move(awaited);
        }
        // Checked again because the object can go during the first wait. The scores are read only
        // after the count has finished, and not at all if that load throws.
        if (self) {
            QCoro::Task<> awaited = self->loadScores();
            co_await std::move(awaited);
        }
    });
}

QCoro::Task<> HomeLoads::loadScores()
{
    QPointer<HomeLoads> self(this);
    QCoro::Task<QList<ScoreRecord>> reading = m_data.getScores();
    QList<ScoreRecord> scores = co_await std::move(reading);
    if (!self)
        co_return;
    m_scores = std::move(scores);
    emit scoresChanged();
}

QCoro::Task<> HomeLoads::loadCategoryCounts()
{
    QPointer<HomeLoads> self(this);
    QCoro::Task<CategoryCounts> reading = m_data.getCategoryCounts();
    CategoryCounts counts = co_await std::move(reading);
    if (!self)
        co_return;
    m_categoryCounts = std::move(counts);
}

QCoro::Task<std::optional<QString>> HomeLoads::_previewText()
{
    QPointer<HomeLoads> self(this);
    // A copy: the calls stay while they run, whatever happens to this.
    const PlayData data = m_data;
    QCoro::Task<std::optional<qint64>> fetching = data.fetchDailyChallenge();
    const std::optional<qint64> id = co_await std::move(fetching);
    // Without an id there is nothing to look up, and the caller treats that the same as a question
    // that cannot be found: no preview.
    if (!self || !id)
        co_return std::nullopt;
    // The question the content sync holds saves reading the whole bank.
    const QuestionPtr served = data.dailyQuestion ? data.dailyQuestion() : nullptr;
    // The held question counts only if its id matches: with 42 fetched and 41 held, the search
    // goes on in the bank.
    if (served && served->id == *id)
        co_return served->question;
    QCoro::Task<QList<QuestionPtr>> loading = data.loadQuestions();
    const QList<QuestionPtr> bank = co_await std::move(loading);
    for (const QuestionPtr &question : bank) {
        // Null entries in the bank are skipped; an id found nowhere ends in an empty result.
        if (question && question->id == *id)
            co_return question->question;
    }
    co_return std::nullopt;
}

QCoro::Task<> HomeLoads::loadDailyPreview()
{
    QPointer<HomeLoads> self(this);
    std::optional<QString> text;
    try {
        QCoro::Task<std::optional<QString>> looking = _previewText();
        text = co_await std::move(looking);
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "daily preview unavailable:" << error.what();
        // A failure clears the preview and does not keep the earlier text, since the empty value
        // is stored below.
        text.reset();
    }
    // Two empty values are equal, so a failure with no preview on show sends no signal.
    if (!self || m_dailyPreview == text)
        co_return;
    m_dailyPreview = text;
    emit dailyPreviewChanged();
}

QCoro::Task<> HomeLoads::loadWeakSpotCount()
{
    QPointer<HomeLoads> self(this);
    QCoro::Task<QList<qint64>> reading = m_data.getWeakSpotIds(kWeakSpotLimit);
    const QList<qint64> ids = co_await std::move(reading);
    if (!self)
        co_return;
    // The limit is applied again to the answer, so a longer list than was asked for cannot raise
    // the count above it.
    const int count = int(std::min<qsizetype>(ids.size(), kWeakSpotLimit));
    if (count == m_weakSpotCount)
        co_return;
    m_weakSpotCount = count;
    emit weakSpotCountChanged();
}

// Runs the loads strictly in turn, with a check after each wait because the next step uses
// members. An exception from any step but the preview ends the sequence there.
QCoro::Task<> HomeLoads::loadInOrder()
{
    QPointer<HomeLoads> self(this);
    {
        QCoro::Task<> awaited = loadScores();
        co_await std::move(awaited);
    }
    if (!self)
        co_return;
    {
        QCoro::Task<> awaited = loadCategoryCounts();
        co_await std::move(awaited);
    }
    if (!self)
        co_return;
    // Comes before the preview so that a question brought by the sync can serve it without reading
    // the bank. The call is optional, and its bool result is not used: the loads below run either
    // way.
    if (m_data.syncIfNewer) {
        QCoro::Task<bool> syncing = m_data.syncIfNewer();
        co_await std::move(syncing);
    }
    if (!self)
        co_return;
    {
        QCoro::Task<> awaited = loadDailyPreview();
        co_await std::move(awaited);
    }
    if (!self)
        co_return;
    {
        QCoro::Task<> awaited = loadWeakSpotCount();
        co_await std::move(awaited);
    }
}
