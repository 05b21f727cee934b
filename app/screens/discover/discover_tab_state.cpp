#include "screens/discover/discover_tab_state.h"

#include "screens/discover/editorial_texts.h"
#include "services/learning/published_learning_service.h"
#include "utils/friendly_date.h"
#include "utils/guarded_start.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr DiscoverType kTypeOrder[] = {
    DiscoverType::facts,
    DiscoverType::restaurants,
    DiscoverType::recipes,
    DiscoverType::interviews,
    DiscoverType::events,
    DiscoverType::announcements,
    DiscoverType::discussions,
    DiscoverType::polls,
};

} // namespace

DiscoverType discoverTypeForKind(EditorialKind kind)
{
    switch (kind) {
    case EditorialKind::fact:
        return DiscoverType::facts;
    case EditorialKind::restaurantListing:
    case EditorialKind::restaurantReview:
        return DiscoverType::restaurants;
    case EditorialKind::recipe:
        return DiscoverType::recipes;
    case EditorialKind::interview:
        return DiscoverType::interviews;
    case EditorialKind::event:
        return DiscoverType::events;
    case EditorialKind::announcement:
        return DiscoverType::announcements;
    case EditorialKind::discussion:
        return DiscoverType::discussions;
    case EditorialKind::poll:
        return DiscoverType::polls;
    }
    return DiscoverType::announcements;
}

QString discoverTypeLabel(DiscoverType type)
{
    switch (type) {
    case DiscoverType::facts:
        return QStringLiteral("Facts");
    case DiscoverType::restaurants:
        return QStringLiteral("Restaurants");
    case DiscoverType::recipes:
        return QStringLiteral("Recipes");
    case DiscoverType::interviews:
        return QStringLiteral("Interviews");
    case DiscoverType::events:
        return QStringLiteral("Events");
    case DiscoverType::announcements:
        return QStringLiteral("Announcements");
    case DiscoverType::discussions:
        return QStringLiteral("Discussions");
    case DiscoverType::polls:
        return QStringLiteral("Polls");
    }
    return {};
}

QString discoverTypeKey(DiscoverType type)
{
    return discoverTypeLabel(type).toLower();
}

StoryCard StoryCard::of(const EditorialRecord &item)
{
    using namespace editorial_texts;
    StoryCard card;
    card.itemId = item.id;
    card.revision = item.revision;
    card.kindLabel = editorial_texts::kindLabel(item.kind);
    card.icon = kindIcon(item.kind);
    card.title = item.title;
    card.summary = item.summary;
    card.byline = item.attributionName + QStringLiteral(" · ") + friendlyDate(item.publishedOn);
    if (!item.evidence.isEmpty())
        card.sourceLine = QStringLiteral("Source: ") + item.evidence.first().citation;
    if (item.kind != EditorialKind::fact)
        card.rightsLine = cardRightsLine(item.rightsBasis, item.rightsHolder);
    if (item.correctionNote)
        card.correctionLine
            = QStringLiteral("Corrected revision %1: ").arg(item.revision) + *item.correctionNote;
    card.opensFact = item.destinationType == QLatin1String("fact");
    card.linkText = item.kind == EditorialKind::fact ? QStringLiteral("Read the fact and its sources")
                                                      : QStringLiteral("Read ") + editorial_texts::kindLabel(item.kind).toLower();
    card.targetId = card.opensFact ? item.destinationId : item.id;
    card.targetRevision = card.opensFact ? item.destinationRevision : item.revision;
    return card;
}

DiscoverTabState::DiscoverTabState(QObject *parent) : QObject(parent)
{
}

void DiscoverTabState::setLearning(LearningLink *learning)
{
    if (m_learning == learning)
        return;
    m_learning = learning;
    emit learningChanged();
}

QString DiscoverTabState::view() const
{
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
    return m_effectiveType ? discoverTypeKey(*m_effectiveType) : QString();
}

void DiscoverTabState::start()
{
    if (m_started)
        return;
    m_started = true;
    reload();
}

void DiscoverTabState::reload()
{
    const quint64 generation = ++m_generation;
    if (!m_loading) {
        m_loading = true;
        m_release.reset();
        emit releaseChanged();
        _rebuild();
    }
    QPointer<DiscoverTabState> self(this);
    startGuarded("Discover release", [self, generation]() -> QCoro::Task<> {
        co_await self->_load(generation);
    });
}

QCoro::Task<> DiscoverTabState::_load(quint64 generation)
{
    QPointer<DiscoverTabState> self(this);
    std::shared_ptr<PublishedLearningService> service = m_learning ? m_learning->parts().learning : nullptr;
    std::optional<PublishedLearningRelease> release;
    if (service) {
        try {
            release = co_await service->load();
        } catch (const std::exception &) {
            // Every failure shows the same text; the reason is not shown.
        }
    }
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
    if (!key.isEmpty()) {
        for (DiscoverType type : kTypeOrder) {
            if (discoverTypeKey(type) == key)
                chosen = type;
        }
        if (!chosen)
            return;
    }
    m_selectedType = chosen;
    _rebuild();
}

bool DiscoverTabState::matches(const EditorialRecord &item, const QString &term)
{
    if (term.isEmpty())
        return true;
    QStringList citations;
    for (const FactEvidence &evidence : item.evidence)
        citations.append(evidence.citation);
    const QString text = QStringList{item.title, item.summary, item.attributionName, citations.join(u' ')}.join(u' ');
    return text.toLower().contains(term);
}

void DiscoverTabState::_rebuild()
{
    QList<DiscoverChip> chips;
    QList<StoryCard> stories;
    QList<FactCard> facts;
    QString emptyText;
    std::optional<DiscoverType> effective;
    bool showsFilter = false;

    if (!m_loading && m_release && m_release->editorial()) {
        const QList<EditorialRecord> items = m_release->editorial()->currentItems();
        QSet<DiscoverType> present;
        for (const EditorialRecord &item : items)
            present.insert(discoverTypeForKind(item.kind));
        if (m_selectedType && present.contains(*m_selectedType))
            effective = m_selectedType;
        showsFilter = present.size() >= 2;
        if (showsFilter) {
            chips.append({QString(), QStringLiteral("All"), !effective});
            for (DiscoverType type : kTypeOrder) {
                if (present.contains(type))
                    chips.append({discoverTypeKey(type), discoverTypeLabel(type), effective == type});
            }
        }
        const QString term = m_query.trimmed().toLower();
        for (const EditorialRecord &item : items) {
            if (effective && discoverTypeForKind(item.kind) != *effective)
                continue;
            if (matches(item, term))
                stories.append(StoryCard::of(item));
        }
        if (items.isEmpty())
            emptyText = QString::fromLatin1(kNoStories);
        else if (stories.isEmpty())
            emptyText = QString::fromLatin1(kNoMatch);
    } else if (!m_loading && m_release) {
        for (const FactRecord &fact : m_release->facts().previewFacts())
            facts.append({fact.id, fact.revision, fact.title, fact.claim});
        if (facts.isEmpty())
            emptyText = QString::fromLatin1(kNoFacts);
    }

    m_effectiveType = effective;
    m_showsFilter = showsFilter;
    m_emptyText = emptyText;
    m_chips.setItems(chips);
    m_stories.setItems(stories);
    m_facts.setItems(facts);
    emit listChanged();
}

double DiscoverTabState::keptScroll() const
{
    return m_learning ? m_learning->scrollPosition(QLatin1String(kScrollKey)) : 0.0;
}

void DiscoverTabState::keepScroll(double y)
{
    if (m_learning)
        m_learning->keepScrollPosition(QLatin1String(kScrollKey), std::max(0.0, y));
}
