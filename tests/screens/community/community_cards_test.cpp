// What the community board's cards show for an item: summaries, dates,
// poll shares, announcement lines, partner places and the empty board.
#include "screens/community/community_cards.h"

#include <gtest/gtest.h>

namespace cards = community_cards;

namespace {

// Checks the functions that turn one community event into the text and values on its card. Each
// test parses small JSON events through this helper and compares the results, with absent, blank
// and unreadable fields among the cases. The functions take what they need as arguments and the
// tests share no state, so they can run in any order. An event that does not parse is reported
// with its JSON and replaced by an empty one.
CommunityEvent item(const char *json)
{
    const auto event = CommunityEvent::tryParse(Json::parse(json));
    EXPECT_TRUE(event.has_value()) << json;
    return event.value_or(CommunityEvent{});
}

} // namespace

TEST(CommunityCards, ReadableDates)
{
    // A time with an offset is shown by its UTC day: 01:00 on 1 January at +03:00 is 22:00 on 31
    // December. Text that is not a date comes back unchanged, and so does an empty string.
    const struct {
        const char *given;
        const char *shown;
    } cases[] = {
        {"2026-03-03", "3 March"},
        {"2026-12-25T10:00:00Z", "25 December"},
        {"2026-01-01T01:00:00+03:00", "31 December"},
        {"next week", "next week"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cards::readableDate(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown)) << c.given;
}

TEST(CommunityCards, CollapsedSummaries)
{
    // Titles are trimmed, and one that is blank or missing falls back to a fixed text for its
    // kind. The detail joins the chosen option and the next poll's date: your_vote 1 picks the
    // second option, Soy, because votes count from 0.
    const struct {
        const char *json;
        const char *title;
        const char *detail; // nullptr: none
    } cases[] = {
        {R"({"kind":"poll","event_id":"p","payload":{"question":" Oat? ","options":["a","b"]}})", "Oat?", nullptr},
        {R"({"kind":"poll","event_id":"p","payload":{"question":" ","options":["a","b"]}})", "This week's question", nullptr},
        {R"({"kind":"poll","event_id":"p","payload":{"question":"Q","options":["Oat","Soy"],"your_vote":1,
            "results":{"counts":[0,1],"total":1},"next_poll_on":"2026-03-10"}})",
         "Q", "You said Soy · Next question 10 March"},
        {R"({"kind":"local_partners","event_id":"l","payload":{"places":[]}})", "Places near you", nullptr},
        {R"({"kind":"milestone","event_id":"m","payload":{}})", "Update", nullptr},
        {R"({"kind":"announcement","event_id":"a","payload":{"title":" Hi "}})", "Hi", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const CommunityEvent event = item(c.json);
        EXPECT_EQ(cards::summaryTitle(event), QString::fromUtf8(c.title));
        const auto detail = cards::summaryDetail(event);
        if (c.detail)
            EXPECT_EQ(detail.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.detail));
        else
            EXPECT_FALSE(detail.has_value());
    }
}

TEST(CommunityCards, PollSharesOnlyAfterAVote)
{
    const CommunityEvent open = item(R"({"kind":"poll","event_id":"p","payload":{"question":"Q","options":["a","b"]}})");
    // Before a vote there is no share at all rather than a share of 0, so the card cannot give
    // away or invent a result.
    for (const auto &option : cards::pollOptions(open, false)) {
        EXPECT_FALSE(option.percent.has_value());
        EXPECT_TRUE(option.tappable);
    }
    // The second argument says that a vote on this poll is in flight. It blocks another tap
    // although the event itself still looks open.
    EXPECT_FALSE(cards::pollOptions(open, true).first().tappable) << "not while a vote is in flight";
    EXPECT_EQ(cards::pollCountLine(open), QString());

    const CommunityEvent voted = item(
        R"({"kind":"poll","event_id":"p","payload":{"question":"Q","options":["a","b"],"your_vote":1,"results":{"counts":[1,2],"total":3}}})");
    const auto options = cards::pollOptions(voted, false);
    // Shares are rounded to whole numbers: 1 of 3 is 33.3 and gives 33, 2 of 3 is 66.7 and gives
    // 67.
    EXPECT_EQ(options[0].percent, 33);
    EXPECT_EQ(options[1].percent, 67);
    EXPECT_TRUE(options[1].selected);
    EXPECT_FALSE(options[0].tappable);
    EXPECT_EQ(cards::pollCountLine(voted), QStringLiteral("3 people so far"));

    const CommunityEvent one = item(
        R"({"kind":"poll","event_id":"p","payload":{"question":"Q","options":["a","b"],"your_vote":0,"results":{"counts":[1,0],"total":1}}})");
    EXPECT_EQ(cards::pollCountLine(one), QStringLiteral("1 person so far"));
    // A vote with a total of 0 would mean dividing by zero, so the options get no share. The count
    // line is still shown, and 0 takes the plural.
    const CommunityEvent none = item(
        R"({"kind":"poll","event_id":"p","payload":{"question":"Q","options":["a","b"],"your_vote":0,"results":{"counts":[0,0],"total":0}}})");
    EXPECT_EQ(cards::pollCountLine(none), QStringLiteral("0 people so far"));
    EXPECT_FALSE(cards::pollOptions(none, false).first().percent.has_value());
}

TEST(CommunityCards, AnnouncementLines)
{
    EXPECT_EQ(cards::announcementLabel(QStringLiteral("challenge")), QStringLiteral("TRY THIS"));
    EXPECT_EQ(cards::announcementLabel(QStringLiteral("milestone")), QStringLiteral("MILESTONE"));
    EXPECT_EQ(cards::announcementLabel(QStringLiteral("announcement")), QStringLiteral("FROM TAMSEL"));

    EXPECT_EQ(cards::announcementDateLine(item(R"({"kind":"announcement","event_id":"a","starts_on":"2026-03-03"})")),
              QStringLiteral("Posted 3 March"));
    // With both dates the line becomes a range and drops the word Posted.
    EXPECT_EQ(cards::announcementDateLine(item(
                  R"({"kind":"announcement","event_id":"a","starts_on":"2026-03-03","ends_on":"2026-03-09"})")),
              QStringLiteral("3 March to 9 March"));
    // An unreadable start gives no line at all, unlike readableDate, which would hand back the
    // word soon as it is.
    EXPECT_EQ(cards::announcementDateLine(item(R"({"kind":"announcement","event_id":"a","starts_on":"soon"})")),
              QString());
}

TEST(CommunityCards, PartnerPlaces)
{
    // Three places with less and less filled in: a known kind with an address, a kind without a
    // display name, and a name alone. Missing fields are accepted and do not drop the place from
    // the list.
    const CommunityEvent partners = item(R"({"kind":"local_partners","event_id":"l","payload":{"city_label":"Ghent",
        "places":[{"name":"Greenway","kind":"cafe","address":"Main 1","fully_plant_based":true,"blurb":"Soups"},
                  {"name":"Mill","kind":"mill"},
                  {"name":"Stall"}]}})");
    EXPECT_EQ(cards::partnersTitle(partners), QStringLiteral("In Ghent"));
    const auto places = cards::partnerPlaces(partners);
    ASSERT_EQ(places.size(), 3);
    EXPECT_EQ(places[0].line, QStringLiteral("Cafe · Main 1"));
    EXPECT_TRUE(places[0].allVegan);
    EXPECT_EQ(places[0].blurb, QStringLiteral("Soups"));
    // A kind with no display name of its own is shown just as it was sent, in lower case and
    // without a separator, since there is no address.
    EXPECT_EQ(places[1].line, QStringLiteral("mill"));
    EXPECT_FALSE(places[1].allVegan);
    EXPECT_EQ(places[2].line, QString());
    // Without a city label the title falls back to a general one.
    EXPECT_EQ(cards::partnersTitle(item(R"({"kind":"local_partners","event_id":"l","payload":{"places":[]}})")),
              QStringLiteral("Near you"));
}

TEST(CommunityCards, EmptyBoardPicksTheFirstRuleThatHolds)
{
    // The flags are switched off one at a time, the third, then the first, then the second, and
    // each step uncovers the next message. So the third flag outranks the first and the first
    // outranks the second; testing them in another order would change the text.
    EXPECT_EQ(cards::emptyBoard(true, true, true).title, QStringLiteral("Update to see this"));
    EXPECT_EQ(cards::emptyBoard(true, true, false).title, QStringLiteral("Not right now"));
    EXPECT_EQ(cards::emptyBoard(false, true, false).title, QStringLiteral("You’re all caught up"));
    EXPECT_EQ(cards::emptyBoard(false, false, false).title, QStringLiteral("A quiet moment on the board"));
}
