/*
 * Drives the shared life of a published page: it starts a load, lets the subclass fetch, and takes
 * in the result if no newer load has begun. reload() raises a generation number and empties the
 * page; _load() compares that number after its wait and then fills the page. Failed loading and an
 * item absent from the catalogue stay separate outcomes. Opening a source runs on its own and
 * leaves the page's content as it is.
 */
#include "screens/discover/published_page_state.h"

#include "screens/discover/editorial_texts.h"
#include "services/learning/published_learning_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/guarded_start.h"

PublishedPageState::PublishedPageState(const char *loadName, const char *openName, QObject *parent)
    : QObject(parent), m_loadName(loadName), m_openName(openName)
{
}

PublishedPageDeps PublishedPageState::resolveDeps(ServiceLocator &services)
{
    return {.learning = services.get<LearningLink>().get()};
}

void PublishedPageState::_retarget(bool changed)
{
    if (!changed)
        return;
    emit targetChanged();
    // Before start() the setters only announce the change, so setting several properties at
    // creation costs one load.
    if (m_started)
        reload();
}

QString PublishedPageState::view() const
{
    // The order matters: during a load nothing is found yet, and without this first test the page
    // would read as "missing".
    if (m_loading)
        return QStringLiteral("loading");
    if (m_failed)
        return QStringLiteral("failed");
    return m_shown.found ? QStringLiteral("content") : QStringLiteral("missing");
}

QString PublishedPageState::revisionLine() const
{
    return m_shown.found ? QStringLiteral("Revision %1").arg(m_shown.revision) : QString();
}

QList<SourceRow> PublishedPageState::sourceRows(const QList<FactEvidence> &evidence, const QString &keyPrefix,
                                                const QString &checkedPrefix)
{
    QList<SourceRow> rows;
    for (const FactEvidence &check : evidence) {
        // The place is part of the key because one source can be cited twice: "fact-source-" with
        // source "s1" and place "p4" gives "fact-source-s1-p4".
        rows.append({keyPrefix + check.sourceId + u'-' + check.locator, check.citation,
                     QStringLiteral("Where to look: ") + check.locator,
                     checkedPrefix + editorial_texts::isoDay(check.checkedOn), check.url.toString()});
    }
    return rows;
}

void PublishedPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    reload();
}

void PublishedPageState::reload()
{
    const quint64 generation = ++m_generation;
    // If a load is already running, the page is empty and says "loading", so only a new load is
    // started; the raised generation outdates the earlier one.
    if (!m_loading) {
        m_loading = true;
        m_failed = false;
        m_shown = {};
        clearContent();
        m_sources.clear();
        emit contentChanged();
    }
    QPointer<PublishedPageState> self(this);
    startGuarded(m_loadName, [self, generation]() -> QCoro::Task<> { co_await self->_load(generation); });
}

QCoro::Task<> PublishedPageState::_load(quint64 generation)
{
    QPointer<PublishedPageState> self(this);
    // None in a build without published learning: the page shows its failure.
    std::shared_ptr<PublishedLearningService> service = deps().learning->parts().learning;
    // The version is read before the wait, so this load keeps the target it was started for.
    const std::optional<QString> version = m_target.version();
    Show show;
    if (service) {
        try {
            // Temporaries with destructors are kept out of co_await expressions (g++ 12).
            QCoro::Task<Show> loading = fetch(service, version);
            show = co_await std::move(loading);
        } catch (const std::exception &) {
            // One failure text for every reason.
        }
    }
    // Tested before members are touched, because the page may be gone or a newer load may own it
    // by now.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // The function is empty when there was no service or fetch() threw; both count as failure.
    m_failed = !show;
    if (show) {
        // Running it only now lets the subclass change its members without overwriting a newer
        // load's content.
        m_shown = show();
        m_sources.setItems(m_shown.sources);
    }
    // Sent last, when the flags, the subclass's content and the sources agree.
    emit contentChanged();
}

void PublishedPageState::openSource(const QString &url)
{
    QPointer<PublishedPageState> self(this);
    startGuarded(m_openName, [self, url]() -> QCoro::Task<> { co_await self->_open(url); });
}

QCoro::Task<> PublishedPageState::_open(QString url)
{
    QPointer<PublishedPageState> self(this);
    std::shared_ptr<UserFeedbackLauncher> launcher = deps().learning->parts().launcher;
    bool opened = false;
    if (launcher) {
        try {
            QCoro::Task<bool> launching = launcher->launchExternal(url);
            opened = co_await std::move(launching);
        } catch (const std::exception &) {
            opened = false;
        }
    }
    // A missing launcher, an exception and a refused launch all end here. The page or its snack
    // bar queue may have gone during the wait, so both are tested.
    if (!opened && self && self->m_snackBars)
        self->m_snackBars->show(QString::fromLatin1(kOpenFailed), QString(), 4000);
}
