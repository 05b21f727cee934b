/*
 * Runs editorial items through PublishedLearningRelease::fromEnvelope and checks either the exact
 * refusal text or the catalog that comes out. Rules about a single item sit in one table and rules
 * across items in a second; both go through admit, which gives an empty string when the release is
 * accepted. The remaining tests call release to get a parsed catalog and look at its fields,
 * lookups, ordering and reduction against a newer release. Tests share no fixture: edits are made
 * to the JSON of a local Fixture first, and the envelope is built from it afterwards.
 */
#include "models/learning/editorial_catalog.h"

#include "support/learning_release_fixture.h"
#include "support/refusal.h"
#include "models/learning/learning_release.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = LearningReleaseFixture;
using K = EditorialKind;

// Gives the refusal text, or an empty string when the release is admitted, so valid and invalid
// cases can be compared with the same EXPECT_EQ. The envelope is built inside the call, so it
// reflects all edits made to the fixture up to that point.
std::string admit(const Fixture &f)
{
    return refusal([&] { PublishedLearningRelease::fromEnvelope(f.envelope(), QString::fromStdString(f.version)); });
}

// For fixtures that are expected to be admitted: the refusal is not turned into text here, so a
// test that wants to check a message has to use admit.
PublishedLearningRelease release(const Fixture &f)
{
    return PublishedLearningRelease::fromEnvelope(f.envelope(), QString::fromStdString(f.version));
}

// A feature is derived from the fixture's own fact "b12", because it has to match an admitted fact
// exactly; the other kinds need only a kind, an id and a revision. The result is a separate JSON
// value, so a later change to the fact does not reach it.
OrderedJson itemOf(K kind, Fixture &f, const std::string &id = "item", qint64 revision = 1)
{
    return kind == K::fact ? Fixture::feature(f.factEntry("b12"), id, revision) : Fixture::editorialItem(kind, id, revision);
}

// One row of the item table. The edit receives the item before it joins the release, and the
// fixture as well, because some rules depend on the registered sources or facts and not on the
// item. An empty message means the edited item must still be admitted.
struct Case {
    const char *name;
    K kind;
    std::function<void(OrderedJson &item, Fixture &f)> edit;
    const char *message;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Texts expected by several rows are named once here; those used in one or two places are written
// out in the row. The comparison is on the whole string, so a reworded message in the parser has
// to be changed here too.
const char *const kIdentity = "Invalid editorial identity or state.";
const char *const kKind = "Invalid editorial kind or classification.";
const char *const kText = "Invalid editorial text.";
const char *const kDate = "Invalid editorial date.";
const char *const kUrl = "Invalid editorial source URL.";
const char *const kRequired = "Editorial review, attribution and rights are required.";
const char *const kOrder = "Invalid editorial publication order.";
const char *const kScope = "Invalid editorial permission scope.";
const char *const kProvenance = "Invalid editorial statement provenance.";
const char *const kMissing = "Editorial content is missing.";
const char *const kContext = "Invalid editorial context or destination.";
const char *const kFeature = "A feature must match its exact admitted fact.";
const char *const kDestination = "An editorial destination must name its exact item.";
const char *const kFollows = "Editorial context follows review.";

// Builds a JSON list of equal strings, for cases where only the length of the list matters:
// texts(41, "salt") gives 41 ingredients that are each acceptable alone.
OrderedJson texts(std::size_t count, const std::string &text)
{
    OrderedJson list = OrderedJson::array();
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(text);
    return list;
}

// Each row starts from a valid item and breaks one rule, so the message shows which check
// answered. Dates are chosen around the fixture's: reviewed 2024-05-10, published 2024-05-20,
// released 2024-06-01. Thus a review on 05-21 is one day too late for the publication, and a
// publication on 06-02 one day too late for the release, while 06-01 itself is admitted. Changing
// a date in the fixture can therefore turn a row into a test of something else.
const Case kCases[] = {
    // Edge cases that stay valid.
    {"title of exactly 240", K::announcement, [](OrderedJson &i, Fixture &) { i["title"] = std::string(240, 't'); }, ""},
    {"title of 240 UTF-16 units", K::announcement, [](OrderedJson &i, Fixture &) {
         // Shows the unit in which the title limit is counted: 120 seedlings take 480 bytes in
         // UTF-8 but 240 UTF-16 units, so the title is exactly as long as the limit allows. A
         // limit on bytes would refuse it.
         std::string t;
         for (int n = 0; n < 120; ++n)
             t += "\xf0\x9f\x8c\xb1"; // one seedling: two UTF-16 units
         i["title"] = t;
     }, ""},
    {"revision 1 with null correction", K::announcement, [](OrderedJson &i, Fixture &) {
         // An explicit null has to count the same as an absent field. The rows on corrections
         // further down show that a real value in either field is refused for revision 1.
         i["supersedes_revision"] = nullptr;
         i["correction_note"] = nullptr;
     }, ""},
    {"event ending on its first day", K::event, [](OrderedJson &i, Fixture &) { i["context"]["ends_on"] = "2024-07-01"; }, ""},
    {"published on the release day", K::announcement, [](OrderedJson &i, Fixture &) { i["published_on"] = "2024-06-01"; }, ""},
    {"withdrawn with a note", K::announcement, [](OrderedJson &i, Fixture &) {
         // Withdrawal and its note go together: the same state without the note is refused with
         // the text message in a later row.
         i["state"] = "withdrawn";
         i["withdrawal_note"] = "Out of date.";
     }, ""},

    // Identity and state.
    {"extra key author", K::announcement, [](OrderedJson &i, Fixture &) { i["author"] = "Ann"; }, kIdentity},
    {"id with capitals", K::announcement, [](OrderedJson &i, Fixture &) { i["id"] = "Item"; }, kIdentity},
    {"id of 97 characters", K::announcement, [](OrderedJson &i, Fixture &) {
         // One letter plus 96 gives 97 characters, all of them allowed in an id, so only the
         // length is wrong. The destination is changed along with it; otherwise the item would
         // also break the rule that a destination names its own item.
         i["id"] = "a" + std::string(96, 'b');
         i["destination"]["id"] = i["id"];
     }, kIdentity},
    {"revision 0", K::announcement, [](OrderedJson &i, Fixture &) { i["revision"] = 0; }, kIdentity},
    {"state draft", K::announcement, [](OrderedJson &i, Fixture &) { i["state"] = "draft"; }, kIdentity},
    {"unknown kind", K::announcement, [](OrderedJson &i, Fixture &) { i["kind"] = "blog"; }, kKind},
    {"classification of another kind", K::restaurantReview,
     [](OrderedJson &i, Fixture &) { i["classification"] = "sourced_listing"; }, kKind},
    {"published_on 2024-02-30", K::announcement, [](OrderedJson &i, Fixture &) { i["published_on"] = "2024-02-30"; }, kDate},

    // Review, attribution, rights.
    {"review missing", K::announcement, [](OrderedJson &i, Fixture &) { i.erase("review"); }, kRequired},
    {"decision rejected", K::announcement, [](OrderedJson &i, Fixture &) { i["review"]["decision"] = "rejected"; }, kRequired},
    {"unknown role", K::announcement, [](OrderedJson &i, Fixture &) { i["attribution"]["role"] = "guest"; }, kRequired},
    {"unknown basis", K::announcement, [](OrderedJson &i, Fixture &) { i["rights"]["basis"] = "licence"; }, kRequired},
    {"reviewed_on not a date", K::announcement, [](OrderedJson &i, Fixture &) { i["review"]["reviewed_on"] = "soon"; }, kDate},
    {"reviewed after publication", K::announcement, [](OrderedJson &i, Fixture &) { i["review"]["reviewed_on"] = "2024-05-21"; }, kOrder},
    {"published after the release", K::announcement, [](OrderedJson &i, Fixture &) { i["published_on"] = "2024-06-02"; }, kOrder},
    {"no scopes", K::announcement, [](OrderedJson &i, Fixture &) { i["rights"]["scopes"] = OrderedJson::array(); }, kScope},
    {"scope twice", K::announcement, [](OrderedJson &i, Fixture &) { i["rights"]["scopes"] = {"summary", "summary"}; }, kScope},
    {"unknown scope", K::announcement, [](OrderedJson &i, Fixture &) { i["rights"]["scopes"] = {"video"}; }, kScope},
    {"granted after review", K::interview, [](OrderedJson &i, Fixture &) { i["rights"]["granted_on"] = "2024-05-11"; }, "Permission follows review."},
    {"grant date missing", K::interview, [](OrderedJson &i, Fixture &) { i["rights"].erase("granted_on"); }, kDate},

    // Evidence.
    {"no evidence", K::announcement, [](OrderedJson &i, Fixture &) { i["evidence"] = OrderedJson::array(); }, "Editorial evidence is required."},
    {"21 evidence entries", K::announcement, [](OrderedJson &i, Fixture &) {
         // Taken as a copy, since push_back may move the array's storage and leave a reference to
         // its first element dangling. The first entry and 20 copies of it give the 21 of the case
         // name.
         const OrderedJson e = i["evidence"][0];
         for (int n = 0; n < 20; ++n)
             i["evidence"].push_back(e);
     }, "Editorial evidence is required."},
    {"source not registered", K::announcement, [](OrderedJson &i, Fixture &) { i["evidence"][0]["source_id"] = "src_z"; }, "Editorial source is not registered."},
    {"source checked after review", K::announcement, [](OrderedJson &i, Fixture &) { i["evidence"][0]["checked_on"] = "2024-05-11"; }, "Source check follows review."},
    {"locator of 1201", K::announcement, [](OrderedJson &i, Fixture &) { i["evidence"][0]["locator"] = std::string(1201, 'l'); }, kText},
    {"citation of 1001", K::announcement, [](OrderedJson &, Fixture &f) { f.learning["sources"]["src_a"]["citation"] = std::string(1001, 'c'); }, kText},
    {"source url with a port", K::announcement, [](OrderedJson &, Fixture &f) {
         // 443 is the default port for HTTPS, so this address leads to the same place as the one
         // without it. It is refused all the same: the rule is about the written form, not about
         // where the address leads.
         f.learning["sources"]["src_a"]["url"] = "https://example.org:443/studies/a";
     }, kUrl},
    {"source url with an empty port", K::announcement, [](OrderedJson &, Fixture &f) {
         // A colon with no digits names no port number, so a check that looks only at the number
         // could miss it; it must be refused like a written port.
         f.learning["sources"]["src_a"]["url"] = "https://example.org:/studies/a";
     }, kUrl},
    {"source url over http", K::announcement, [](OrderedJson &, Fixture &f) {
         // The expected text speaks of a fact source although the item is an announcement: the
         // scheme is refused by the rule for registered sources, with its own message, and not by
         // the editorial URL rule of the two rows above.
         f.learning["sources"]["src_a"]["url"] = "http://example.org/studies/a";
     }, "A fact source needs a public HTTPS URL."},

    // Blocks and provenance.
    {"41 blocks", K::announcement, [](OrderedJson &i, Fixture &) {
         // Copied for the same reason as the evidence entry: the array grows while the block is
         // being reused. One block and 40 copies make 41, and too many blocks give the same
         // message as none.
         const OrderedJson b = i["blocks"][0];
         for (int n = 0; n < 40; ++n)
             i["blocks"].push_back(b);
     }, kMissing},
    {"story without blocks", K::announcement, [](OrderedJson &i, Fixture &) { i["blocks"] = OrderedJson::array(); }, kMissing},
    {"block citing a source the item does not", K::announcement, [](OrderedJson &i, Fixture &) { i["blocks"][0]["source_ids"] = {"src_b"}; }, kProvenance},
    {"block citing a source twice", K::announcement, [](OrderedJson &i, Fixture &) { i["blocks"][0]["source_ids"] = {"src_a", "src_a"}; }, kProvenance},
    {"fact block without source", K::announcement, [](OrderedJson &i, Fixture &) { i["blocks"][0]["source_ids"] = OrderedJson::array(); }, kProvenance},
    {"opinion in an announcement", K::announcement, [](OrderedJson &i, Fixture &) { i["blocks"][0]["kind"] = "opinion"; }, kProvenance},
    {"instruction outside a recipe", K::restaurantReview, [](OrderedJson &i, Fixture &) { i["blocks"][0]["kind"] = "instruction"; }, kProvenance},
    {"quotation without permission", K::recipe, [](OrderedJson &i, Fixture &) {
         // Both scopes are present, so a missing scope cannot be the cause of the refusal. What is
         // left is that the rights of this recipe do not rest on a permission, which a quotation
         // needs in addition to its scope; the next row covers the opposite gap.
         i["rights"]["scopes"] = {"recipe", "quotation"};
         i["blocks"][0]["kind"] = "quotation";
     }, kProvenance},
    {"quotation without its scope", K::interview, [](OrderedJson &i, Fixture &) { i["rights"]["scopes"] = {"interview"}; }, kProvenance},
    {"block text of 4001", K::announcement, [](OrderedJson &i, Fixture &) { i["blocks"][0]["text"] = std::string(4001, 'x'); }, kText},
    {"recipe without instruction", K::recipe, [](OrderedJson &i, Fixture &) { i["blocks"].erase(1); }, "Editorial content is incomplete for its kind."},
    {"review without opinion", K::restaurantReview, [](OrderedJson &i, Fixture &) { i["blocks"].erase(1); }, "Editorial content is incomplete for its kind."},

    // Context, destination, title and summary.
    {"context a list", K::announcement, [](OrderedJson &i, Fixture &) { i["context"] = OrderedJson::array(); }, kContext},
    {"destination type story", K::announcement, [](OrderedJson &i, Fixture &) { i["destination"]["type"] = "story"; }, kContext},
    {"destination revision 0", K::announcement, [](OrderedJson &i, Fixture &) { i["destination"]["revision"] = 0; }, kContext},
    {"title of 241", K::announcement, [](OrderedJson &i, Fixture &) { i["title"] = std::string(241, 't'); }, kText},
    {"summary blank", K::announcement, [](OrderedJson &i, Fixture &) { i["summary"] = "\n"; }, kText},
    {"feature with one block", K::fact, [](OrderedJson &i, Fixture &) {
         // A feature has no blocks of its own, as its content is that of the fact it points to, so
         // even one well-formed block breaks the match. OrderedJson::array keeps the outer braces
         // a list, while the pairs inside become an object.
         i["blocks"] = OrderedJson::array({{{"kind", "fact"}, {"source_ids", {"src_a"}}, {"text", "x"}}});
     }, kFeature},
    {"feature title with a trailing space", K::fact, [](OrderedJson &i, Fixture &) {
         // The title is compared exactly, without trimming, so a single trailing space is enough
         // to break the match with the fact.
         i["title"] = i["title"].get<std::string>() + " ";
     }, kFeature},
    {"feature summary differs", K::fact, [](OrderedJson &i, Fixture &) { i["summary"] = "Other."; }, kFeature},
    {"feature of a missing revision", K::fact, [](OrderedJson &i, Fixture &) { i["destination"]["revision"] = 2; }, kFeature},
    {"feature of a fact reviewed after it", K::fact, [](OrderedJson &, Fixture &f) {
         // Changes the fact and not the feature. The feature was already built by itemOf, so it
         // keeps its own review date while that of the fact moves to 11 May and falls after it.
         f.factEntry("b12")["review"]["reviewed_on"] = "2024-05-11";
     }, kFeature},
    {"feature pointing at an editorial item", K::fact, [](OrderedJson &i, Fixture &) { i["destination"]["type"] = "editorial"; }, kFeature},
    {"story pointing at a fact", K::announcement, [](OrderedJson &i, Fixture &) { i["destination"]["type"] = "fact"; }, kDestination},
    {"story pointing at another item", K::announcement, [](OrderedJson &i, Fixture &) { i["destination"]["id"] = "welcome"; }, kDestination},
    {"story pointing at another revision", K::announcement, [](OrderedJson &i, Fixture &) { i["destination"]["revision"] = 2; }, kDestination},

    // Rules of each kind.
    {"listing checked after review", K::restaurantListing, [](OrderedJson &i, Fixture &) { i["context"]["checked_on"] = "2024-05-11"; }, kFollows},
    {"listing without place", K::restaurantListing, [](OrderedJson &i, Fixture &) { i["context"].erase("place"); }, kText},
    {"listing with an unknown menu scope", K::restaurantListing, [](OrderedJson &i, Fixture &) { i["context"]["menu_scope"] = "some"; }, "Missing menu scope."},
    {"review visited after review", K::restaurantReview, [](OrderedJson &i, Fixture &) { i["context"]["visited_on"] = "2024-05-12"; }, kFollows},
    {"review by the editors", K::restaurantReview, [](OrderedJson &i, Fixture &) { i["attribution"]["role"] = "editorial"; }, "Missing firsthand author."},
    {"interview after review", K::interview, [](OrderedJson &i, Fixture &) { i["context"]["interviewed_on"] = "2024-05-11"; }, kFollows},
    {"interview without interview scope", K::interview, [](OrderedJson &i, Fixture &) { i["rights"]["scopes"] = {"quotation"}; }, "Interview permission is missing."},
    {"interview by a source", K::interview, [](OrderedJson &i, Fixture &) { i["attribution"]["role"] = "source"; }, "Interview permission is missing."},
    {"recipe from a source summary", K::recipe, [](OrderedJson &i, Fixture &) { i["rights"]["basis"] = "source_summary"; }, "Recipe provenance is missing."},
    {"recipe without ingredients", K::recipe, [](OrderedJson &i, Fixture &) { i["context"]["ingredients"] = OrderedJson::array(); }, "Recipe provenance is missing."},
    {"recipe of 41 ingredients", K::recipe, [](OrderedJson &i, Fixture &) { i["context"]["ingredients"] = texts(41, "salt"); }, "Recipe provenance is missing."},
    {"recipe ingredient of 501", K::recipe, [](OrderedJson &i, Fixture &) { i["context"]["ingredients"][1] = std::string(501, 'x'); }, kText},
    {"recipe without yield", K::recipe, [](OrderedJson &i, Fixture &) { i["context"].erase("yield"); }, kText},
    {"event ending the day before", K::event, [](OrderedJson &i, Fixture &) { i["context"]["ends_on"] = "2024-06-30"; }, "Invalid event dates."},
    {"event without organizer", K::event, [](OrderedJson &i, Fixture &) { i["context"]["organizer"] = ""; }, kText},
    {"poll url differing only in its path", K::poll, [](OrderedJson &i, Fixture &) { i["context"]["url"] = "https://example.org/studies/b"; }, "Unverified discussion or poll destination."},
    {"discussion checked after review", K::discussion, [](OrderedJson &i, Fixture &) { i["context"]["checked_on"] = "2024-05-11"; }, kFollows},
    {"discussion url with user info", K::discussion, [](OrderedJson &i, Fixture &) { i["context"]["url"] = "https://a@example.org/studies/a"; }, kUrl},

    // Corrections and withdrawal.
    {"initial revision naming a superseded one", K::announcement, [](OrderedJson &i, Fixture &) { i["supersedes_revision"] = 1; }, "An initial publication cannot correct an earlier revision."},
    {"initial revision with a correction note", K::announcement, [](OrderedJson &i, Fixture &) { i["correction_note"] = "Fixed."; }, "An initial publication cannot correct an earlier revision."},
    {"withdrawn without a note", K::announcement, [](OrderedJson &i, Fixture &) { i["state"] = "withdrawn"; }, kText},
    {"reviewer of 301", K::announcement, [](OrderedJson &i, Fixture &) { i["review"]["reviewer"] = std::string(301, 'r'); }, kText},
    {"holder missing", K::announcement, [](OrderedJson &i, Fixture &) { i["rights"].erase("holder"); }, kText},
};

class EditorialItemCases : public testing::TestWithParam<Case> {};

TEST_P(EditorialItemCases, AdmitsOrRefusesWithItsMessage)
{
    const Case &c = GetParam();
    // The fixture already carries a valid item, "welcome", so the item under test is always
    // checked beside another one.
    Fixture f;
    OrderedJson item = itemOf(c.kind, f);
    // Edits must come before the item is added, because they work on this local value; rows that
    // change the fixture instead take effect when admit builds the envelope.
    c.edit(item, f);
    f.addEditorialItem(item);
    EXPECT_EQ(admit(f), c.message);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique. "title of 241" becomes "title_of_241"; two case names that differ only in spaces or
// punctuation would collide.
INSTANTIATE_TEST_SUITE_P(All, EditorialItemCases, testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    for (const char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(EditorialCatalog, EveryKindParsesWithItsFields)
{
    Fixture f;
    const K kinds[] = {K::fact, K::restaurantListing, K::restaurantReview, K::interview, K::recipe,
                       K::announcement, K::event, K::discussion, K::poll};
    // Ids are made from the kind's name, which is where "item_interview",
    // "item_restaurant_listing" and "item_fact" in the lookups below come from.
    for (K kind : kinds)
        f.addEditorialItem(itemOf(kind, f, "item_" + editorialKindName(kind).toStdString()));
    const auto r = release(f);
    ASSERT_TRUE(r.editorial());
    // Nine kinds added here plus the fixture's "welcome" make ten.
    ASSERT_EQ(r.editorial()->items().size(), 10);

    const auto interview = r.editorial()->resolve(QStringLiteral("item_interview"));
    // ASSERT and not EXPECT, so that the test stops here instead of dereferencing an empty result
    // in the lines that follow.
    ASSERT_TRUE(interview);
    EXPECT_EQ(interview->kind, K::interview);
    EXPECT_EQ(interview->rightsBasis, QStringLiteral("permission"));
    EXPECT_EQ(interview->grantedOn, QDate(2024, 5, 5));
    EXPECT_EQ(interview->scopes, (QStringList{QStringLiteral("interview"), QStringLiteral("quotation")}));
    EXPECT_EQ(interview->attributionName, QStringLiteral("Tamsel editors"));
    EXPECT_EQ(interview->reviewer, QStringLiteral("Ed Itor"));
    EXPECT_EQ(interview->reviewedOn, QDate(2024, 5, 10));
    EXPECT_EQ(interview->publishedOn, QDate(2024, 5, 20));
    // Stops the test before blocks[1] is read if the list came out shorter.
    ASSERT_EQ(interview->blocks.size(), 2);
    EXPECT_EQ(interview->blocks[1].kind, QStringLiteral("quotation"));
    EXPECT_EQ(interview->evidence[0].url, QUrl(QStringLiteral("https://example.org/studies/a")));
    EXPECT_EQ(interview->context.at("participant"), "A. Grower");
    EXPECT_EQ(interview->destinationType, QStringLiteral("editorial"));
    // Fields that do not apply to a first revision stay empty, so callers can tell "no earlier
    // revision" from a real number and "no note" from a blank one.
    EXPECT_FALSE(interview->supersedesRevision);
    EXPECT_FALSE(interview->correctionNote);

    const auto listing = r.editorial()->resolve(QStringLiteral("item_restaurant_listing"));
    ASSERT_TRUE(listing);
    EXPECT_FALSE(listing->grantedOn); // only kept for a permission

    const auto feature = r.editorial()->resolve(QStringLiteral("item_fact"));
    ASSERT_TRUE(feature);
    // A feature leads to its fact and not to itself: its own id is "item_fact", but the
    // destination is the fact "b12".
    EXPECT_EQ(feature->destinationType, QStringLiteral("fact"));
    EXPECT_EQ(feature->destinationId, QStringLiteral("b12"));
    EXPECT_TRUE(feature->blocks.isEmpty());
}

// Covers rules that one item cannot break alone: the shape of the collection, the history of
// revisions, and features whose fact changes later. The edit therefore works on the whole fixture.
TEST(EditorialCatalog, CollectionRules)
{
    struct Row {
        const char *name;
        std::function<void(Fixture &)> edit;
        const char *message;
    };
    // The first row is about type and not value: 1.0 is stored as a floating-point number, which
    // compares equal to the integer 1, so a comparison of values alone would let it through.
    const Row rows[] = {
        {"schema 1.0", [](Fixture &f) { f.learning["editorial"]["schema_version"] = 1.0; }, "Invalid editorial collection."},
        {"items an object", [](Fixture &f) { f.learning["editorial"]["items"] = OrderedJson::object(); }, "Invalid editorial collection."},
        {"same revision twice", [](Fixture &f) { f.addEditorialItem(f.editorialEntry("welcome")); }, "Duplicate editorial revision."},
        {"correction of an absent revision", [](Fixture &f) {
             // The release holds no revision 1 of "news", so the revision that this item corrects
             // cannot be found.
             f.addEditorialItem(Fixture::editorialItem(K::announcement, "news", 2));
         }, "Correction history is incomplete."},
        {"revision superseding itself", [](Fixture &f) {
             // For revision 2 the fixture fills in a valid correction by itself, as the admitted
             // row "correction of revision 1" shows. Overwriting the number with 2 makes the item
             // name itself, which is not an earlier revision.
             OrderedJson second = Fixture::editorialItem(K::announcement, "welcome", 2);
             second["supersedes_revision"] = 2;
             f.addEditorialItem(second);
         }, "Correction must name an earlier revision."},
        {"revision 2 without a correction note", [](Fixture &f) {
             // From revision 2 on the note is required, whereas for revision 1 it is refused.
             OrderedJson second = Fixture::editorialItem(K::announcement, "welcome", 2);
             second.erase("correction_note");
             f.addEditorialItem(second);
         }, "Invalid editorial text."},
        {"kind changed between revisions", [](Fixture &f) {
             // The correction itself is complete, but "welcome" started as an announcement, and an
             // id keeps its kind through all its revisions.
             f.addEditorialItem(Fixture::editorialItem(K::event, "welcome", 2));
         }, "Editorial kind changed."},
        {"correction of revision 1", [](Fixture &f) {
             f.addEditorialItem(Fixture::editorialItem(K::announcement, "welcome", 2));
         }, ""},
        {"feature of a fact withdrawn since", [](Fixture &f) {
             // The feature is built while revision 1 of the fact is the newest, and the second
             // revision is added afterwards. It still matches revision 1 exactly, so what refuses
             // it is that this revision is no longer the current one.
             f.addEditorialItem(Fixture::feature(f.factEntry("b12"), "feature"));
             f.addFact(Fixture::fact("b12", 2, {101}, "withdrawn"));
         }, "An active feature references an unavailable fact."},
        {"feature of a fact that moved on", [](Fixture &f) {
             // Here the newer fact is still active, which shows that being replaced is enough: an
             // active feature must point to the newest revision of its fact.
             f.addEditorialItem(Fixture::feature(f.factEntry("b12"), "feature"));
             f.addFact(Fixture::fact("b12", 2, {101}));
         }, "An active feature references an unavailable fact."},
        {"withdrawn feature of a withdrawn fact", [](Fixture &f) {
             // The way to retire a feature together with its fact. Revision 1 of the feature stays
             // in the history in its active state, yet the release is admitted, because the newest
             // revision is the withdrawn one and the rule on available facts does not hold for it.
             f.addEditorialItem(Fixture::feature(f.factEntry("b12"), "feature"));
             OrderedJson retired = Fixture::feature(f.factEntry("b12"), "feature", 2);
             retired["state"] = "withdrawn";
             retired["withdrawal_note"] = "The fact was retired.";
             f.addEditorialItem(retired);
             f.addFact(Fixture::fact("b12", 2, {101}, "withdrawn"));
         }, ""},
    };
    // A new fixture for each row keeps the edits apart; the row name is streamed because the loop
    // would otherwise not show which row failed.
    for (const Row &row : rows) {
        Fixture f;
        row.edit(f);
        EXPECT_EQ(admit(f), row.message) << row.name;
    }
}

TEST(EditorialCatalog, FiveHundredItemsAndNoMore)
{
    Fixture f;
    // Starts from an empty list so that "welcome" does not count and the loop reaches exactly 500.
    f.learning["editorial"]["items"] = OrderedJson::array();
    for (int n = 0; n < 500; ++n)
        f.addEditorialItem(Fixture::editorialItem(K::announcement, "item_" + std::to_string(n)));
    // With "welcome" gone, the bindings are emptied as well, so that none is left pointing to an
    // item that is no longer there.
    f.learning["daily_bindings"] = OrderedJson::array();
    EXPECT_EQ(admit(f), "");
    // The same fixture goes on from 500 admitted items to 501, so the one extra item is the only
    // difference between the two results.
    f.addEditorialItem(Fixture::editorialItem(K::announcement, "item_500"));
    EXPECT_EQ(admit(f), "Invalid editorial collection.");
}

// Writes each record as id and revision, such as "alpha@2", so that one comparison checks which
// records came out, in which revision and in what order.
QStringList idsAndRevisions(const QList<EditorialRecord> &records)
{
    QStringList out;
    for (const EditorialRecord &r : records)
        out << QStringLiteral("%1@%2").arg(r.id).arg(r.revision);
    return out;
}

TEST(EditorialCatalog, LookupsFollowTheNewestRevision)
{
    Fixture f;
    // Published five days after the others, which puts it first in currentItems although its id
    // sorts last.
    OrderedJson late = Fixture::editorialItem(K::event, "zeta");
    late["published_on"] = "2024-05-25";
    f.addEditorialItem(late);
    f.addEditorialItem(Fixture::editorialItem(K::announcement, "alpha"));
    OrderedJson gone = Fixture::editorialItem(K::announcement, "gone");
    f.addEditorialItem(gone);
    OrderedJson goneLater = Fixture::editorialItem(K::announcement, "gone", 2);
    goneLater["state"] = "withdrawn";
    goneLater["withdrawal_note"] = "Cancelled.";
    f.addEditorialItem(goneLater);
    // Added apart from revision 1, with both revisions of "gone" in between, so the catalog has to
    // bring revisions together by id and not by their place in the list.
    f.addEditorialItem(Fixture::editorialItem(K::announcement, "alpha", 2));

    // Copies the catalog out, because the release is a temporary that ends with this statement; a
    // reference into it would be left dangling.
    const auto catalog = *release(f).editorial();
    // Newest first; the same day in id order; withdrawn items left out.
    EXPECT_EQ(idsAndRevisions(catalog.currentItems()),
              (QStringList{QStringLiteral("zeta@1"), QStringLiteral("alpha@2"), QStringLiteral("welcome@1")}));
    EXPECT_EQ(catalog.resolve(QStringLiteral("alpha"))->revision, 2);
    // An older revision can still be reached when it is asked for by number, while a number that
    // does not exist gives nothing and does not fall back to the newest.
    EXPECT_EQ(catalog.resolve(QStringLiteral("alpha"), 1)->revision, 1);
    EXPECT_FALSE(catalog.resolve(QStringLiteral("alpha"), 3));
    EXPECT_FALSE(catalog.resolve(QStringLiteral("gone")));
    // Withdrawal covers the whole id: revision 1 was active when published, but it can no longer
    // be reached, even by its number, once the newest revision is withdrawn.
    EXPECT_FALSE(catalog.resolve(QStringLiteral("gone"), 1));
    EXPECT_FALSE(catalog.resolve(QStringLiteral("nothing")));
    EXPECT_EQ(catalog.publishedOn(), QDate(2024, 6, 1));

    // Against a newer release that kept only "alpha".
    Fixture newer("2.0.0");
    newer.addEditorialItem(Fixture::editorialItem(K::announcement, "alpha"));
    // The fixture's own item is at index 0 and "alpha" was added after it, so this leaves "alpha"
    // alone in the list.
    newer.learning["editorial"]["items"].erase(0); // drop "welcome"
    newer.learning["daily_bindings"] = OrderedJson::array();
    // Marked offline on this side only, to show below that the flag is taken over from the release
    // compared against.
    const auto current = release(newer).editorial()->offline();
    const auto reduced = catalog.availableIn(current);
    // Items are kept by id and not by revision: the newer release has only alpha@1, yet alpha@2 of
    // the older catalog stays too. "zeta", "gone" and "welcome" are dropped because the newer
    // release does not have them.
    EXPECT_EQ(idsAndRevisions(reduced.items()), (QStringList{QStringLiteral("alpha@1"), QStringLiteral("alpha@2")}));
    // The reduced catalog still names the release its content came from, and carries the version
    // it was checked against separately.
    EXPECT_EQ(reduced.releaseVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(reduced.currentReleaseVersion(), QStringLiteral("2.0.0"));
    EXPECT_TRUE(reduced.isOffline());

    // With no current release to compare against, nothing counts as available: the list is empty,
    // there is no current version, and the offline flag stays false.
    const auto alone = catalog.availableIn(std::nullopt);
    EXPECT_TRUE(alone.items().isEmpty());
    EXPECT_FALSE(alone.currentReleaseVersion());
    EXPECT_FALSE(alone.isOffline());
}

} // namespace
