/*
 * Loads the published release and keeps three list models in step with it, the search text and the
 * chosen type. start() acts once and reload() on every call; both go through _reload, which
 * launches the coroutine _load. A finished load or an accepted input change ends in _rebuild,
 * which computes the whole listing anew.
 */
#include "screens/discover/discover_tab_state.h"

#include "services/content/content_sync_service.h"
#include "services/learning/published_learning_service.h"
#include "utils/clock.h"
#include "utils/guarded_start.h"

#include <algorithm>

DiscoverTabState::DiscoverTabState(QObject *parent) : QObject(parent)
{
}

DiscoverTabDeps DiscoverTabState::resolveDeps(ServiceLocator &services)
{
    return {.learning = services.get<LearningLink>().get()};
}

QString DiscoverTabState::view() const
{
    // Tested first because the release is also empty during a load, which would otherwise read as
    // failed.
    if (m_loading)
        return QStringLiteral("loading");
    if (!m_release)
        return QStringLiteral("failed");
    return m_release->editorial() ? QStringLiteral("stories") : QStringLiteral("facts");
}

bool DiscoverTabState::offline() const
{
    return !m_loading && m_release && m_release->facts().isOffline();
}

bool DiscoverTabState::offersRetry() const
{
    // Only a build known to have no game server gives up; any other failure may pass.
    const LearningLink *link = deps().learning;
    const ContentSyncService *sync = link ? link->parts().contentSync.get() : nullptr;
    return !sync || sync->serverConfigured();
}

QString DiscoverTabState::failedText() const
{
    return QString::fromUtf8(offersRetry() ? kFailedText : kServerlessText);
}

QString DiscoverTabState::releaseVersion() const
{
    if (m_loading || !m_release)
        return {};
    if (m_release->editorial())
        return m_release->editorial()->releaseVersion();
    return m_release->facts().releaseVersion().value_or(QString());
}

void DiscoverTabState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    _rebuild();
}

QString DiscoverTabState::selectedType() const
{
    // Reports the type in effect, not the one asked for, so it agrees with the selected chip when
    // a release lacks the chosen type.
    return m_effectiveType ? discoverTypeKey(*m_effectiveType) : QString();
}

void DiscoverTabState::start()
{
    if (m_started)
        return;
    m_started = true;
    _reload(false);
}

void DiscoverTabState::reload()
{
    _reload(true);
}

void DiscoverTabState::_reload(bool shown)
{
    const quint64 generation = ++m_generation;
    // m_loading starts out true, so the first load skips this: there is no old release to clear or
    // announce.
    if (!m_loading) {
        m_loading = true;
        m_release.reset();
        emit releaseChanged();
        _rebuild();
    }
    QPointer<DiscoverTabState> self(this);
    startGuarded("Discover release", [self, generation, shown]() -> QCoro::Task<> {
        co_await self->_load(generation, shown);
    });
}

QCoro::Task<> DiscoverTabState::_load(quint64 generation, bool shown)
{
    // Taken before the first co_await, as the tab may be destroyed while this is suspended. After
    // the waits no member is touched until it has been tested.
    QPointer<DiscoverTabState> self(this);
    // None in a build without published learning: the tab shows its failure.
    std::shared_ptr<PublishedLearningService> service = deps().learning->parts().learning;
    const std::shared_ptr<Clock> clock = deps().learning->parts().clock;
    // Runs beside the load; its result waits for it.
    std::optional<QCoro::Task<>> attempt;
    // The wait overlaps the load, so a failure after 100 ms still shows loading for about 800 ms,
    // while a load of 2 s is not prolonged.
    if (shown && clock)
        attempt.emplace(clock->delay(kAttemptShown, this));
    std::optional<PublishedLearningRelease> release;
    if (service) {
        try {
            release = co_await service->load();
        } catch (const std::exception &) {
            // Every failure shows the same text; the reason is not shown.
        }
    }
    if (attempt)
        co_await std::move(*attempt);
    // Checked after both waits. If load 1 ends once a reload has raised the counter to 2, its
    // result is dropped and load 2 reports instead.
    if (!self || generation != m_generation)
        co_return;
    m_release = std::move(release);
    m_loading = false;
    emit releaseChanged();
    _rebuild();
}

void DiscoverTabState::chooseType(const QString &key)
{
    std::optional<DiscoverType> chosen;
    if (!DiscoverListing::typeOfKey(key, chosen))
        return;
    // The wish is stored even if the release has no such items, so it can take effect after a
    // later load.
    m_selectedType = chosen;
    _rebuild();
}

void DiscoverTabState::_rebuild()
{
    DiscoverListing listing = DiscoverListing::of(m_release, m_query, m_selectedType);
    // Plain fields are stored before the models and the signal, so whatever reacts to those reads
    // the new values.
    m_effectiveType = listing.effectiveType;
    m_showsFilter = listing.showsFilter;
    m_emptyText = listing.emptyText;
    m_chips.setItems(std::move(listing.chips));
    m_stories.setItems(std::move(listing.stories));
    m_facts.setItems(std::move(listing.facts));
    emit listChanged();
}

double DiscoverTabState::keptScroll() const
{
    return deps().learning->scrollPosition(QLatin1String(kScrollKey));
}

void DiscoverTabState::keepScroll(double y)
{
    deps().learning->keepScrollPosition(QLatin1String(kScrollKey), std::max(0.0, y));
}
