/*
 * Turns a loaded release, a search text and a chosen type into the rows the tab shows. A release
 * with an editorial catalog yields chips and story cards; one without yields fact cards, and
 * search and type then have no effect. Chips are built from the unsearched items, so a search
 * never removes one. Keys leave through discoverTypeKey and return through typeOfKey, which
 * compares against the same function.
 */
#include "screens/discover/discover_listing.h"

#include "screens/discover/editorial_texts.h"
#include "utils/friendly_date.h"

#include <QSet>

namespace {

// Gives the chip order and the keys typeOfKey accepts. A type left out here would get no chip and
// its key would be refused, though its stories would still be listed under All.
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
    // A kind without a case above is filed under announcements, so its stories can still be
    // filtered.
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
    // The key comes from the display text, so rewording a label also changes the key that
    // typeOfKey matches.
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
    // The card cites only the first piece of evidence; the check keeps first() off an empty list.
    if (!item.evidence.isEmpty())
        card.sourceLine = QStringLiteral("Source: ") + item.evidence.first().citation;
    if (item.kind != EditorialKind::fact)
        card.rightsLine = cardRightsLine(item.rightsBasis, item.rightsHolder);
    if (item.correctionNote)
        card.correctionLine
            = QStringLiteral("Corrected revision %1: ").arg(item.revision) + *item.correctionNote;
    // The destination type, not the item's kind, picks the page to open. The target id and
    // revision below both follow this flag, so they stay a matching pair.
    card.opensFact = item.destinationType == QLatin1String("fact");
    card.linkText = item.kind == EditorialKind::fact ? QStringLiteral("Read the fact and its sources")
                                                      : QStringLiteral("Read ") + editorial_texts::kindLabel(item.kind).toLower();
    card.targetId = card.opensFact ? item.destinationId : item.id;
    card.targetRevision = card.opensFact ? item.destinationRevision : item.revision;
    return card;
}

bool DiscoverListing::matches(const EditorialRecord &item, const QString &term)
{
    if (term.isEmpty())
        return true;
    QStringList citations;
    for (const FactEvidence &evidence : item.evidence)
        citations.append(evidence.citation);
    // The term is sought as one substring of the joined text, so it can span two fields: title
    // "Soy Milk" and summary "Guide" match "milk guide".
    const QString text = QStringList{item.title, item.summary, item.attributionName, citations.join(u' ')}.join(u' ');
    return text.toLower().contains(term);
}

bool DiscoverListing::typeOfKey(const QString &key, std::optional<DiscoverType> &type)
{
    if (key.isEmpty()) {
        type.reset();
        return true;
    }
    for (DiscoverType each : kTypeOrder) {
        if (discoverTypeKey(each) == key) {
            type = each;
            return true;
        }
    }
    // `type` is left untouched here, so a caller can keep its present choice.
    return false;
}

DiscoverListing DiscoverListing::of(const std::optional<PublishedLearningRelease> &release, const QString &query,
                                    std::optional<DiscoverType> chosen)
{
    DiscoverListing listing;
    if (release && release->editorial()) {
        const QList<EditorialRecord> items = release->editorial()->currentItems();
        QSet<DiscoverType> present;
        for (const EditorialRecord &item : items)
            present.insert(discoverTypeForKind(item.kind));
        // A chosen type the release has no items of falls back to All instead of filtering
        // everything away.
        if (chosen && present.contains(*chosen))
            listing.effectiveType = chosen;
        const std::optional<DiscoverType> effective = listing.effectiveType;
        // One type alone leaves nothing to choose between. A listing, a review and a recipe make
        // two types, giving the chips All, Restaurants and Recipes.
        listing.showsFilter = present.size() >= 2;
        if (listing.showsFilter) {
            listing.chips.append({QString(), QStringLiteral("All"), !effective});
            for (DiscoverType type : kTypeOrder) {
                if (present.contains(type))
                    listing.chips.append({discoverTypeKey(type), discoverTypeLabel(type), effective == type});
            }
        }
        const QString term = query.trimmed().toLower();
        for (const EditorialRecord &item : items) {
            if (effective && discoverTypeForKind(item.kind) != *effective)
                continue;
            if (matches(item, term))
                listing.stories.append(StoryCard::of(item));
        }
        if (items.isEmpty())
            listing.emptyText = QString::fromLatin1(kNoStories);
        else if (listing.stories.isEmpty())
            listing.emptyText = QString::fromLatin1(kNoMatch);
    } else if (release) {
        for (const FactRecord &fact : release->facts().previewFacts())
            listing.facts.append({fact.id, fact.revision, fact.title, fact.claim});
        if (listing.facts.isEmpty())
            listing.emptyText = QString::fromLatin1(kNoFacts);
    }
    // Without a release the defaults go back, with emptyText empty too, so loading and failure
    // don't claim an empty collection.
    return listing;
}
