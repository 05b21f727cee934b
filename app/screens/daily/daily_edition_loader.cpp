/*
 * Loads the Daily edition for the current UTC day and loads again as the day turns. start() either
 * shows a retained edition of today or loads; after that a timer set for UTC midnight and the
 * app's resumed state trigger further loads. reload() fetches a binding, then its edition, and
 * publishes the outcome through _set(). Since loads can overlap, a generation number lets only the
 * newest one publish, and the date is checked again after the waits.
 */
#include "screens/daily/daily_edition_loader.h"

#include "services/content/content_sync_service.h"
#include "services/learning/published_learning_service.h"
#include "services/platform/app_lifecycle.h"
#include "utils/clock.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QPointer>

#include <tuple>

namespace {

const char kDateChangedBefore[] = "The Daily date changed before learning refresh.";
const char kRetainedStale[] = "This retained Daily edition is no longer current.";
const char kDateChanged[] = "The Daily date changed. Refresh to continue.";
const char kNoLongerAvailable[] = "The Daily edition is no longer available.";

// The first ten characters of an ISO date-time are its date: 00:30 on 10 March at +02:00 is 22:30
// UTC, so this gives the 9th.
QString utcDay(const QDateTime &now)
{
    return now.toUTC().toString(Qt::ISODate).left(10);
}

} // namespace

DailyEditionLoader::DailyEditionLoader(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts))
{
    // Fires once, as reload() sets it again. A coarse timer may be 5 per cent off, half an hour in
    // ten, and firing early would load the old day.
    m_rollover.setSingleShot(true);
    m_rollover.setTimerType(Qt::PreciseTimer);
    connect(&m_rollover, &QTimer::timeout, this, &DailyEditionLoader::load);
}

DailyEditionLoader::~DailyEditionLoader()
{
    m_rollover.stop();
    disconnect(m_lifecycle);
}

bool DailyEditionLoader::sameEdition(const DailyLearningBinding &a, const DailyLearningBinding &b)
{
    // One lambda builds both sides, so the fields line up; a new fact revision on the same day
    // already makes another edition.
    const auto identity = [](const DailyLearningBinding &x) {
        return std::tie(x.challengeDate, x.releaseVersion, x.releaseChecksum, x.questionId, x.snapshotSha256,
                        x.factId, x.factRevision, x.factChecksum, x.itemId, x.announcementRevision,
                        x.announcementChecksum);
    };
    return identity(a) == identity(b);
}

qint64 DailyEditionLoader::msUntilNextUtcMidnight(const QDateTime &nowUtc)
{
    // At 23:59:00 UTC this gives 60000; at midnight exactly it gives a full day, 86400000, so it
    // is not 0 and still fits the timer's int.
    const QDateTime now = nowUtc.toUTC();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), Qt::UTC);
    return now.msecsTo(midnight);
}

QString DailyEditionLoader::today() const
{
    return utcDay(m_parts.clock->nowUtc());
}

bool DailyEditionLoader::_matchesRetained(const DailyLearningBinding &binding) const
{
    // Once start() was given an edition, reload() accepts no other binding.
    return !m_retained || sameEdition(*m_retained, binding);
}

void DailyEditionLoader::_scheduleRollover()
{
    m_rollover.stop();
    m_rollover.start(int(msUntilNextUtcMidnight(m_parts.clock->nowUtc())));
}

void DailyEditionLoader::suspend()
{
    // From now on reload() returns at once, so the timer or a resume loads nothing.
    m_suspended = true;
    m_rollover.stop();
}

void DailyEditionLoader::_set(bool loading, bool failed, std::optional<DailyLearningEdition> edition)
{
    // All three change before the one signal, so a listener sees no mix of old and new.
    m_loading = loading;
    m_failed = failed;
    m_edition = std::move(edition);
    emit changed();
}

void DailyEditionLoader::start(const std::optional<DailyLearningEdition> &retained)
{
    // Dropped first so that a second start() does not load twice on each resume.
    disconnect(m_lifecycle);
    if (m_parts.lifecycle) {
        m_lifecycle = connect(m_parts.lifecycle.get(), &AppLifecycle::stateChanged, this,
                              [this](AppLifecycleState state) {
                                  if (state == AppLifecycleState::resumed)
                                      load();
                              });
    }
    if (retained)
        m_retained = retained->binding;
    if (retained && retained->binding.challengeDate == today()) {
        _set(false, false, retained);
        _scheduleRollover();
        return;
    }
    load();
}

void DailyEditionLoader::load()
{
    QPointer<DailyEditionLoader> self(this);
    startGuarded("daily learning", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->reload();
    });
}

QCoro::Task<std::optional<DailyLearningBinding>> DailyEditionLoader::fetchBinding() const
{
    std::shared_ptr<ContentSyncService> sync = m_parts.contentSync;
    if (!sync)
        co_return std::nullopt;
    QCoro::Task<std::optional<DailyLearningBinding>> fetching = sync->fetchDailyLearning();
    co_return co_await std::move(fetching);
}

QCoro::Task<std::optional<DailyLearningEdition>> DailyEditionLoader::fetchEdition(DailyLearningBinding binding) const
{
    std::shared_ptr<PublishedLearningService> published = m_parts.learning;
    if (!published)
        co_return std::nullopt;
    QCoro::Task<DailyLearningEdition> loading = published->loadDailyEdition(std::move(binding));
    co_return co_await std::move(loading);
}

QCoro::Task<> DailyEditionLoader::reload()
{
    if (m_suspended)
        co_return;
    _scheduleRollover();
    // If load 2 starts while load 1 waits, load 1 finds 2 here instead of its own 1 and stops.
    const quint64 g = ++m_generation;
    const QString d = today();
    _set(true, false, std::nullopt);

    QPointer<DailyEditionLoader> self(this);
    try {
        const std::optional<DailyLearningBinding> binding = co_await fetchBinding();
        if (!self || self->m_generation != g)
            co_return;
        // A load begun at 23:59:58 can get its answer the next day; that answer is refused, as is
        // a binding for another date.
        if (self->today() != d || (binding && binding->challengeDate != d))
            throw StateError(QString::fromLatin1(kDateChangedBefore));
        if (binding && !self->_matchesRetained(*binding))
            throw StateError(QString::fromLatin1(kRetainedStale));
        std::optional<DailyLearningEdition> edition;
        if (binding) {
            edition = co_await self->fetchEdition(*binding);
            if (!edition)
                throw StateError(QString::fromLatin1(kNoLongerAvailable));
        }
        if (!self || self->m_generation != g)
            co_return;
        // The edition carries its own binding, so the date and the retained match are tested on it
        // too.
        if (self->today() != d
            || (edition && (edition->binding.challengeDate != d || !self->_matchesRetained(edition->binding))))
            throw StateError(QString::fromLatin1(kDateChanged));
        // No binding is no failure: the edition is then empty and `failed` false.
        self->_set(false, false, std::move(edition));
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Daily learning did not load:" << error.what();
        if (self && self->m_generation == g)
            self->_set(false, true, std::nullopt);
    }
}

PracticeSource::Loader DailyEditionLoader::practiceLoader(DailyLearningBinding binding) const
{
    // The lambda holds copies and not `this`, so it does not depend on this loader still existing.
    std::shared_ptr<PublishedLearningService> published = m_parts.learning;
    std::shared_ptr<Clock> clock = m_parts.clock;
    return [binding, published, clock](QString, qint64) -> QCoro::Task<FactPractice> {
        if (binding.challengeDate != utcDay(clock->nowUtc()))
            throw StateError(QStringLiteral("This Daily study is from another date."));
        if (!published)
            throw StateError(QString::fromLatin1(kNoLongerAvailable));
        QCoro::Task<DailyLearningEdition> loading = published->loadDailyEdition(binding);
        const DailyLearningEdition edition = co_await std::move(loading);
        if (edition.newerFact)
            throw StateError(QStringLiteral("This fact has been corrected. Return to Daily to read the update."));
        co_return edition.practice;
    };
}
