/*
 * Checks how FactCatalog turns a JSON catalogue and a source registry into fact records, and which
 * revisions its queries then give back. A table of cases starts from one good fact, edits the
 * catalogue or the registry, and compares the refusal text with the expected one. The separate
 * tests build catalogues with several revisions to pin down how the draft and withdrawn states
 * affect lookups, and how an older catalogue is cut down against a current one.
 */
#include "models/learning/fact_catalog.h"

#include "support/learning_release_fixture.h"
#include "support/refusal.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = LearningReleaseFixture;

// The registry holds the single source that the fixture's facts cite. Citation and URL live here
// and not in the fact, so the cases about them edit this object.
OrderedJson sources()
{
    OrderedJson s = OrderedJson::object();
    s["src_a"] = Fixture::source("https://example.org/studies/a", "Example study A (2023).");
    return s;
}

// The list is converted to JSON by itself, so that "facts" is an array with one element per fact,
// even for a single fact.
OrderedJson catalogOf(std::initializer_list<OrderedJson> facts)
{
    return {{"schema_version", 1}, {"facts", OrderedJson(facts)}};
}

// One row of the table. The name also becomes part of the test's name, so it has to stay unique
// after its punctuation is replaced.
struct Case {
    const char *name;
    // Gets both inputs by reference and changes them in place before they are read.
    std::function<void(OrderedJson &catalog, OrderedJson &sources)> edit;
    // The full refusal text; an empty text means that the input must be accepted.
    const char *message;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show a parameter.
// Without it the raw bytes of the struct would be printed.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Both helpers return references into the catalogue, so assigning through them alters the document
// itself. On a mutable object operator[] adds an absent key, which is why a missing field has to
// be made with erase.
OrderedJson &first(OrderedJson &catalog) { return catalog["facts"][0]; }
OrderedJson &evidence(OrderedJson &catalog) { return catalog["facts"][0]["evidence"][0]; }

const Case kCases[] = {
    {"valid", [](OrderedJson &, OrderedJson &) {}, ""},
    {"draft in a catalogue", [](OrderedJson &c, OrderedJson &) { first(c)["review_state"] = "draft"; }, ""},
    {"no review, no scope", [](OrderedJson &c, OrderedJson &) { first(c).erase("review"); first(c).erase("scope"); }, ""},
    {"scope a number", [](OrderedJson &c, OrderedJson &) { first(c)["scope"] = 5; }, ""},
    {"empty question list", [](OrderedJson &c, OrderedJson &) { first(c)["question_ids"] = OrderedJson::array(); }, ""},
    {"source url with a port", [](OrderedJson &, OrderedJson &s) { s["src_a"]["url"] = "https://example.org:8443/a"; }, ""},
    {"unknown extra keys", [](OrderedJson &c, OrderedJson &) { first(c)["tags"] = {"x"}; }, ""},

    {"schema version missing", [](OrderedJson &c, OrderedJson &) { c.erase("schema_version"); }, "Unsupported fact catalog version."},
    {"schema version 1.0", [](OrderedJson &c, OrderedJson &) { c["schema_version"] = 1.0; }, "Unsupported fact catalog version."},
    {"facts an object", [](OrderedJson &c, OrderedJson &) { c["facts"] = OrderedJson::object(); }, "Fact records are missing."},
    {"fact a text", [](OrderedJson &c, OrderedJson &) { c["facts"].push_back("b12"); }, "Invalid fact record."},
    {"id missing", [](OrderedJson &c, OrderedJson &) { first(c).erase("id"); }, "Fact field id is missing."},
    {"id blank", [](OrderedJson &c, OrderedJson &) { first(c)["id"] = "  "; }, "Fact field id is missing."},
    {"id with capitals", [](OrderedJson &c, OrderedJson &) { first(c)["id"] = "B12"; }, "Invalid fact identity."},
    {"id with a leading digit", [](OrderedJson &c, OrderedJson &) { first(c)["id"] = "12b"; }, "Invalid fact identity."},
    {"id with a trailing newline", [](OrderedJson &c, OrderedJson &) { first(c)["id"] = "b12\n"; }, "Invalid fact identity."},
    {"revision 0", [](OrderedJson &c, OrderedJson &) { first(c)["revision"] = 0; }, "Invalid fact revision."},
    {"revision 1.0", [](OrderedJson &c, OrderedJson &) { first(c)["revision"] = 1.0; }, "Invalid fact revision."},
    {"revision text", [](OrderedJson &c, OrderedJson &) { first(c)["revision"] = "1"; }, "Invalid fact revision."},
    {"same revision twice", [](OrderedJson &c, OrderedJson &) { c["facts"].push_back(first(c)); }, "Duplicate fact revision."},
    {"unknown state", [](OrderedJson &c, OrderedJson &) { first(c)["review_state"] = "published"; }, "Unknown fact review state."},
    {"no evidence", [](OrderedJson &c, OrderedJson &) { first(c)["evidence"] = OrderedJson::array(); }, "A fact needs supporting evidence."},
    {"evidence a text", [](OrderedJson &c, OrderedJson &) { first(c)["evidence"][0] = "src_a"; }, "Invalid fact evidence."},
    {"source id blank", [](OrderedJson &c, OrderedJson &) { evidence(c)["source_id"] = ""; }, "Fact field source_id is missing."},
    {"source not registered", [](OrderedJson &c, OrderedJson &) { evidence(c)["source_id"] = "src_z"; }, "Fact source is not registered."},
    {"source entry a text", [](OrderedJson &, OrderedJson &s) { s["src_a"] = "https://example.org"; }, "Fact source is not registered."},
    {"url missing", [](OrderedJson &, OrderedJson &s) { s["src_a"].erase("url"); }, "Fact field url is missing."},
    {"url http", [](OrderedJson &, OrderedJson &s) { s["src_a"]["url"] = "http://example.org/a"; }, "A fact source needs a public HTTPS URL."},
    {"url with user info", [](OrderedJson &, OrderedJson &s) { s["src_a"]["url"] = "https://ann@example.org/a"; }, "A fact source needs a public HTTPS URL."},
    {"url without host", [](OrderedJson &, OrderedJson &s) { s["src_a"]["url"] = "https:///a"; }, "A fact source needs a public HTTPS URL."},
    {"url relative", [](OrderedJson &, OrderedJson &s) { s["src_a"]["url"] = "example.org/a"; }, "A fact source needs a public HTTPS URL."},
    {"checked_on white space", [](OrderedJson &c, OrderedJson &) { evidence(c)["checked_on"] = " \t "; }, "Fact field checked_on is missing."},
    {"checked_on month 13", [](OrderedJson &c, OrderedJson &) { evidence(c)["checked_on"] = "2024-13-01"; }, "Invalid source check date."},
    {"citation blank", [](OrderedJson &, OrderedJson &s) { s["src_a"]["citation"] = " "; }, "Fact field citation is missing."},
    {"locator missing", [](OrderedJson &c, OrderedJson &) { evidence(c).erase("locator"); }, "Fact field locator is missing."},
    {"question ids missing", [](OrderedJson &c, OrderedJson &) { first(c).erase("question_ids"); }, "Invalid linked question identities."},
    {"question ids repeated", [](OrderedJson &c, OrderedJson &) { first(c)["question_ids"] = {3, 3}; }, "Invalid linked question identities."},
    {"question id 0", [](OrderedJson &c, OrderedJson &) { first(c)["question_ids"] = {0}; }, "Invalid linked question identities."},
    {"question id 3.0", [](OrderedJson &c, OrderedJson &) { first(c)["question_ids"] = {3.0}; }, "Invalid linked question identities."},
    {"title missing", [](OrderedJson &c, OrderedJson &) { first(c).erase("title"); }, "Fact field title is missing."},
    {"claim blank", [](OrderedJson &c, OrderedJson &) { first(c)["claim"] = "\u3000"; }, "Fact field claim is missing."},
    {"explanation a number", [](OrderedJson &c, OrderedJson &) { first(c)["explanation"] = 1; }, "Fact field explanation is missing."},
    {"category missing", [](OrderedJson &c, OrderedJson &) { first(c).erase("category"); }, "Fact field category is missing."},
};

class FactCatalogCases : public testing::TestWithParam<Case> {};

// Comparing the text, and not just the fact of a refusal, makes a row fail when some other check
// stops the input first.
TEST_P(FactCatalogCases, ReadsOrRefusesWithItsMessage)
{
    // Fresh objects for each row keep one edit from reaching the next.
    OrderedJson catalog = catalogOf({Fixture::fact("b12", 1, {101})});
    OrderedJson registry = sources();
    GetParam().edit(catalog, registry);
    EXPECT_EQ(refusal([&] { FactCatalog::fromJson(catalog, registry); }), GetParam().message);
}

// GoogleTest accepts only letters, digits and underscores in a generated name, so "schema version
// 1.0" becomes "schema_version_1_0".
INSTANTIATE_TEST_SUITE_P(All, FactCatalogCases, testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    // The cast in the loop matters because std::isalnum is undefined for negative values, which a
    // plain char can hold.
    for (const char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(FactReviewState, WireNamesRoundTrip)
{
    for (auto state : {FactReviewState::draft, FactReviewState::reviewed, FactReviewState::withdrawn})
        EXPECT_EQ(factReviewStateFromName(factReviewStateName(state)), state);
    EXPECT_EQ(factReviewStateName(FactReviewState::reviewed), QStringLiteral("reviewed"));
    // Names match by exact case, and an unknown one gives no value instead of a default state.
    EXPECT_EQ(factReviewStateFromName(QStringLiteral("Reviewed")), std::nullopt);
}

TEST(FactCatalog, ReadsTheFieldsOfARevision)
{
    OrderedJson fact = Fixture::fact("b12", 2, {101, 7});
    // This instant is 03:30 on 2 May in UTC, so converting the time zone before taking the date
    // would give the wrong day.
    fact["review"]["reviewed_on"] = "2024-05-01T22:30:00-05:00";
    const auto catalog = FactCatalog::fromJson(catalogOf({fact}), sources(),
                                               {.releaseVersion = QStringLiteral("1.2.3"), .publishedOn = QDate(2024, 6, 1)});
    ASSERT_EQ(catalog.records().size(), 1);
    const FactRecord &r = catalog.records().first();
    EXPECT_EQ(r.id, QStringLiteral("b12"));
    EXPECT_EQ(r.revision, 2);
    EXPECT_EQ(r.state, FactReviewState::reviewed);
    EXPECT_EQ(r.title, QStringLiteral("About b12"));
    EXPECT_EQ(r.reviewer, QStringLiteral("Dr. R. Viewer"));
    EXPECT_EQ(r.reviewedOn, QDate(2024, 5, 1)); // the day as written
    // The ids keep the order of the JSON list: 101 stays before 7.
    EXPECT_EQ(r.questionIds, (QList<qint64>{101, 7}));
    ASSERT_EQ(r.evidence.size(), 1);
    // An evidence record is joined from two places through source_id: citation and URL come from
    // the registry, locator and check date from the fact.
    EXPECT_EQ(r.evidence[0].sourceId, QStringLiteral("src_a"));
    EXPECT_EQ(r.evidence[0].citation, QStringLiteral("Example study A (2023)."));
    EXPECT_EQ(r.evidence[0].url, QUrl(QStringLiteral("https://example.org/studies/a")));
    EXPECT_EQ(r.evidence[0].locator, QStringLiteral("Table 2"));
    EXPECT_EQ(r.evidence[0].checkedOn, QDate(2024, 4, 1));
    EXPECT_EQ(catalog.releaseVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(catalog.publishedOn(), QDate(2024, 6, 1));
    // A catalogue read directly is online and knows of no newer release; the test of availableIn
    // below shows where both values come from.
    EXPECT_FALSE(catalog.isOffline());
    EXPECT_FALSE(catalog.currentReleaseVersion());

    // Outside the strict rules of a release, an unreadable review date or scope leaves the field
    // unset and the fact is still read.
    fact["review"]["reviewed_on"] = "soon";
    fact["scope"] = 5;
    // The record is copied by value because the catalogue it comes from is a temporary that ends
    // with this statement.
    const FactRecord lenient = FactCatalog::fromJson(catalogOf({fact}), sources()).records().first();
    EXPECT_FALSE(lenient.reviewedOn);
    EXPECT_FALSE(lenient.scope);
}

// Writes each record as "b12@2", so one list comparison covers ids, revisions and their order.
QStringList idsAndRevisions(const QList<FactRecord> &records)
{
    QStringList out;
    for (const FactRecord &r : records)
        out << QStringLiteral("%1@%2").arg(r.id).arg(r.revision);
    return out;
}

// The state of the newest revision decides for the fact as a whole, so b12 disappears although its
// revision 1 was reviewed.
TEST(FactCatalog, AWithdrawnNewestRevisionRetiresTheWholeFact)
{
    const auto catalog = FactCatalog::fromJson(
        catalogOf({Fixture::fact("b12", 1, {101}), Fixture::fact("b12", 2, {101}, "withdrawn"),
                   Fixture::fact("iron", 1, {102})}),
        sources(), {.releaseVersion = QStringLiteral("1.2.3")});
    EXPECT_FALSE(catalog.resolve(QStringLiteral("b12")));
    // Naming the older revision explicitly does not bring it back either.
    EXPECT_FALSE(catalog.resolve(QStringLiteral("b12"), 1));
    EXPECT_FALSE(catalog.resolve(QStringLiteral("b12"), 2));
    EXPECT_EQ(idsAndRevisions(catalog.previewFacts()), QStringList{QStringLiteral("iron@1")});
    EXPECT_EQ(idsAndRevisions(catalog.currentFacts()), QStringList{QStringLiteral("iron@1")});
    // Measured against itself, the catalogue loses both b12 revisions, so the withdrawal also
    // works on the raw records and not just on the queries.
    EXPECT_EQ(idsAndRevisions(catalog.availableIn(catalog).records()), QStringList{QStringLiteral("iron@1")});
}

TEST(FactCatalog, PreviewDraftIsNewestButNotCurrent)
{
    const auto preview = FactCatalog::fromJson(
        catalogOf({Fixture::fact("b12", 1, {101}), Fixture::fact("iron", 1, {102}), Fixture::fact("b12", 2, {101}, "draft")}),
        sources());
    // A draft does count as newest here, unlike in currentFacts() below, and the earlier revision
    // can still be asked for by number.
    EXPECT_EQ(preview.resolve(QStringLiteral("b12"))->revision, 2);
    EXPECT_EQ(preview.resolve(QStringLiteral("b12"), 1)->revision, 1);
    EXPECT_FALSE(preview.resolve(QStringLiteral("b12"), 3));
    EXPECT_FALSE(preview.resolve(QStringLiteral("zinc")));
    // The fact keeps the place of its first revision.
    EXPECT_EQ(idsAndRevisions(preview.previewFacts()), (QStringList{QStringLiteral("b12@2"), QStringLiteral("iron@1")}));
    // There is no fallback to the reviewed b12@1: while the newest revision is a draft, the fact
    // is left out.
    EXPECT_EQ(idsAndRevisions(preview.currentFacts()), QStringList{QStringLiteral("iron@1")});
    EXPECT_FALSE(preview.releaseVersion());
    EXPECT_TRUE(preview.questionSnapshots().isEmpty());
}

TEST(FactCatalog, AvailableInKeepsEveryRevisionOfFactsStillCurrent)
{
    // The older release has b12 at 1 and 2 and iron at 1. The current one has moved b12 on to 3
    // and withdrawn iron at 2.
    const auto older = FactCatalog::fromJson(
        catalogOf({Fixture::fact("b12", 1, {101}), Fixture::fact("iron", 1, {102}), Fixture::fact("b12", 2, {101})}),
        sources(), {.releaseVersion = QStringLiteral("1.0.0"), .publishedOn = QDate(2024, 1, 1)});
    const auto current = FactCatalog::fromJson(
        catalogOf({Fixture::fact("b12", 3, {101}), Fixture::fact("iron", 1, {102}), Fixture::fact("iron", 2, {102}, "withdrawn")}),
        sources(), {.releaseVersion = QStringLiteral("2.0.0"), .publishedOn = QDate(2024, 6, 1)})
                             .offline();

    const auto reduced = older.availableIn(current);
    // The match is by fact id, not by revision: both old b12 revisions stay although the current
    // release lists only revision 3, and iron@1 goes because iron was withdrawn later.
    EXPECT_EQ(idsAndRevisions(reduced.records()), (QStringList{QStringLiteral("b12@1"), QStringLiteral("b12@2")}));
    EXPECT_EQ(reduced.releaseVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(reduced.publishedOn(), QDate(2024, 1, 1));
    // The result keeps its own version and date, and takes the current release's version and
    // offline mark from the argument.
    EXPECT_EQ(reduced.currentReleaseVersion(), QStringLiteral("2.0.0"));
    EXPECT_TRUE(reduced.isOffline());
    // availableIn() gives back a new catalogue, so the one it was called on stays online.
    EXPECT_FALSE(older.isOffline());
}

} // namespace
