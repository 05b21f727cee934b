#pragma once

// What the community board's cards show, worked out from an item alone:
// the collapsed summary, dates for reading, poll options with their
// shares, announcement lines, partner places and the empty board's words.

#include "models/community/community_board.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace community_cards {

// "3 March" for an ISO 8601 date or date-time (one with a zone read in
// UTC); any other text unchanged.
QString readableDate(const QString &text);
QString summaryTitle(const CommunityEvent &event);
// Polls only: the chosen option and the next poll's date, " · " between.
std::optional<QString> summaryDetail(const CommunityEvent &event);

struct PollOption {
    QString label;
    bool selected = false;
    std::optional<int> percent;
    bool tappable = false;
};
// `voting`: a vote of this poll is in flight.
QList<PollOption> pollOptions(const CommunityEvent &poll, bool voting);
bool pollVoted(const CommunityEvent &poll);
QString pollQuestion(const CommunityEvent &poll);
// "1 person so far", "N people so far"; empty before a vote.
QString pollCountLine(const CommunityEvent &poll);

// "TRY THIS", "MILESTONE" or "FROM TAMSEL".
QString announcementLabel(const QString &kind);
// "Posted 3 March", "3 March to 9 March", or empty when the start is no date.
QString announcementDateLine(const CommunityEvent &event);
QString payloadText(const CommunityEvent &event, const char *key);

QString partnerKindLabel(const OrderedJson &place);
struct PartnerPlace {
    QString name;
    bool allVegan = false;
    QString line;
    QString blurb;
};
QList<PartnerPlace> partnerPlaces(const CommunityEvent &event);
// "In Ghent" or "Near you".
QString partnersTitle(const CommunityEvent &event);

struct EmptyBoard {
    QString icon;
    QString title;
    QString text;
};
EmptyBoard emptyBoard(bool degraded, bool allHidden, bool unsupported);
// The board of a build with no game server to load it from.
EmptyBoard serverlessBoard();

// Polls without a vote, then the other items, then voted polls; hidden
// items left out, except polls and partner places.
QList<CommunityEvent> ordered(const QList<CommunityEvent> &events, const QSet<QString> &dismissed);

} // namespace community_cards
