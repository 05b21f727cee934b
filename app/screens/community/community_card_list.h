#pragma once

#include "models/community/community_board.h"
#include "utils/value_list_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// One option of a poll card.
struct PollOptionRow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)
    // -1 until the player has voted.
    Q_PROPERTY(int percent MEMBER percent)
    Q_PROPERTY(bool tappable MEMBER tappable)
public:
    QString label;
    bool selected = false;
    int percent = -1;
    bool tappable = false;
    bool operator==(const PollOptionRow &) const = default;
};

// One place of a partner card.
struct PartnerPlaceRow {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool allVegan MEMBER allVegan)
    Q_PROPERTY(QString line MEMBER line)
    Q_PROPERTY(QString blurb MEMBER blurb)
public:
    QString name;
    bool allVegan = false;
    QString line;
    QString blurb;
    bool operator==(const PartnerPlaceRow &) const = default;
};

// One visible board item as its card frame and card show it.
struct EventCardRow {
    Q_GADGET
    Q_PROPERTY(QString eventId MEMBER eventId)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(bool collapsed MEMBER collapsed)
    Q_PROPERTY(bool dismissible MEMBER dismissible)
    Q_PROPERTY(QString summaryTitle MEMBER summaryTitle)
    Q_PROPERTY(QString summaryDetail MEMBER summaryDetail)
    // Poll.
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(ValueListModelBase *options READ optionList)
    Q_PROPERTY(bool voting MEMBER voting)
    Q_PROPERTY(QString countLine MEMBER countLine)
    // Announcement, challenge, milestone.
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString iconName MEMBER iconName)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString dateLine MEMBER dateLine)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(QString actionIcon MEMBER actionIcon)
    // Partner places.
    Q_PROPERTY(QString placesTitle MEMBER placesTitle)
    Q_PROPERTY(ValueListModelBase *places READ placeList)
    // Nothing to show inside the frame.
    Q_PROPERTY(bool blank MEMBER blank)
public:
    QString eventId;
    QString kind;
    bool collapsed = false;
    bool dismissible = false;
    QString summaryTitle;
    QString summaryDetail;
    QString question;
    // Null unless a poll.
    ValueListModel<PollOptionRow> *options = nullptr;
    bool voting = false;
    QString countLine;
    QString label;
    QString iconName;
    QString title;
    QString body;
    QString dateLine;
    QString actionLabel;
    QString actionIcon;
    QString placesTitle;
    // Null unless a partner card.
    ValueListModel<PartnerPlaceRow> *places = nullptr;
    bool blank = false;

    ValueListModelBase *optionList() const { return options; }
    ValueListModelBase *placeList() const { return places; }
    bool operator==(const EventCardRow &) const = default;
};

// The board's cards in the order they show. Each poll and partner card
// keeps one list of its options or places for as long as it is on the
// board, updated in place, so a card's options keep their focus across a
// vote.
class CommunityCardList {
public:
    CommunityCardList();

    ValueListModel<EventCardRow> *model() { return &m_rows; }
    const QList<EventCardRow> &rows() const { return m_rows.items(); }
    const EventCardRow *row(const QString &eventId) const;

    // No board: no cards. `voting`: polls with a vote in flight.
    void show(const EventsSnapshot *board, const QSet<QString> &hidden, const QSet<QString> &collapsed,
              const QSet<QString> &voting);

private:
    EventCardRow _row(const CommunityEvent &event, bool collapsed, bool voting);

    ValueListModel<EventCardRow> m_rows;
    // Owned by m_rows (their QObject parent), by item id.
    QHash<QString, ValueListModel<PollOptionRow> *> m_options;
    QHash<QString, ValueListModel<PartnerPlaceRow> *> m_places;
};
