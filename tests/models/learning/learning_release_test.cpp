/*
 * Checks which sealed envelopes PublishedLearningRelease::fromEnvelope admits and which text it
 * refuses the others with. Each table row can alter the content before the fixture seals it, the
 * envelope after sealing, or the arguments of the call, so that a bad value under a matching
 * checksum is told apart from tampering. Further tests look at what an admitted release keeps, at
 * the digest behind the checksums, and at the rules that make a question fit to show.
 */
#include "models/learning/learning_release.h"

#include "support/learning_release_fixture.h"
#include "support/refusal.h"

#include <gtest/gtest.h>

#include <functional>

// Passes two static helpers through to the tests, so that digests and question rules can be
// checked without building a whole envelope. It stands outside the unnamed namespace and so has
// external linkage, which lets a friend declaration in a header name it.
class LearningReleaseProbe {
public:
    static QString digest(const OrderedJson &value) { return PublishedLearningRelease::_digest(value); }
    static bool validQuestion(const Question &question) { return PublishedLearningRelease::_validQuestion(question); }
};

namespace {

using Fixture = LearningReleaseFixture;

// One row of the table. The unnamed namespace keeps it apart from the struct of the same name in
// the fact catalogue tests, which has other fields.
struct Case {
    const char *name;
    // Runs before sealing, so the checksum covers the change and the refusal must come from a rule
    // about the content.
    std::function<void(Fixture &)> editLearning = nullptr;
    // Runs after sealing, so a change under "learning" no longer fits the checksum unless the row
    // seals the envelope again.
    std::function<void(OrderedJson &)> editEnvelope = nullptr;
    const char *message = "";
    // Left empty, it asks for nothing beyond what the envelope says about itself.
    LearningReleaseExpectations expect = {};
    // No value means the fixture's own version. A row that wants an empty version passes
    // QString(), which is a value and is handed on as it stands.
    std::optional<QString> version = std::nullopt;
};

// Failures of version, app id, contract and envelope checksum share this one text, so a header row
// shows that the envelope is refused but not which check did it.
const char *const kHeader = "The learning release failed verification.";
const char *const kDate = "The learning publication date is invalid.";
const char *const kCollection = "The learning fact collection is invalid.";
const char *const kUnpublished = "An unpublished fact cannot be admitted.";
const char *const kReview = "The fact review evidence is invalid.";
const char *const kSnapshotsMissing = "Learning question snapshots are missing.";
const char *const kSnapshotInvalid = "A question snapshot is invalid.";
// Used when a snapshot's identity, checksum or form does not hold; kUnrenderable is for a question
// that can be read but breaks the rules of its kind.
const char *const kSnapshotFailed = "A question snapshot failed verification.";
const char *const kUnrenderable = "A question snapshot cannot be rendered.";
// Covers both directions: a snapshot that no fact links to, and a link that has no snapshot.
const char *const kIncomplete = "Linked question snapshots are incomplete.";

// Replaces the whole question with the fixture's default plus the given changes. The entry's
// checksum is not touched here; the rows rely on envelope() to seal it afterwards, or the valid
// ones among them would be refused.
void setQuestion(Fixture &f, qint64 id, const OrderedJson &extra)
{
    f.snapshotEntry(id)["question"] = Fixture::question(id, extra);
}

// Rows run from valid variants through header, date, collection, review and snapshot rules to
// links and the editorial collection. The row with an expected checksum builds a second Fixture
// while this table is initialised and relies on two fixtures giving the same checksum.
const Case kCases[] = {
    // Valid variants.
    {"valid"},
    {"leap day 2024-02-29", [](Fixture &f) {
         // 2024 is a leap year, so this day exists; the same day in 2025 is refused further down.
         f.learning["published_on"] = "2024-02-29";
         f.learning.erase("editorial");
     }},
    {"extra key inside learning, covered by the digest", [](Fixture &f) { f.learning["note"] = "x"; }},
    {"extra key at the top of the envelope", nullptr, [](OrderedJson &e) { e["served_by"] = "edge-3"; }},
    {"expected checksum and fact count given", nullptr, nullptr, "",
     {.expectedChecksum = QString::fromStdString(Fixture().checksum()), .expectedFactCount = 2}},
    {"withdrawn revision with review, scope and snapshots",
     [](Fixture &f) { f.addFact(Fixture::fact("b12", 2, {101, 104}, "withdrawn")); }},
    {"absent question type", [](Fixture &f) { setQuestion(f, 101, {{"type", nullptr}}); }},
    {"two truths with two statements",
     [](Fixture &f) {
         // With two statements the valid indices are 0 and 1, so this is the upper end; the later
         // row with index 2 is just past it.
         setQuestion(f, 101, {{"type", "two_truths_lie"}, {"options", nullptr}, {"statements", {"a", "b"}}, {"lie_index", 1}});
     }},
    {"editorial null means none", [](Fixture &f) {
         // A null is read like the absent key in the leap day row: the release is admitted without
         // an editorial collection.
         f.learning["editorial"] = nullptr;
         f.learning["daily_bindings"] = OrderedJson::array();
     }},

    // Header and envelope checksum.
    {"empty version argument", nullptr, nullptr, kHeader, {}, QString()},
    {"version argument differs", nullptr, nullptr, kHeader, {}, QStringLiteral("1.2.4")},
    {"contract_version 1.0", nullptr, [](OrderedJson &e) { e["contract_version"] = 1.0; }, kHeader},
    {"contract_version text", nullptr, [](OrderedJson &e) { e["contract_version"] = "1"; }, kHeader},
    {"contract_version missing", nullptr, [](OrderedJson &e) { e.erase("contract_version"); }, kHeader},
    {"app_id differs", nullptr, [](OrderedJson &e) { e["app_id"] = "tamsel2"; }, kHeader},
    {"learning not an object", nullptr, [](OrderedJson &e) { e["learning"] = OrderedJson::array(); }, kHeader},
    {"schema_version 1.0", [](Fixture &f) { f.learning["schema_version"] = 1.0; }, nullptr, kHeader},
    {"schema_version 2", [](Fixture &f) { f.learning["schema_version"] = 2; }, nullptr, kHeader},
    {"learning version differs", [](Fixture &f) { f.learning["version"] = "1.2.4"; }, nullptr, kHeader},
    {"checksum in capitals", nullptr,
     [](OrderedJson &e) { e["checksum"] = QString::fromStdString(e["checksum"].get<std::string>()).toUpper().toStdString(); },
     kHeader},
    {"checksum of 63 digits", nullptr, [](OrderedJson &e) { e["checksum"] = Fixture::hex('a').substr(1); }, kHeader},
    {"expected checksum differs", nullptr, nullptr, kHeader, {.expectedChecksum = QString::fromStdString(Fixture::hex('a'))}},
    {"key added inside learning after sealing", nullptr, [](OrderedJson &e) { e["learning"]["note"] = "x"; }, kHeader},
    {"fact changed after sealing", nullptr, [](OrderedJson &e) { e["learning"]["facts"][0]["title"] = "Other"; }, kHeader},

    // Publication date.
    {"published_on 2025-02-29", [](Fixture &f) { f.learning["published_on"] = "2025-02-29"; }, nullptr, kDate},
    {"published_on without leading zeros", [](Fixture &f) { f.learning["published_on"] = "2024-6-1"; }, nullptr, kDate},
    {"published_on as a date-time", [](Fixture &f) { f.learning["published_on"] = "2024-06-01T00:00:00Z"; }, nullptr, kDate},
    {"published_on with Arabic-Indic digits",
     [](Fixture &f) { f.learning["published_on"] = "\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa4-06-01"; }, nullptr, kDate},
    {"published_on missing", [](Fixture &f) { f.learning.erase("published_on"); }, nullptr, kDate},

    // Sources, facts and count.
    {"sources a list", [](Fixture &f) { f.learning["sources"] = OrderedJson::array(); }, nullptr, kCollection},
    {"facts missing", [](Fixture &f) { f.learning.erase("facts"); }, nullptr, kCollection},
    {"fact count differs", nullptr, nullptr, kCollection, {.expectedFactCount = 3}},

    // Review rules of a release.
    {"fact not an object", [](Fixture &f) { f.learning["facts"].push_back("b12"); }, nullptr, kUnpublished},
    {"draft fact", [](Fixture &f) { f.factEntry("b12")["review_state"] = "draft"; }, nullptr, kUnpublished},
    {"review state missing", [](Fixture &f) { f.factEntry("b12").erase("review_state"); }, nullptr, kUnpublished},
    {"decision not approved", [](Fixture &f) { f.factEntry("b12")["review"]["decision"] = "pending"; }, nullptr, kReview},
    {"blank reviewer", [](Fixture &f) { f.factEntry("b12")["review"]["reviewer"] = " \t"; }, nullptr, kReview},
    {"reviewed_on not a date", [](Fixture &f) { f.factEntry("b12")["review"]["reviewed_on"] = "2024-02-30"; }, nullptr, kReview},
    {"review missing", [](Fixture &f) { f.factEntry("iron").erase("review"); }, nullptr, kReview},
    {"scope a number", [](Fixture &f) { f.factEntry("b12")["scope"] = 5; }, nullptr, kReview},
    {"scope blank", [](Fixture &f) { f.factEntry("b12")["scope"] = "  "; }, nullptr, kReview},
    {"withdrawn revision without review", [](Fixture &f) {
         // Withdrawing a fact is held to the same review evidence as publishing it, so this
         // revision fails once its review is gone.
         OrderedJson w = Fixture::fact("b12", 2, {101}, "withdrawn");
         w.erase("review");
         f.addFact(w);
     }, nullptr, kReview},

    // Snapshots.
    {"snapshot list missing", [](Fixture &f) { f.learning.erase("question_snapshots"); }, nullptr, kSnapshotsMissing},
    {"snapshot list an object", [](Fixture &f) { f.learning["question_snapshots"] = OrderedJson::object(); }, nullptr,
     kSnapshotsMissing},
    {"snapshot not an object", [](Fixture &f) { f.learning["question_snapshots"].push_back(101); }, nullptr, kSnapshotInvalid},
    {"identical snapshots twice", [](Fixture &f) {
         // Even an exact copy is refused: each question id may have one snapshot only.
         f.learning["question_snapshots"].push_back(f.snapshotEntry(101));
     }, nullptr, kSnapshotFailed},
    {"question_id 0", [](Fixture &f) { f.snapshotEntry(101)["question_id"] = 0; }, nullptr, kSnapshotFailed},
    {"question_id 101.0", [](Fixture &f) { f.snapshotEntry(101)["question_id"] = 101.0; }, nullptr, kSnapshotFailed},
    {"question id differs", [](Fixture &f) { f.snapshotEntry(101)["question"]["id"] = 102; }, nullptr, kSnapshotFailed},
    {"unknown question type", [](Fixture &f) { setQuestion(f, 101, {{"type", "essay"}}); }, nullptr, kSnapshotFailed},
    {"introduced_on, even under the checksum",
     [](Fixture &f) { setQuestion(f, 101, {{"introduced_on", "2024-05-01"}}); }, nullptr, kSnapshotFailed},
    {"snapshot checksum wrong", nullptr, [](OrderedJson &e) {
         // Position 0 is enough here, since any snapshot with a wrong checksum has to stop the
         // release.
         e["learning"]["question_snapshots"][0]["checksum"] = Fixture::hex('0');
         // Sealing again makes the envelope checksum fit the altered snapshot. Without it the
         // header check would refuse first and the snapshot check would never be reached.
         e = Fixture::reseal(e);
     }, kSnapshotFailed},
    {"mcq with one option", [](Fixture &f) { setQuestion(f, 101, {{"options", {"Only"}}}); }, nullptr, kUnrenderable},
    {"correct index out of range", [](Fixture &f) { setQuestion(f, 101, {{"correct_index", 3}}); }, nullptr, kUnrenderable},
    {"empty question text", [](Fixture &f) { setQuestion(f, 101, {{"question", ""}}); }, nullptr, kUnrenderable},
    {"two truths with the lie index past the end",
     [](Fixture &f) {
         setQuestion(f, 101, {{"type", "two_truths_lie"}, {"options", nullptr}, {"statements", {"a", "b"}}, {"lie_index", 2}});
     }, nullptr, kUnrenderable},
    {"slider answer above the maximum",
     [](Fixture &f) {
         // The answer 10.5 lies outside the range 0 to 10, while an answer equal to the maximum is
         // accepted in the table of question kinds below.
         setQuestion(f, 101, {{"type", "slider"}, {"options", nullptr}, {"slider_min", 0}, {"slider_max", 10}, {"slider_answer", 10.5}});
     }, nullptr, kUnrenderable},

    // The fact catalogue's own refusals pass through.
    {"fact without title", [](Fixture &f) { f.factEntry("iron").erase("title"); }, nullptr, "Fact field title is missing."},

    // Links against snapshots.
    {"snapshot no fact links", [](Fixture &f) {
         // No fact links to 999, so a snapshot that is sound in itself still makes the release
         // fail.
         f.learning["question_snapshots"].push_back(Fixture::snapshot(Fixture::question(999)));
     }, nullptr, kIncomplete},
    {"link without snapshot", [](Fixture &f) {
         // The fixture has snapshots for 101, 102 and 103 only. Editing question_ids directly adds
         // none for 104, whereas the valid row that links 104 goes through addFact().
         f.factEntry("iron")["question_ids"].push_back(104);
     }, nullptr, kIncomplete},

    // The editorial collection's own refusals pass through.
    {"editorial schema 2", [](Fixture &f) { f.learning["editorial"]["schema_version"] = 2; }, nullptr,
     "Invalid editorial collection."},
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class ReleaseCases : public testing::TestWithParam<Case> {};

TEST_P(ReleaseCases, AdmitsOrRefusesWithItsMessage)
{
    const Case &c = GetParam();
    Fixture fixture;
    // Either edit may be unset, and calling an empty std::function throws std::bad_function_call.
    if (c.editLearning)
        c.editLearning(fixture);
    // Sealing happens here, between the two edits, and this order gives them their different
    // meanings.
    OrderedJson envelope = fixture.envelope();
    if (c.editEnvelope)
        c.editEnvelope(envelope);
    // Taken from the fixture and not from the envelope, so an altered version inside the envelope
    // still meets the original argument.
    const QString version = c.version.value_or(QString::fromStdString(fixture.version));
    EXPECT_EQ(refusal([&] { PublishedLearningRelease::fromEnvelope(envelope, version, c.expect); }), c.message);
}

INSTANTIATE_TEST_SUITE_P(All, ReleaseCases, testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    for (const char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(PublishedLearningRelease, KeepsTheEnvelopeCataloguesAndChecksums)
{
    Fixture fixture;
    fixture.extraTopLevel["served_by"] = "edge-3";
    const OrderedJson envelope = fixture.envelope();
    const auto release = PublishedLearningRelease::fromEnvelope(envelope, QStringLiteral("1.2.3"));

    // The envelope is kept whole, including a top-level key that the reader does not know and the
    // checksum does not cover.
    EXPECT_EQ(release.envelope(), envelope);
    EXPECT_EQ(release.envelope().at("served_by"), "edge-3");
    EXPECT_EQ(release.facts().releaseVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(release.facts().publishedOn(), QDate(2024, 6, 1));
    ASSERT_EQ(release.facts().records().size(), 2);
    EXPECT_EQ(release.facts().questionSnapshots().keys(), (QList<qint64>{101, 102, 103}));
    EXPECT_EQ(release.facts().questionSnapshots().value(102)->id, 102);
    // The digest is over the question object alone, not over the snapshot entry that also carries
    // the id and the checksum.
    EXPECT_EQ(release.snapshotChecksums().value(101),
              LearningReleaseProbe::digest(fixture.snapshotEntry(101).at("question")));
    // Stops the test here if there is no editorial collection, since the next lines dereference
    // it.
    ASSERT_TRUE(release.editorial());
    EXPECT_EQ(release.editorial()->items().size(), 1);
    EXPECT_EQ(release.editorial()->releaseVersion(), QStringLiteral("1.2.3"));
}

TEST(PublishedLearningRelease, EmptyReleaseIsValidOnlyWithoutSnapshots)
{
    Fixture empty = Fixture::empty();
    // Zero is a real expectation here and has to match the number of facts, just as 2 does in the
    // table.
    const auto release = PublishedLearningRelease::fromEnvelope(empty.envelope(), QStringLiteral("1.2.3"),
                                                                {.expectedFactCount = 0});
    EXPECT_TRUE(release.facts().records().isEmpty());
    EXPECT_FALSE(release.editorial());

    // This snapshot is valid, but with no facts at all nothing can link to it. The call below
    // builds the envelope anew, so the added entry is sealed too.
    empty.learning["question_snapshots"].push_back(Fixture::snapshot(Fixture::question(101)));
    EXPECT_EQ(refusal([&] { PublishedLearningRelease::fromEnvelope(empty.envelope(), QStringLiteral("1.2.3")); }),
              kIncomplete);
}

TEST(PublishedLearningRelease, DigestIsOverCanonicalJson)
{
    // Key order and escapes do not matter; the canonical text does.
    const OrderedJson a = OrderedJson::parse(R"({"b":1,"a":"\u00e9"})");
    // Parsing turns the escape and the plain letter into the same string, so only the key order
    // still differs from the first text, and the canonical form removes that as well.
    const OrderedJson b = OrderedJson::parse(R"({"a":"é","b":1})");
    EXPECT_EQ(LearningReleaseProbe::digest(a), LearningReleaseProbe::digest(b));
    // Whole and floating numbers keep different texts, so swapping 1 for 1.0 changes the digest
    // even though the values are equal.
    EXPECT_NE(LearningReleaseProbe::digest(OrderedJson::parse("1")),
              LearningReleaseProbe::digest(OrderedJson::parse("1.0")));
    // A fixed value catches a change of hash or canonical form that would alter both sides of the
    // comparisons above alike.
    EXPECT_EQ(LearningReleaseProbe::digest(OrderedJson::object()),
              QStringLiteral("44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a"));
}

TEST(PublishedLearningRelease, ValidQuestionByKind)
{
    struct Row {
        const char *name;
        // Laid over the fixture's default question, so a row names only what differs; the empty
        // object leaves a plain multiple-choice question.
        OrderedJson extra;
        bool valid;
    };
    const OrderedJson noOptions = {{"options", nullptr}};
    // In the nested braces a list made up of key and value pairs becomes an object, and a list of
    // such objects an array, so "rank of 2" holds an array of two items. The rows sit at the
    // limits: two items or pairs pass and one fails, and a slider answer may equal the maximum. A
    // slider from 5 to 5 fails even with the answer 5, because the range itself must not be empty.
    const Row rows[] = {
        {"mcq", OrderedJson::object(), true},
        {"binary", {{"options", {"Yes", "No"}}, {"correct_index", 1}}, true},
        {"negative index", {{"correct_index", -1}}, false},
        {"rank of 2", {{"type", "rank"}, {"options", nullptr}, {"rank_items", {{{"label", "a"}, {"value", 1}}, {{"label", "b"}, {"value", 2.5}}}}}, true},
        {"rank of 1", {{"type", "rank"}, {"options", nullptr}, {"rank_items", {{{"label", "a"}, {"value", 1}}}}}, false},
        {"rank missing", {{"type", "rank"}, {"options", nullptr}}, false},
        {"match of 2", {{"type", "match"}, {"options", nullptr}, {"match_pairs", {{{"left", "a"}, {"right", "b"}}, {{"left", "c"}, {"right", "d"}}}}}, true},
        {"match of 1", {{"type", "match"}, {"options", nullptr}, {"match_pairs", {{{"left", "a"}, {"right", "b"}}}}}, false},
        {"slider at an end", {{"type", "slider"}, {"options", nullptr}, {"slider_min", 0}, {"slider_max", 10}, {"slider_answer", 10}}, true},
        {"slider without answer", {{"type", "slider"}, {"options", nullptr}, {"slider_min", 0}, {"slider_max", 10}}, false},
        {"slider min equals max", {{"type", "slider"}, {"options", nullptr}, {"slider_min", 5}, {"slider_max", 5}, {"slider_answer", 5}}, false},
        {"two truths of 3", {{"type", "two_truths_lie"}, {"options", nullptr}, {"statements", {"a", "b", "c"}}, {"lie_index", 0}}, true},
        {"two truths without lie", {{"type", "two_truths_lie"}, {"options", nullptr}, {"statements", {"a", "b", "c"}}}, false},
        {"two truths of 1", {{"type", "two_truths_lie"}, {"options", nullptr}, {"statements", {"a"}}, {"lie_index", 0}}, false},
    };
    for (const Row &row : rows) {
        // Reading and judging are separate steps: each row, valid or not, must first be readable
        // as a Question, so that a false result comes from the rules of its kind and not from a
        // failed parse.
        const auto q = Question::tryFromJson(Fixture::question(7, row.extra));
        ASSERT_TRUE(q) << row.name;
        EXPECT_EQ(LearningReleaseProbe::validQuestion(*q), row.valid) << row.name;
    }
}

} // namespace
