#include "screens/discover/fact_detail_screen_state.h"

#include "screens/discover/editorial_texts.h"
#include "services/learning/published_learning_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/guarded_start.h"

FactDetailScreenState::FactDetailScreenState(QObject *parent) : QObject(parent)
{
}

void FactDetailScreenState::setLearning(LearningLink *learning)
{
    if (m_learning == learning)
        return;
    m_learning = learning;
    emit learningChanged();
}

void FactDetailScreenState::setFactId(const QString &factId)
{
    if (m_factId == factId)
        return;
    m_factId = factId;
    _retarget();
}

void FactDetailScreenState::setRevision(int revision)
{
    if (m_revision == revision)
        return;
    m_revision = revision;
    _retarget();
}

void FactDetailScreenState::setReleaseVersion(const QString &version)
{
    if (m_releaseVersion == version)
        return;
    m_releaseVersion = version;
    _retarget();
}

void FactDetailScreenState::_retarget()
{
    emit targetChanged();
    if (m_started)
        reload();
}

QString FactDetailScreenState::view() const
{
    if (m_loading)
        return QStringLiteral("loading");
    if (!m_catalog)
        return QStringLiteral("failed");
    return m_record ? QStringLiteral("content") : QStringLiteral("missing");
}

QString FactDetailScreenState::revisionLine() const
{
    return m_record ? QStringLiteral("Revision %1").arg(m_record->revision) : QString();
}

QString FactDetailScreenState::scopeLine() const
{
    return m_record && m_record->scope ? QStringLiteral("Scope: ") + *m_record->scope : QString();
}

QString FactDetailScreenState::reviewLine() const
{
    if (!m_record || !m_record->reviewedOn || !m_record->reviewer)
        return {};
    return QStringLiteral("Reviewed ") + editorial_texts::isoDay(*m_record->reviewedOn) + QStringLiteral(" by ")
        + *m_record->reviewer;
}

QString FactDetailScreenState::catalogVersion() const
{
    return m_catalog ? m_catalog->releaseVersion().value_or(QString()) : QString();
}

void FactDetailScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    reload();
}

void FactDetailScreenState::reload()
{
    const quint64 generation = ++m_generation;
    if (!m_loading) {
        m_loading = true;
        m_catalog.reset();
        m_record.reset();
        m_earlier = false;
        m_sources.clear();
        emit factChanged();
    }
    QPointer<FactDetailScreenState> self(this);
    startGuarded("fact page", [self, generation]() -> QCoro::Task<> { co_await self->_load(generation); });
}

QCoro::Task<> FactDetailScreenState::_load(quint64 generation)
{
    QPointer<FactDetailScreenState> self(this);
    std::shared_ptr<PublishedLearningService> service = m_learning ? m_learning->parts().learning : nullptr;
    const std::optional<QString> version
        = m_releaseVersion.isEmpty() ? std::nullopt : std::optional<QString>(m_releaseVersion);
    std::optional<FactCatalog> catalog;
    if (service) {
        try {
            // Temporaries with destructors are kept out of co_await expressions (g++ 12).
            QCoro::Task<FactCatalog> loading = service->loadCatalog(version);
            catalog = co_await std::move(loading);
        } catch (const std::exception &) {
            // One failure text for every reason.
        }
    }
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_catalog = std::move(catalog);
    if (m_catalog) {
        m_record = m_catalog->resolve(m_factId, m_revision);
        if (m_record) {
            const auto latest = m_catalog->resolve(m_factId);
            m_earlier = !latest || latest->revision != m_record->revision;
            QList<SourceRow> rows;
            for (const FactEvidence &evidence : m_record->evidence) {
                rows.append({QStringLiteral("fact-source-") + evidence.sourceId + u'-' + evidence.locator,
                             evidence.citation, QStringLiteral("Where to look: ") + evidence.locator,
                             QStringLiteral("Source checked ") + editorial_texts::isoDay(evidence.checkedOn),
                             evidence.url.toString()});
            }
            m_sources.setItems(rows);
        }
    }
    emit factChanged();
}

void FactDetailScreenState::openSource(const QString &url)
{
    QPointer<FactDetailScreenState> self(this);
    startGuarded("fact source", [self, url]() -> QCoro::Task<> { co_await self->_open(url); });
}

QCoro::Task<> FactDetailScreenState::_open(QString url)
{
    QPointer<FactDetailScreenState> self(this);
    std::shared_ptr<UserFeedbackLauncher> launcher = m_learning ? m_learning->parts().launcher : nullptr;
    bool opened = false;
    if (launcher) {
        try {
            QCoro::Task<bool> launching = launcher->launchExternal(url);
            opened = co_await std::move(launching);
        } catch (const std::exception &) {
            opened = false;
        }
    }
    if (!opened && self && self->m_snackBars)
        self->m_snackBars->show(QString::fromLatin1(kOpenFailed), QString(), 4000);
}
