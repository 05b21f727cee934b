#include "screens/discover/editorial_detail_screen_state.h"

#include "screens/discover/editorial_texts.h"
#include "services/learning/published_learning_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/guarded_start.h"

#include "screens/discover/fact_detail_screen_state.h"

using namespace editorial_texts;

EditorialDetailScreenState::EditorialDetailScreenState(QObject *parent) : QObject(parent)
{
}

void EditorialDetailScreenState::setLearning(LearningLink *learning)
{
    if (m_learning == learning)
        return;
    m_learning = learning;
    emit learningChanged();
}

void EditorialDetailScreenState::setItemId(const QString &itemId)
{
    if (m_itemId == itemId)
        return;
    m_itemId = itemId;
    _retarget();
}

void EditorialDetailScreenState::setRevision(int revision)
{
    if (m_revision == revision)
        return;
    m_revision = revision;
    _retarget();
}

void EditorialDetailScreenState::setReleaseVersion(const QString &version)
{
    if (m_releaseVersion == version)
        return;
    m_releaseVersion = version;
    _retarget();
}

void EditorialDetailScreenState::_retarget()
{
    emit targetChanged();
    if (m_started)
        reload();
}

QString EditorialDetailScreenState::view() const
{
    if (m_loading)
        return QStringLiteral("loading");
    if (!m_catalog)
        return QStringLiteral("failed");
    return m_record ? QStringLiteral("content") : QStringLiteral("missing");
}

QString EditorialDetailScreenState::kindLabel() const
{
    return m_record ? editorial_texts::kindLabel(m_record->kind) : QString();
}

QString EditorialDetailScreenState::revisionLine() const
{
    return m_record ? QStringLiteral("Revision %1").arg(m_record->revision) : QString();
}

QString EditorialDetailScreenState::publishedLine() const
{
    return m_record ? m_record->attributionName + QStringLiteral(" · Published ") + isoDay(m_record->publishedOn)
                    : QString();
}

QString EditorialDetailScreenState::reviewedLine() const
{
    return m_record ? QStringLiteral("Reviewed ") + isoDay(m_record->reviewedOn) + QStringLiteral(" by ")
            + m_record->reviewer
                    : QString();
}

QString EditorialDetailScreenState::correctionLine() const
{
    return m_record && m_record->correctionNote ? QStringLiteral("Correction: ") + *m_record->correctionNote
                                                : QString();
}

QString EditorialDetailScreenState::rightsLine() const
{
    return m_record ? editorial_texts::rightsLabel(m_record->rightsBasis) + QStringLiteral(" · ")
            + m_record->rightsHolder
                    : QString();
}

QString EditorialDetailScreenState::scopeLine() const
{
    if (!m_record)
        return {};
    QString line = QStringLiteral("Scope: ") + m_record->scopes.join(QStringLiteral(", "));
    if (m_record->grantedOn)
        line += QStringLiteral(". Granted ") + isoDay(*m_record->grantedOn);
    return line;
}

QString EditorialDetailScreenState::linkLabel() const
{
    if (!m_record)
        return {};
    if (m_record->kind == EditorialKind::discussion)
        return QStringLiteral("Open discussion source");
    if (m_record->kind == EditorialKind::poll)
        return QStringLiteral("Open poll source");
    return {};
}

QString EditorialDetailScreenState::linkUrl() const
{
    return linkLabel().isEmpty() ? QString() : contextValue(m_record->context, "url");
}

QList<StoryLine> EditorialDetailScreenState::contextLinesOf(const EditorialRecord &item)
{
    const OrderedJson &c = item.context;
    const auto body = [](const QString &text) { return StoryLine{text, QStringLiteral("body")}; };
    QList<StoryLine> lines;
    switch (item.kind) {
    case EditorialKind::restaurantListing:
    case EditorialKind::restaurantReview:
        lines.append(body(contextValue(c, "place") + QStringLiteral(" · ") + contextValue(c, "locality")));
        lines.append(body(QStringLiteral("Menu scope: ") + contextValue(c, "menu_scope")
                          + QStringLiteral(" · Source checked ") + contextValue(c, "checked_on")));
        lines.append(body(QStringLiteral("This dated record does not confirm current opening hours, menu "
                                         "ingredients or availability. Check directly with the restaurant.")));
        if (item.kind == EditorialKind::restaurantListing)
            lines.append(body(QStringLiteral("A sourced listing, with no firsthand visit or interview claimed.")));
        else
            lines.append(body(QStringLiteral("Author visited ") + contextValue(c, "visited_on")
                              + QStringLiteral(". Opinion is labeled below.")));
        break;
    case EditorialKind::interview:
        lines.append(body(QStringLiteral("Interview with ") + contextValue(c, "participant") + QStringLiteral(" on ")
                          + contextValue(c, "interviewed_on")));
        break;
    case EditorialKind::recipe:
        lines.append(body(QStringLiteral("Yield: ") + contextValue(c, "yield")));
        lines.append({QStringLiteral("Ingredients"), QStringLiteral("heading")});
        if (c.is_object() && c.contains("ingredients") && c.at("ingredients").is_array()) {
            for (const OrderedJson &ingredient : c.at("ingredients")) {
                const QString text = ingredient.is_string() ? QString::fromStdString(ingredient.get<std::string>())
                                                            : QString::fromStdString(ingredient.dump());
                lines.append({QStringLiteral("• ") + text, QStringLiteral("bullet")});
            }
        }
        break;
    case EditorialKind::event:
        lines.append(body(contextValue(c, "starts_on") + QStringLiteral(" through ") + contextValue(c, "ends_on")
                          + QStringLiteral(" · ") + contextValue(c, "location")));
        lines.append(body(QStringLiteral("Organizer: ") + contextValue(c, "organizer") + QStringLiteral(" · Checked ")
                          + contextValue(c, "checked_on")));
        lines.append(body(QStringLiteral(
            "Confirm current details with the organizer. No attendance or booking is recorded here.")));
        break;
    default:
        break;
    }
    return lines;
}

QList<StoryBlock> EditorialDetailScreenState::blocksOf(const EditorialRecord &item)
{
    QList<StoryBlock> blocks;
    for (const EditorialBlock &block : item.blocks) {
        QStringList citations;
        for (const QString &id : block.sourceIds) {
            for (const FactEvidence &evidence : item.evidence) {
                if (evidence.sourceId == id) {
                    citations.append(evidence.citation);
                    break;
                }
            }
        }
        blocks.append({blockLabel(block.kind), block.text,
                       block.sourceIds.isEmpty() ? QString() : QStringLiteral("Sources: ") + citations.join(QStringLiteral("; "))});
    }
    return blocks;
}

void EditorialDetailScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    reload();
}

void EditorialDetailScreenState::reload()
{
    const quint64 generation = ++m_generation;
    if (!m_loading) {
        m_loading = true;
        m_catalog.reset();
        m_record.reset();
        m_earlier = false;
        m_contextLines.clear();
        m_blocks.clear();
        m_sources.clear();
        emit storyChanged();
    }
    QPointer<EditorialDetailScreenState> self(this);
    startGuarded("story page", [self, generation]() -> QCoro::Task<> { co_await self->_load(generation); });
}

QCoro::Task<> EditorialDetailScreenState::_load(quint64 generation)
{
    QPointer<EditorialDetailScreenState> self(this);
    std::shared_ptr<PublishedLearningService> service = m_learning ? m_learning->parts().learning : nullptr;
    const std::optional<QString> version
        = m_releaseVersion.isEmpty() ? std::nullopt : std::optional<QString>(m_releaseVersion);
    std::optional<EditorialCatalog> catalog;
    if (service) {
        try {
            // Temporaries with destructors are kept out of co_await expressions (g++ 12).
            QCoro::Task<EditorialCatalog> loading = service->loadEditorial(version);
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
        m_record = m_catalog->resolve(m_itemId, m_revision);
        if (m_record) {
            const auto latest = m_catalog->resolve(m_itemId);
            const auto &current = m_catalog->currentReleaseVersion();
            m_earlier = !latest || latest->revision != m_record->revision
                || (current && *current != m_catalog->releaseVersion());
            m_contextLines.setItems(contextLinesOf(*m_record));
            m_blocks.setItems(blocksOf(*m_record));
            QList<SourceRow> rows;
            for (const FactEvidence &evidence : m_record->evidence) {
                rows.append({QStringLiteral("story-source-") + evidence.sourceId + u'-' + evidence.locator,
                             evidence.citation, QStringLiteral("Where to look: ") + evidence.locator,
                             QStringLiteral("Checked ") + isoDay(evidence.checkedOn), evidence.url.toString()});
            }
            m_sources.setItems(rows);
        }
    }
    emit storyChanged();
}

void EditorialDetailScreenState::openSource(const QString &url)
{
    QPointer<EditorialDetailScreenState> self(this);
    startGuarded("story source", [self, url]() -> QCoro::Task<> { co_await self->_open(url); });
}

QCoro::Task<> EditorialDetailScreenState::_open(QString url)
{
    QPointer<EditorialDetailScreenState> self(this);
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
        self->m_snackBars->show(QString::fromLatin1(FactDetailScreenState::kOpenFailed), QString(), 4000);
}
