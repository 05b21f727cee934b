/*
 * Loads a fact catalogue, picks the requested revision out of it and hands title, revision and
 * sources to the base page. fetch() only loads; show() changes the page, and the base calls it
 * once the load proves to be the latest. The lines for QML are built on demand from the kept
 * record and catalogue.
 */
#include "screens/discover/fact_detail_screen_state.h"

#include "screens/discover/editorial_texts.h"
#include "services/learning/published_learning_service.h"

FactDetailScreenState::FactDetailScreenState(QObject *parent) : PublishedPageState("fact page", "fact source", parent)
{
}

QString FactDetailScreenState::scopeLine() const
{
    return m_record && m_record->scope ? QStringLiteral("Scope: ") + *m_record->scope : QString();
}

QString FactDetailScreenState::reviewLine() const
{
    // Day and reviewer are printed together or not at all, so a record with only one of them shows
    // no review line.
    if (!m_record || !m_record->reviewedOn || !m_record->reviewer)
        return {};
    return QStringLiteral("Reviewed ") + editorial_texts::isoDay(*m_record->reviewedOn) + QStringLiteral(" by ")
        + *m_record->reviewer;
}

QString FactDetailScreenState::catalogVersion() const
{
    return m_catalog ? m_catalog->releaseVersion().value_or(QString()) : QString();
}

QCoro::Task<PublishedPageState::Show> FactDetailScreenState::fetch(std::shared_ptr<PublishedLearningService> service,
                                                                   std::optional<QString> version)
{
    QCoro::Task<FactCatalog> loading = service->loadCatalog(version);
    FactCatalog catalog = co_await std::move(loading);
    // The catalogue travels inside the function and is moved out when it runs, which is why the
    // lambda is mutable and meant for a single call.
    co_return [this, catalog = std::move(catalog)]() mutable { return show(std::move(catalog)); };
}

void FactDetailScreenState::clearContent()
{
    m_catalog.reset();
    m_record.reset();
    m_earlier = false;
}

PublishedPageState::Shown FactDetailScreenState::show(FactCatalog catalog)
{
    m_catalog = std::move(catalog);
    m_record = m_catalog->resolve(factId(), revision());
    // A missing revision is not a failure: found stays false, and the base shows "missing" instead
    // of "failed".
    if (!m_record)
        return {.offline = m_catalog->isOffline()};
    const auto latest = m_catalog->resolve(factId());
    // If the catalogue resolves the id to revision 3 and the page shows 2, this is true; it is
    // also true when the id alone resolves to nothing.
    m_earlier = !latest || latest->revision != m_record->revision;
    return {.offline = m_catalog->isOffline(),
            .found = true,
            .revision = m_record->revision,
            .title = m_record->title,
            .sources
            = sourceRows(m_record->evidence, QStringLiteral("fact-source-"), QStringLiteral("Source checked "))};
}
