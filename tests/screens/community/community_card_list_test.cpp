// The board's cards as the view gets them: one row per item in the board's
// order with what its kind shows, each poll's options and each partner
// card's places as lists of their own that stay the same list while the
// item is on the board, and go when it leaves.
#include "screens/community/community_card_list.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Feeds board snapshots parsed from JSON to CommunityCardList::show and checks the rows it builds.
// The arguments after the snapshot are the ids hidden, collapsed and being voted on, in that
// order. Rows are matched by event id from one show to the next, which lets a poll keep its option
// list while its contents change. A JSON text that does not parse marks the test as failed and
// goes on with an empty event.
CommunityEvent item(const char *json)
{
    const auto event = CommunityEvent::tryParse(Json::parse(json));
    EXPECT_TRUE(event.has_value()) << json;
    return event.value_or(CommunityEvent{});
}

const char *const kOpenPoll = R"({"kind":"poll","event_id":"P","payload":{"question":"Oat or soy?","options":["Oat","Soy"]}})";
// The same event id as kOpenPoll, so showing this after it counts as an update of one card. Option
// 1 has 3 of 4 votes, which is 75 percent.
const char *const kVotedPoll = R"({"kind":"poll","event_id":"P","payload":{"question":"Oat or soy?","options":["Oat","Soy"],
    "your_vote":1,"results":{"counts":[1,3],"total":4}}})";
const char *const kPartners = R"({"kind":"local_partners","event_id":"L","payload":{"city_label":"Ghent","places":[
    {"name":"Greenway","kind":"cafe","address":"Main 1","fully_plant_based":true,"blurb":"Soups"}]}})";
const char *const kAnnouncement = R"({"kind":"announcement","event_id":"A","starts_on":"2026-03-03",
    "payload":{"title":"Soup season","body":"Bowls","action":{"label":"Open the Daily","route":"/daily"}}})";

// Keeps the items in the order given, so any other order in the rows is the card list's own doing.
EventsSnapshot board(std::initializer_list<const char *> items)
{
    EventsSnapshot snapshot;
    for (const char *json : items)
        snapshot.events << item(json);
    return snapshot;
}

} // namespace

TEST(CommunityCardList, EachKindShowsItsOwnParts)
{
    CommunityCardList cards;
    // The announcement is given first and the open poll second, so the poll in the first row shows
    // that the list reorders.
    const EventsSnapshot shown = board({kAnnouncement, kOpenPoll, kPartners,
                                        R"({"kind":"milestone","event_id":"M","payload":{}})"});
    cards.show(&shown, {}, {QStringLiteral("M")}, {});
    ASSERT_EQ(cards.rows().size(), 4);
    EXPECT_EQ(cards.rows().first().eventId, QStringLiteral("P")) << "an open poll leads";

    const EventCardRow *poll = cards.row(QStringLiteral("P"));
    // Only a poll has an options list and only a partner card has a places list; the other pointer
    // stays null, so a reader has to check before using it.
    ASSERT_NE(poll->options, nullptr);
    EXPECT_EQ(poll->places, nullptr);
    EXPECT_FALSE(poll->dismissible);
    EXPECT_EQ(poll->question, QStringLiteral("Oat or soy?"));
    ASSERT_EQ(poll->options->count(), 2);
    EXPECT_EQ(poll->options->at(1).label, QStringLiteral("Soy"));
    // The row holds a plain number, and -1 stands for no share to show, as before a vote. It must
    // not be drawn as a percentage.
    EXPECT_EQ(poll->options->at(1).percent, -1);
    EXPECT_TRUE(poll->options->at(1).tappable);

    const EventCardRow *partners = cards.row(QStringLiteral("L"));
    ASSERT_NE(partners->places, nullptr);
    EXPECT_EQ(partners->options, nullptr);
    EXPECT_FALSE(partners->dismissible);
    EXPECT_FALSE(partners->blank);
    EXPECT_EQ(partners->placesTitle, QStringLiteral("In Ghent"));
    ASSERT_EQ(partners->places->count(), 1);
    EXPECT_EQ(partners->places->at(0).name, QStringLiteral("Greenway"));
    EXPECT_TRUE(partners->places->at(0).allVegan);
    // The line joins the kind, shown as a word with a capital, and the address.
    EXPECT_EQ(partners->places->at(0).line, QStringLiteral("Cafe · Main 1"));
    EXPECT_EQ(partners->places->at(0).blurb, QStringLiteral("Soups"));

    const EventCardRow *announcement = cards.row(QStringLiteral("A"));
    EXPECT_TRUE(announcement->dismissible);
    EXPECT_EQ(announcement->label, QStringLiteral("FROM TAMSEL"));
    EXPECT_EQ(announcement->iconName, QStringLiteral("campaign"));
    EXPECT_EQ(announcement->dateLine, QStringLiteral("Posted 3 March"));
    EXPECT_EQ(announcement->actionLabel, QStringLiteral("Open the Daily"));
    EXPECT_EQ(announcement->actionIcon, QStringLiteral("arrow_forward"));
    EXPECT_FALSE(announcement->blank);

    const EventCardRow *milestone = cards.row(QStringLiteral("M"));
    // Collapsed comes from the set passed to show, blank from the empty payload; the two do not
    // depend on each other.
    EXPECT_TRUE(milestone->collapsed);
    EXPECT_TRUE(milestone->blank);
    EXPECT_EQ(milestone->iconName, QStringLiteral("emoji_events"));
}

TEST(CommunityCardList, TheViewReadsEveryPartByItsRoleName)
{
    CommunityCardList cards;
    const EventsSnapshot shown = board({kOpenPoll});
    cards.show(&shown, {}, {}, {QStringLiteral("P")});
    QAbstractListModel *rows = cards.model();
    const QModelIndex first = rows->index(0);
    // Roles are looked up by name because that is how the view binds to them. key() gives 0 for a
    // name the model lacks, so a renamed role would read the wrong data here and fail the checks.
    const int options = rows->roleNames().key("options");
    const int voting = rows->roleNames().key("voting");
    EXPECT_EQ(rows->data(first, voting).toBool(), true);
    // The inner list travels in the variant as a ValueListModelBase pointer, so value() has to ask
    // for exactly that type before the cast to a list model.
    auto *list = qobject_cast<QAbstractListModel *>(rows->data(first, options).value<ValueListModelBase *>());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->data(list->index(0), list->roleNames().key("label")).toString(), QStringLiteral("Oat"));
    EXPECT_EQ(list->data(list->index(0), list->roleNames().key("tappable")).toBool(), false) << "a vote is in flight";
}

TEST(CommunityCardList, APollKeepsItsOptionListAcrossAVoteAndLosesItWhenItLeaves)
{
    CommunityCardList cards;
    const EventsSnapshot before = board({kOpenPoll, kAnnouncement});
    cards.show(&before, {}, {}, {});
    // A QPointer turns null when its object is destroyed, which lets the end of the test see the
    // deletion without touching freed memory.
    QPointer<ValueListModel<PollOptionRow>> options = cards.row(QStringLiteral("P"))->options;
    ASSERT_FALSE(options.isNull());
    QSignalSpy reset(options.data(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(options.data(), &QAbstractItemModel::dataChanged);

    const EventsSnapshot after = board({kVotedPoll, kAnnouncement});
    cards.show(&after, {}, {}, {});
    // The card itself moves from first to last place, yet its list must stay the same object, or
    // the view would rebuild the options in the middle of a vote.
    EXPECT_EQ(cards.row(QStringLiteral("P"))->options, options.data());
    EXPECT_EQ(reset.size(), 0);
    // One change for each option: the shares go from -1 to 25 and 75, and neither can be tapped
    // any more. Two row changes and no reset let the view update its delegates in place.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(options->at(1).percent, 75);
    EXPECT_TRUE(options->at(1).selected);
    EXPECT_EQ(cards.rows().last().eventId, QStringLiteral("P")) << "a voted poll goes last";
    EXPECT_EQ(cards.row(QStringLiteral("P"))->countLine, QStringLiteral("4 people so far"));

    const EventsSnapshot without = board({kAnnouncement});
    cards.show(&without, {}, {}, {});
    EXPECT_EQ(cards.row(QStringLiteral("P")), nullptr);
    // Deleted later, once the view can no longer be reading it.
    EXPECT_FALSE(options.isNull());
    // No event loop runs in this test, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(options.isNull());
}

TEST(CommunityCardList, HiddenUpdatesGoAndNoBoardShowsNothing)
{
    CommunityCardList cards;
    const EventsSnapshot shown = board({kAnnouncement, kOpenPoll, kPartners});
    // All three ids are in the hidden set, but just the announcement goes. A poll or partner card
    // is shown even when its id is stored as hidden.
    cards.show(&shown, {QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("L")}, {}, {});
    EXPECT_EQ(cards.rows().size(), 2) << "polls and partner places stay";
    EXPECT_EQ(cards.row(QStringLiteral("A")), nullptr);

    // A null snapshot is allowed and clears the rows left from the previous call.
    cards.show(nullptr, {}, {}, {});
    EXPECT_TRUE(cards.rows().isEmpty());
}
