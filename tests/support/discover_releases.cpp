/*
 * Builds each release by starting from the fixture's default content and then adding, replacing or
 * removing entries in its JSON. The builders differ mainly in what they do to the editorial items
 * and the daily bindings, which have to stay in step because a binding names a story. Dates are
 * chosen so that checks, reviews and publication come before the release date.
 */
#include "support/discover_releases.h"

namespace discover_releases {

namespace {

using Fixture = LearningReleaseFixture;

// Only the publication date is replaced; the review and evidence dates stay as the fixture sets
// them.
OrderedJson item(EditorialKind kind, const std::string &id, const std::string &publishedOn, qint64 revision = 1)
{
    OrderedJson entry = Fixture::editorialItem(kind, id, revision);
    entry["published_on"] = publishedOn;
    return entry;
}

} // namespace

LearningReleaseFixture withStories(const std::string &version)
{
    Fixture release(version, "2024-06-01");
    // Registered under its own id first, because the dal story below cites src_c as its only
    // source.
    release.learning["sources"]["src_c"] = Fixture::source("https://almanac.example.org/harvest", "Harvest almanac (2021).");
    // Revision 2 joins the fixture's revision 1 instead of replacing it, with its own claim and
    // questions 102 and 103.
    OrderedJson iron2 = Fixture::fact("iron", 2, {102, 103});
    iron2["claim"] = "Iron from lentils is absorbed better with vitamin C.";
    release.addFact(iron2);
    release.addFact(Fixture::fact("kale", 1, {}));

    // The stories added from here on run from the newest, 2024-05-25, down to 2024-05-12, each id
    // on its own day, so an order by date has no ties between them.
    OrderedJson market = item(EditorialKind::event, "market", "2024-05-25");
    market["title"] = "Summer market";
    market["summary"] = "A plant-based market with forty stalls.";
    // Appended to the evidence the fixture already gives, so that the blocks below can cite src_b
    // as well as src_a.
    market["evidence"].push_back({{"source_id", "src_b"}, {"checked_on", "2024-05-02"}, {"locator", "Section 3"}});
    market["blocks"] = OrderedJson::array(
        {{{"kind", "fact"}, {"source_ids", {"src_a", "src_b"}}, {"text", "Both sources list the market."}},
         {{"kind", "fact"}, {"source_ids", {"src_b"}}, {"text", "Forty stalls are booked."}}});
    release.addEditorialItem(market);
    release.addEditorialItem(item(EditorialKind::restaurantListing, "green_plate", "2024-05-18"));
    release.addEditorialItem(item(EditorialKind::restaurantReview, "green_plate_review", "2024-05-17"));
    OrderedJson dal = item(EditorialKind::recipe, "dal", "2024-05-16");
    dal["title"] = "Red lentil dal";
    dal["summary"] = "A weeknight bowl.";
    dal["context"]["ingredients"] = {"200 g red lentils", "1 onion", "2 cloves garlic"};
    // Assigning drops the fixture's evidence and leaves src_c alone. The first block's source ids
    // are changed to match, or it would still cite what the fixture named.
    dal["evidence"] = OrderedJson::array({{{"source_id", "src_c"}, {"checked_on", "2024-05-01"}, {"locator", "Page 9"}}});
    dal["blocks"][0]["source_ids"] = {"src_c"};
    release.addEditorialItem(dal);
    release.addEditorialItem(item(EditorialKind::interview, "soil_talk", "2024-05-15"));
    release.addEditorialItem(item(EditorialKind::poll, "pick", "2024-05-14"));
    release.addEditorialItem(item(EditorialKind::discussion, "chat", "2024-05-13"));
    // Same id and date as the line above, so only the revision number tells the two apart.
    release.addEditorialItem(item(EditorialKind::discussion, "chat", "2024-05-13", 2));
    OrderedJson feature = Fixture::feature(release.factEntry("b12"), "b12_feature");
    feature["published_on"] = "2024-05-12";
    release.addEditorialItem(feature);
    return release;
}

LearningReleaseFixture factsOnly(const std::string &version)
{
    Fixture release(version, "2024-06-01");
    release.learning.erase("editorial");
    // A daily binding names a story by id and revision, so the bindings go together with the
    // editorial collection.
    release.learning["daily_bindings"] = OrderedJson::array();
    return release;
}

LearningReleaseFixture older(const std::string &version)
{
    Fixture release(version, "2024-05-01");
    // Item 0 is the fixture's own story. Its dates move back together to stay in order before the
    // release of 2024-05-01: checked on 04-01, reviewed on 04-10, published on 04-20.
    release.learning["editorial"]["items"][0]["published_on"] = "2024-04-20";
    release.learning["editorial"]["items"][0]["review"]["reviewed_on"] = "2024-04-10";
    release.learning["editorial"]["items"][0]["evidence"][0]["checked_on"] = "2024-04-01";
    OrderedJson oldNews = Fixture::editorialItem(EditorialKind::announcement, "old_news");
    oldNews["published_on"] = "2024-04-21";
    oldNews["review"]["reviewed_on"] = "2024-04-10";
    oldNews["evidence"][0]["checked_on"] = "2024-04-01";
    release.addEditorialItem(oldNews);
    return release;
}

LearningReleaseFixture restaurantsOnly(const std::string &version)
{
    Fixture release(version, "2024-06-01");
    // The collection stays but is emptied, unlike in factsOnly, where the editorial key itself is
    // gone.
    release.learning["editorial"]["items"] = OrderedJson::array();
    release.learning["daily_bindings"] = OrderedJson::array();
    release.addEditorialItem(item(EditorialKind::restaurantListing, "green_plate", "2024-05-18"));
    release.addEditorialItem(item(EditorialKind::restaurantReview, "green_plate_review", "2024-05-17"));
    return release;
}

LearningReleaseFixture daily(const std::string &version)
{
    LearningReleaseFixture release(version);
    // The feature goes in before the binding that names it. Question 101, both ids and both
    // revisions must match the arguments in dailyLearning below.
    release.addEditorialItem(LearningReleaseFixture::feature(release.factEntry("b12"), "b12_feature"));
    release.learning["daily_bindings"].push_back(release.bindingEntry(101, "b12", 1, "b12_feature", 1));
    return release;
}

OrderedJson dailyLearning(const LearningReleaseFixture &release, const std::string &date)
{
    return release.dailyLearning(date, 101, "b12", 1, "b12_feature", 1);
}

} // namespace discover_releases
