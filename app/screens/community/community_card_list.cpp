/*
 * Builds the rows behind the board's cards: show() takes the events in display order, turns each
 * into a row by its kind and hands the whole set to the row model. The option and place lists are
 * kept by event id and refilled, so a row's list pointer stays the same from one show() to the
 * next while the item is on the board.
 */
#include "screens/community/community_card_list.h"

#include "screens/community/community_cards.h"

namespace {

template<typename T>
ValueListModel<T> *listFor(QHash<QString, ValueListModel<T> *> &lists, const QString &id, QObject *owner)
{
    // A new id gets a null entry here, and the reference lets the assignment below fill that entry
    // in place.
    ValueListModel<T> *&list = lists[id];
    if (!list)
        list = new ValueListModel<T>(owner);
    return list;
}

// Lists of items no longer on the board go once the cards no longer
// reach them.
template<typename T>
void dropAllBut(QHash<QString, ValueListModel<T> *> &lists, const QSet<QString> &kept)
{
    for (auto it = lists.begin(); it != lists.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // Deferred deletion keeps the list alive until control is back in the event loop, so a
        // pointer still held during this call stays valid.
        it.value()->deleteLater();
        it = lists.erase(it);
    }
}

} // namespace

CommunityCardList::CommunityCardList() = default;

// The result points into the model's own items, so don't keep it across a show(), which sets new
// ones. Null when no card has the id.
const EventCardRow *CommunityCardList::row(const QString &eventId) const
{
    for (const EventCardRow &row : rows()) {
        if (row.eventId == eventId)
            return &row;
    }
    return nullptr;
}

void CommunityCardList::show(const EventsSnapshot *board, const QSet<QString> &hidden, const QSet<QString> &collapsed,
                             const QSet<QString> &voting)
{
    QList<EventCardRow> rows;
    QSet<QString> shown;
    if (board) {
        for (const CommunityEvent &event : community_cards::ordered(board->events, hidden)) {
            rows << _row(event, collapsed.contains(event.eventId), voting.contains(event.eventId));
            shown.insert(event.eventId);
        }
    }
    // Without a board both rows and shown are empty, so the cards go and every list is dropped.
    m_rows.setItems(std::move(rows));
    dropAllBut(m_options, shown);
    dropAllBut(m_places, shown);
}

EventCardRow CommunityCardList::_row(const CommunityEvent &event, bool collapsed, bool voting)
{
    EventCardRow row;
    row.eventId = event.eventId;
    row.kind = event.kind;
    row.collapsed = collapsed;
    // These two kinds must match the ones ordered() keeps even when their id is hidden; otherwise
    // a card could offer hiding without effect.
    row.dismissible = event.kind != QLatin1String("poll") && event.kind != QLatin1String("local_partners");
    row.summaryTitle = community_cards::summaryTitle(event);
    row.summaryDetail = community_cards::summaryDetail(event).value_or(QString());
    if (event.kind == QLatin1String("poll")) {
        row.voting = voting;
        row.question = community_cards::pollQuestion(event);
        QList<PollOptionRow> options;
        // percent can be missing after a vote too, when the payload has no usable counts, so -1
        // alone does not mean that the player has yet to vote.
        for (const auto &option : community_cards::pollOptions(event, voting))
            options << PollOptionRow{option.label, option.selected, option.percent.value_or(-1), option.tappable};
        row.options = listFor(m_options, event.eventId, &m_rows);
        row.options->setItems(std::move(options));
        row.countLine = community_cards::pollCountLine(event);
    } else if (event.kind == QLatin1String("local_partners")) {
        row.placesTitle = community_cards::partnersTitle(event);
        QList<PartnerPlaceRow> places;
        for (const auto &place : community_cards::partnerPlaces(event))
            places << PartnerPlaceRow{place.name, place.allVegan, place.line, place.blurb};
        row.blank = places.isEmpty();
        row.places = listFor(m_places, event.eventId, &m_rows);
        row.places->setItems(std::move(places));
    } else {
        row.label = community_cards::announcementLabel(event.kind);
        row.iconName = event.kind == QLatin1String("challenge")   ? QStringLiteral("flag")
                       : event.kind == QLatin1String("milestone") ? QStringLiteral("emoji_events")
                                                                  : QStringLiteral("campaign");
        row.title = community_cards::payloadText(event, "title");
        row.body = community_cards::payloadText(event, "body");
        row.blank = row.title.isEmpty() && row.body.isEmpty();
        row.dateLine = community_cards::announcementDateLine(event);
        const auto action = event.payload.find("action");
        if (action != event.payload.end()) {
            // An action that does not parse leaves label and icon empty. The icon tests the route
            // first, the same precedence CommunityActions::follow uses, so it matches where the
            // button leads.
            if (const auto parsed = CommunityAction::tryParse(*action)) {
                row.actionLabel = parsed->label;
                row.actionIcon = parsed->route ? QStringLiteral("arrow_forward") : QStringLiteral("open_in_new");
            }
        }
    }
    return row;
}
