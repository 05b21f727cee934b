/*
 * Presents one story in full. fetch awaits the editorial catalog and returns a callable that runs
 * show, which resolves the item at the requested revision and fills the record, the context lines
 * and the text blocks. The line getters format the record on demand and give an empty string while
 * there is none. clearContent resets what show fills.
 */
#include "screens/discover/editorial_detail_screen_state.h"

#include "screens/discover/editorial_texts.h"
#include "services/learning/published_learning_service.h"

using namespace editorial_texts;

EditorialDetailScreenState::EditorialDetailScreenState(QObject *parent)
    : PublishedPageState("story page", "story source", parent)
{
}

QString EditorialDetailScreenState::kindLabel() const
{
    return m_record ? editorial_texts::kindLabel(m_record->kind) : QString();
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
    // Scopes "a" and "b" without a grant read "Scope: a, b". A grant date adds a second sentence,
    // whose leading full stop closes the first.
    QString line = QStringLiteral("Scope: ") + m_record->scopes.join(QStringLiteral(", "));
    if (m_record->grantedOn)
        line += QStringLiteral(". Granted ") + isoDay(*m_record->grantedOn);
    return line;
}

QString EditorialDetailScreenState::linkLabel() const
{
    if (!m_record)
        return {};
    // Only these two kinds get a label, and linkUrl takes an empty label to mean no link, so
    // adding a kind here also exposes the url from its context.
    if (m_record->kind == EditorialKind::discussion)
        return QStringLiteral("Open discussion source");
    if (m_record->kind == EditorialKind::poll)
        return QStringLiteral("Open poll source");
    return {};
}

QString EditorialDetailScreenState::linkUrl() const
{
    // The label test also covers a missing record, which gives an empty label, so m_record is
    // dereferenced only when it is set.
    return linkLabel().isEmpty() ? QString() : contextValue(m_record->context, "url");
}

QList<StoryLine> EditorialDetailScreenState::contextLinesOf(const EditorialRecord &item)
{
    const OrderedJson &c = item.context;
    // Each line pairs its text with a style name: body, heading or bullet.
    const auto body = [](const QString &text) { return StoryLine{text, QStringLiteral("body")}; };
    QList<StoryLine> lines;
    switch (item.kind) {
    case EditorialKind::restaurantListing:
    case EditorialKind::restaurantReview:
        // Listings and reviews share the place, menu scope and disclaimer lines, and differ only
        // in what they say about a visit.
        lines.append(body(contextValue(c, "place") + QStringLiteral(" · ") + contextValue(c, "locality")));
        lines.append(body(QStringLiteral("Menu scope: ") + contextValue(c, "menu_scope")
                          + QStringLiteral(" · Source checked ") + contextValue(c, "checked_on")));
        lines.append(body(QStringLiteral("This dated record does not confirm current opening hours, menu "
                                         "ingredients or availability. Check directly with the restaurant.")));
        // Only a review reads visited_on, so a listing never shows a visit date.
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
        // The context is loosely typed JSON and at() throws on a missing key, so presence and type
        // are checked first. Without an array the heading stands with no bullets.
        if (c.is_object() && c.contains("ingredients") && c.at("ingredients").is_array()) {
            for (const OrderedJson &ingredient : c.at("ingredients")) {
                // get<std::string>() would throw on a value that is not a string, so such an
                // ingredient is shown as its JSON text: the number 3 becomes "• 3".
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
    // Other kinds have no context lines, so their list comes back empty.
    default:
        break;
    }
    return lines;
}

QList<StoryBlock> EditorialDetailScreenState::blocksOf(const EditorialRecord &item)
{
    QList<StoryBlock> blocks;
    for (const EditorialBlock &block : item.blocks) {
        // Citations follow the order of the block's ids, not that of the evidence, and an id
        // without evidence is skipped. Ids b, a, x with evidence a "Book A" and b "Book B" give
        // "Sources: Book B; Book A". The break takes the first match, so a repeated source id in
        // the evidence adds no second citation.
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

QCoro::Task<PublishedPageState::Show> EditorialDetailScreenState::fetch(
    std::shared_ptr<PublishedLearningService> service, std::optional<QString> version)
{
    QCoro::Task<EditorialCatalog> loading = service->loadEditorial(version);
    EditorialCatalog catalog = co_await std::move(loading);
    // The members are filled by the returned callable, not during the fetch. It moves the catalog
    // out, so it is good for one call, and it holds a plain `this`, so the page must still exist
    // when it runs.
    co_return [this, catalog = std::move(catalog)]() mutable { return show(std::move(catalog)); };
}

void EditorialDetailScreenState::clearContent()
{
    m_record.reset();
    m_earlier = false;
    m_contextLines.clear();
    m_blocks.clear();
}

PublishedPageState::Shown EditorialDetailScreenState::show(EditorialCatalog catalog)
{
    m_record = catalog.resolve(itemId(), revision());
    // m_earlier and both lists are left as they were here, so they are blank only if clearContent
    // ran before.
    if (!m_record)
        return {.offline = catalog.isOffline()};
    const auto latest = catalog.resolve(itemId());
    const auto &current = catalog.currentReleaseVersion();
    // True in three cases: the id alone resolves to nothing, it resolves to another revision, or
    // the catalog's release is not the current one. Showing revision 2 when the id alone gives 3
    // sets it. An unknown current version does not count by itself. The test of `latest` must come
    // first, as the next one dereferences it.
    m_earlier = !latest || latest->revision != m_record->revision || (current && *current != catalog.releaseVersion());
    m_contextLines.setItems(contextLinesOf(*m_record));
    m_blocks.setItems(blocksOf(*m_record));
    // The revision handed back is that of the record found.
    return {.offline = catalog.isOffline(),
            .found = true,
            .revision = m_record->revision,
            .title = m_record->title,
            .sources = sourceRows(m_record->evidence, QStringLiteral("story-source-"), QStringLiteral("Checked "))};
}
