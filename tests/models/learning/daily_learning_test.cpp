/*
 * Checks how JSON for one day's learning content is turned into a binding, a discussion reference
 * and a set of forum sections, and which inputs are refused. Three tables drive the parameterised
 * tests: a row names one edit, the test applies it to an object freshly built by the fixture,
 * parses the result and compares it with the outcome in the row. The outcomes differ by parser: a
 * bad binding or bad sections give an empty optional, while a bad discussion still gives a
 * reference, in the unavailable state. The plain tests cover the values carried through a
 * successful parse, missing sections, malformed shapes, target comparison and lookup by key.
 */
#include "models/learning/daily_learning.h"

#include "support/learning_release_fixture.h"
#include "models/learning/learning_values.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = LearningReleaseFixture;
using State = DailyDiscussionState;

// Used both to build the daily object and as the date the parser is given, so the two agree unless
// a row edits one. The date rows write 2024-06-02 literally, so this must stay a different day.
const QString kToday = QStringLiteral("2024-06-03");

// GoogleTest accepts only letters, digits and underscores in parameterised test names, so every
// other character becomes an underscore: "question id 101.0" turns into "question_id_101_0". Names
// within one table must still differ after this replacement, since duplicate test names are
// rejected at registration.
std::string safeName(const char *text)
{
    std::string name;
    // The cast matters because std::isalnum has undefined behaviour for negative values, which a
    // plain char can hold.
    for (const char ch : std::string(text))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// --- binding ---------------------------------------------------------------

struct BindingCase {
    const char *name;
    // Changes the valid object in place, so a row states only its difference from a good input.
    std::function<void(OrderedJson &daily)> edit;
    bool admitted;
    // The id handed to the parser, not the one in the JSON. The default matches the fixture's
    // question, so only a row that needs another expectation sets it.
    qint64 questionId = 101;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const BindingCase &c, std::ostream *os) { *os << c.name; }

// Limits are tested from both sides: a version of 80 characters passes and 81 fails, an identity
// of 96 passes and 97 fails. The rows with 1.0 and 101.0 matter because the JSON library treats
// 1.0 and 1 as equal, so a value comparison alone would let them through. The row with question id
// 0 passes 0 as the expected id too, which shows that zero is refused for itself and not for a
// mismatch.
const BindingCase kBindingCases[] = {
    {"valid", [](OrderedJson &) {}, true},
    {"extra key", [](OrderedJson &d) { d["note"] = "hi"; }, true},
    {"release version of 80", [](OrderedJson &d) { d["learning_release"]["version"] = std::string(80, '1'); }, true},
    {"identities of 96", [](OrderedJson &d) {
         // One letter plus 95 more characters makes exactly 96.
         d["fact"]["id"] = "f" + std::string(95, '_');
         d["announcement"]["item_id"] = "a" + std::string(95, '9');
     }, true},
    {"not an object", [](OrderedJson &d) { d = OrderedJson::array(); }, false},
    {"schema 1.0", [](OrderedJson &d) { d["schema_version"] = 1.0; }, false},
    {"other app", [](OrderedJson &d) { d["app_id"] = "tovel"; }, false},
    {"state pending", [](OrderedJson &d) { d["state"] = "pending"; }, false},
    {"yesterday's date", [](OrderedJson &d) { d["challenge_date"] = "2024-06-02"; }, false},
    {"date missing", [](OrderedJson &d) { d.erase("challenge_date"); }, false},
    {"release missing", [](OrderedJson &d) { d.erase("learning_release"); }, false},
    {"release version of 81", [](OrderedJson &d) { d["learning_release"]["version"] = std::string(81, '1'); }, false},
    {"release version with a space", [](OrderedJson &d) { d["learning_release"]["version"] = "1.2 3"; }, false},
    {"release version with a newline", [](OrderedJson &d) { d["learning_release"]["version"] = "1.2.3\n"; }, false},
    {"release checksum in capitals", [](OrderedJson &d) { d["learning_release"]["checksum"] = std::string(64, 'A'); }, false},
    {"question id differs", [](OrderedJson &d) { d["question"]["id"] = 102; }, false},
    {"question id 101.0", [](OrderedJson &d) { d["question"]["id"] = 101.0; }, false},
    {"question id 0 on both sides", [](OrderedJson &d) { d["question"]["id"] = 0; }, false, 0},
    {"snapshot digest short", [](OrderedJson &d) { d["question"]["snapshot_sha256"] = "abc"; }, false},
    {"fact id with capitals", [](OrderedJson &d) { d["fact"]["id"] = "B12"; }, false},
    {"fact id of 97", [](OrderedJson &d) { d["fact"]["id"] = "f" + std::string(96, 'x'); }, false},
    {"fact revision 0", [](OrderedJson &d) { d["fact"]["revision"] = 0; }, false},
    {"fact checksum missing", [](OrderedJson &d) { d["fact"].erase("checksum"); }, false},
    {"announcement revision a text", [](OrderedJson &d) { d["announcement"]["revision"] = "1"; }, false},
    {"announcement a list", [](OrderedJson &d) { d["announcement"] = OrderedJson::array(); }, false},
};

class BindingCases : public testing::TestWithParam<BindingCase> {};

TEST_P(BindingCases, AdmitsOnlyAValidBinding)
{
    const BindingCase &c = GetParam();
    OrderedJson daily = Fixture().dailyLearning(kToday.toStdString());
    c.edit(daily);
    // The forum sections stay unedited for every row, so a refusal can only come from the daily
    // object or the question id.
    const auto binding = DailyLearningBinding::tryParse(daily, kToday, c.questionId, Fixture::forumSections());
    EXPECT_EQ(binding.has_value(), c.admitted);
}

INSTANTIATE_TEST_SUITE_P(All, BindingCases, testing::ValuesIn(kBindingCases),
                         [](const auto &info) { return safeName(info.param.name); });

TEST(DailyLearningBinding, CarriesTheBoundRevisionsAndSections)
{
    // Kept as one named object because the expected checksums below are worked out from the same
    // fixture that built the daily object.
    Fixture f;
    OrderedJson daily = f.dailyLearning(kToday.toStdString());
    // The discussion is derived from the daily object before being stored in it, so the identities
    // it repeats agree with the binding.
    daily["discussion"] = Fixture::discussion("available", daily, Fixture::forumSections());
    const auto binding = DailyLearningBinding::tryParse(daily, kToday, 101, Fixture::forumSections());
    // Stops the test here on an empty result; the lines below dereference the optional.
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->challengeDate, kToday);
    EXPECT_EQ(binding->releaseVersion, QStringLiteral("1.2.3"));
    EXPECT_EQ(binding->releaseChecksum.toStdString(), f.checksum());
    EXPECT_EQ(binding->questionId, 101);
    // The snapshot digest covers only the "question" member of its entry, whereas the fact and
    // announcement digests below are taken over the whole entry.
    EXPECT_EQ(binding->snapshotSha256, learningDigest(f.snapshotEntry(101).at("question")));
    EXPECT_EQ(binding->factId, QStringLiteral("b12"));
    EXPECT_EQ(binding->factRevision, 1);
    EXPECT_EQ(binding->factChecksum, learningDigest(f.factEntry("b12")));
    EXPECT_EQ(binding->itemId, QStringLiteral("welcome"));
    EXPECT_EQ(binding->announcementRevision, 1);
    EXPECT_EQ(binding->announcementChecksum, learningDigest(f.editorialEntry("welcome")));
    ASSERT_TRUE(binding->forumSections);
    EXPECT_EQ(binding->forumSections->sections().size(), 4);
    EXPECT_EQ(binding->discussion.state(), State::available);
    EXPECT_EQ(binding->discussion.topicId(), 77);
}

// Missing sections do not refuse the binding; they only limit what the discussion can be.
TEST(DailyLearningBinding, WithoutForumSectionsTheDiscussionIsUnavailable)
{
    const OrderedJson daily = Fixture().dailyLearning(kToday.toStdString());
    struct Row {
        OrderedJson discussion;
        State state;
    };
    // Pending and available discussions both fall back to unavailable without sections, even
    // though they are otherwise well formed. The not_admitted state needs no sections and
    // survives.
    const Row rows[] = {
        {Fixture::discussion("pending", daily, Fixture::forumSections()), State::unavailable},
        {Fixture::discussion("available", daily, Fixture::forumSections()), State::unavailable},
        {{{"state", "not_admitted"}}, State::notAdmitted},
        {nullptr, State::unavailable},
    };
    for (const Row &row : rows) {
        OrderedJson withDiscussion = daily;
        // A null row leaves the daily object as the fixture built it, instead of storing a JSON
        // null under the key.
        if (!row.discussion.is_null())
            withDiscussion["discussion"] = row.discussion;
        const auto binding = DailyLearningBinding::tryParse(withDiscussion, kToday, 101, OrderedJson());
        ASSERT_TRUE(binding) << row.discussion.dump();
        EXPECT_FALSE(binding->forumSections);
        EXPECT_EQ(binding->discussion.state(), row.state) << row.discussion.dump();
    }
}

TEST(DailyLearningBinding, NeverThrowsOnAnyShape)
{
    // Covers null, an empty list, a text, a number, and an object whose nested members have the
    // wrong types, so that lookups below the top level are exercised too. The loops try all 25
    // pairs; an escaping exception would fail the test.
    const OrderedJson shapes[] = {OrderedJson(), OrderedJson::array(), OrderedJson("x"), OrderedJson(1),
                                  OrderedJson::parse(R"({"learning_release":7,"question":[],"fact":null})")};
    for (const OrderedJson &a : shapes) {
        for (const OrderedJson &b : shapes) {
            EXPECT_FALSE(DailyLearningBinding::tryParse(a, kToday, 101, b));
            EXPECT_EQ(DailyDiscussionReference::parseOptional(a, b, std::nullopt).state(), State::unavailable);
        }
        EXPECT_FALSE(DailyForumSections::tryParse(a));
    }
}

// --- discussion ------------------------------------------------------------

struct DiscussionCase {
    const char *name;
    // The state the fixture builds the discussion with before the edit runs. It can differ from
    // the expected result: "unknown state" starts as pending and is then overwritten.
    const char *state;
    std::function<void(OrderedJson &discussion)> edit;
    State expected;
};

void PrintTo(const DiscussionCase &c, std::ostream *os) { *os << c.name; }

// Any defect leads to unavailable, the same result as an explicit unavailable state. The topic id
// limit is 2147483647, the largest signed 32-bit value; one more is refused, and so is 0.
const DiscussionCase kDiscussionCases[] = {
    {"pending", "pending", [](OrderedJson &) {}, State::pending},
    {"available", "available", [](OrderedJson &) {}, State::available},
    {"available with the highest topic id", "available", [](OrderedJson &d) { d["topic_id"] = 2147483647; }, State::available},
    {"fact with its keys in another order", "pending", [](OrderedJson &d) {
         // The ordered JSON type keeps insertion order and compares objects in that order, so a
         // direct comparison with the daily object's fact would report a difference here. The row
         // requires matching by key.
         OrderedJson reordered = OrderedJson::object();
         reordered["checksum"] = d["fact"]["checksum"];
         reordered["revision"] = d["fact"]["revision"];
         reordered["id"] = d["fact"]["id"];
         d["fact"] = reordered;
     }, State::pending},
    {"not admitted", "not_admitted", [](OrderedJson &d) { d = {{"state", "not_admitted"}}; }, State::notAdmitted},
    {"unavailable", "unavailable", [](OrderedJson &d) { d = {{"state", "unavailable"}}; }, State::unavailable},
    {"not admitted with another key", "not_admitted", [](OrderedJson &d) {
         // The state alone is accepted for not_admitted; one additional key is enough to lose it.
         d = {{"state", "not_admitted"}, {"reason", "quiet day"}};
     }, State::unavailable},
    {"unknown state", "pending", [](OrderedJson &d) { d["state"] = "closed"; }, State::unavailable},
    {"state a number", "pending", [](OrderedJson &d) { d["state"] = 1; }, State::unavailable},
    {"a list", "pending", [](OrderedJson &d) { d = OrderedJson::array(); }, State::unavailable},
    {"pending with a topic id", "pending", [](OrderedJson &d) { d["topic_id"] = 5; }, State::unavailable},
    {"available without receipt", "available", [](OrderedJson &d) { d.erase("receipt_sha256"); }, State::unavailable},
    {"available with topic 2147483648", "available", [](OrderedJson &d) { d["topic_id"] = 2147483648LL; }, State::unavailable},
    {"available with topic 0", "available", [](OrderedJson &d) { d["topic_id"] = 0; }, State::unavailable},
    {"available with receipt in capitals", "available", [](OrderedJson &d) { d["receipt_sha256"] = std::string(64, 'F'); }, State::unavailable},
    {"other app", "pending", [](OrderedJson &d) { d["app_id"] = "tovel"; }, State::unavailable},
    {"other date", "pending", [](OrderedJson &d) { d["challenge_date"] = "2024-06-02"; }, State::unavailable},
    {"other scope", "pending", [](OrderedJson &d) { d["scope_sha256"] = std::string(64, '6'); }, State::unavailable},
    {"recipes category", "pending", [](OrderedJson &d) { d["category_id"] = 12; }, State::unavailable},
    {"category 11.0", "pending", [](OrderedJson &d) { d["category_id"] = 11.0; }, State::unavailable},
    {"other fact revision", "pending", [](OrderedJson &d) { d["fact"]["revision"] = 2; }, State::unavailable},
    {"other release", "available", [](OrderedJson &d) { d["learning_release"]["version"] = "1.2.4"; }, State::unavailable},
    {"question id 101.0", "available", [](OrderedJson &d) { d["question"]["id"] = 101.0; }, State::unavailable},
    {"announcement missing", "pending", [](OrderedJson &d) { d.erase("announcement"); }, State::unavailable},
};

class DiscussionCases : public testing::TestWithParam<DiscussionCase> {};

TEST_P(DiscussionCases, ParsesToItsState)
{
    const DiscussionCase &c = GetParam();
    const OrderedJson daily = Fixture().dailyLearning(kToday.toStdString());
    OrderedJson discussion = Fixture::discussion(c.state, daily, Fixture::forumSections());
    // Only the discussion is edited while the daily object stays as built, which is how rows such
    // as "other date" or "other fact revision" create a disagreement between the two.
    c.edit(discussion);
    const auto sections = DailyForumSections::tryParse(Fixture::forumSections());
    const auto reference = DailyDiscussionReference::parseOptional(discussion, daily, sections);
    EXPECT_EQ(reference.state(), c.expected);
    if (c.expected == State::pending || c.expected == State::available) {
        EXPECT_EQ(reference.categoryId(), 11);
        EXPECT_EQ(reference.scopeSha256(), QString::fromStdString(Fixture::hex('5')));
        // Pending already has a category and scope, but the topic id and receipt are present only
        // once the discussion is available.
        EXPECT_EQ(reference.topicId().has_value(), c.expected == State::available);
        EXPECT_EQ(reference.receiptSha256().has_value(), c.expected == State::available);
    } else {
        // Nothing from a refused discussion leaks out: the "other date" row still holds a valid
        // category id in its JSON, yet the reference reports none.
        EXPECT_FALSE(reference.categoryId());
        EXPECT_FALSE(reference.topicId());
        EXPECT_FALSE(reference.scopeSha256());
        EXPECT_FALSE(reference.receiptSha256());
    }
}

INSTANTIATE_TEST_SUITE_P(All, DiscussionCases, testing::ValuesIn(kDiscussionCases),
                         [](const auto &info) { return safeName(info.param.name); });

TEST(DailyDiscussionReference, SameTargetOnlyForEqualAvailableReferences)
{
    const OrderedJson daily = Fixture().dailyLearning(kToday.toStdString());
    const auto sections = DailyForumSections::tryParse(Fixture::forumSections());
    const auto parse = [&](const char *state, qint64 topic) {
        return DailyDiscussionReference::parseOptional(Fixture::discussion(state, daily, Fixture::forumSections(), topic),
                                                       daily, sections);
    };
    EXPECT_TRUE(parse("available", 77).sameTarget(parse("available", 77)));
    EXPECT_FALSE(parse("available", 77).sameTarget(parse("available", 78)));
    // Two identical pending references do not count as the same target, since neither has a topic
    // to point to.
    EXPECT_FALSE(parse("pending", 77).sameTarget(parse("pending", 77)));
    EXPECT_FALSE(parse("available", 77).sameTarget(parse("pending", 77)));
}

// --- forum sections ----------------------------------------------------------

struct SectionsCase {
    const char *name;
    std::function<void(OrderedJson &sections)> edit;
    bool admitted;
};

void PrintTo(const SectionsCase &c, std::ostream *os) { *os << c.name; }

// Returns a reference into the JSON, so assignments and swaps change the case's own object. Keep
// the index within 0 to 3: the non-const operator would otherwise grow the array with nulls.
OrderedJson &section(OrderedJson &s, int index) { return s["sections"][index]; }

// Unlike the daily object, which tolerates an extra key, sections are refused for an extra key at
// the top level or inside a section. Order is free, but the keys and category ids must be
// distinct. The joiner row splits its string literal because the hex escape would otherwise take
// in the following "c" as another digit.
const SectionsCase kSectionsCases[] = {
    {"valid", [](OrderedJson &) {}, true},
    {"sections in another order", [](OrderedJson &s) { std::swap(section(s, 0), section(s, 3)); }, true},
    {"name of 80 UTF-16 units", [](OrderedJson &s) { section(s, 1)["name"] = std::string(80, 'n'); }, true},
    {"name of 80 accented letters", [](OrderedJson &s) {
         // Each letter takes two bytes in UTF-8 but one UTF-16 unit, so 160 bytes still count as
         // 80 and pass. A limit on bytes would wrongly refuse this name.
         std::string n;
         for (int i = 0; i < 80; ++i)
             n += "\xc3\xa9";
         section(s, 1)["name"] = n;
     }, true},
    {"name of 81", [](OrderedJson &s) { section(s, 1)["name"] = std::string(81, 'n'); }, false},
    {"name of 41 seedlings", [](OrderedJson &s) {
         // Each seedling is a surrogate pair, so 41 of them count as 82 units and exceed 80,
         // although there are only 41 code points.
         std::string n;
         for (int i = 0; i < 41; ++i)
             n += "\xf0\x9f\x8c\xb1";
         section(s, 1)["name"] = n;
     }, false},
    {"name with a leading space", [](OrderedJson &s) { section(s, 1)["name"] = " Recipes"; }, false},
    {"name with <", [](OrderedJson &s) { section(s, 1)["name"] = "Recipes <3"; }, false},
    {"name with a zero-width joiner", [](OrderedJson &s) { section(s, 1)["name"] = "Re\xe2\x80\x8d" "cipes"; }, false},
    {"name empty", [](OrderedJson &s) { section(s, 1)["name"] = ""; }, false},
    {"name a number", [](OrderedJson &s) { section(s, 1)["name"] = 5; }, false},
    {"five sections", [](OrderedJson &s) {
         // The added entry is well formed, with a key and category id of its own, so duplication
         // is not what gets it refused.
         s["sections"].push_back({{"key", "events"}, {"name", "Events"}, {"category_id", 15}});
     }, false},
    {"recipes twice", [](OrderedJson &s) { section(s, 3)["key"] = "recipes"; }, false},
    {"three sections", [](OrderedJson &s) { s["sections"].erase(3); }, false},
    {"shared category id", [](OrderedJson &s) { section(s, 3)["category_id"] = 12; }, false},
    {"category id 0", [](OrderedJson &s) { section(s, 0)["category_id"] = 0; }, false},
    {"category id 2147483648", [](OrderedJson &s) { section(s, 0)["category_id"] = 2147483648LL; }, false},
    {"category id 11.0", [](OrderedJson &s) { section(s, 0)["category_id"] = 11.0; }, false},
    {"section with an extra key", [](OrderedJson &s) { section(s, 0)["icon"] = "chat"; }, false},
    {"section a text", [](OrderedJson &s) { section(s, 0) = "daily_discussions"; }, false},
    {"extra top-level key", [](OrderedJson &s) { s["note"] = 1; }, false},
    {"state unavailable", [](OrderedJson &s) { s["state"] = "unavailable"; }, false},
    {"schema 1.0", [](OrderedJson &s) { s["schema_version"] = 1.0; }, false},
    {"other app", [](OrderedJson &s) { s["app_id"] = "tovel"; }, false},
    {"scope in capitals", [](OrderedJson &s) { s["scope_sha256"] = std::string(64, 'A'); }, false},
    {"sections an object", [](OrderedJson &s) { s["sections"] = OrderedJson::object(); }, false},
};

class SectionsCases : public testing::TestWithParam<SectionsCase> {};

TEST_P(SectionsCases, AdmitsOnlyTheFourSections)
{
    OrderedJson sections = Fixture::forumSections();
    GetParam().edit(sections);
    EXPECT_EQ(DailyForumSections::tryParse(sections).has_value(), GetParam().admitted);
}

INSTANTIATE_TEST_SUITE_P(All, SectionsCases, testing::ValuesIn(kSectionsCases),
                         [](const auto &info) { return safeName(info.param.name); });

TEST(DailyForumSections, KeepsInputOrderAndFindsByKey)
{
    const auto sections = DailyForumSections::tryParse(Fixture::forumSections());
    ASSERT_TRUE(sections);
    EXPECT_EQ(sections->scopeSha256(), QString::fromStdString(Fixture::hex('5')));
    // Must stop the test on a wrong size, because the next line indexes the fourth element.
    ASSERT_EQ(sections->sections().size(), 4);
    // The extra parentheses keep the preprocessor from splitting the braced initialiser at its
    // commas into separate macro arguments.
    EXPECT_EQ(sections->sections()[3], (ForumSection{QStringLiteral("nutrition_health"), QStringLiteral("Nutrition & health"), 14}));
    EXPECT_EQ(sections->section(QStringLiteral("recipes")).categoryId, 12);
    // An unknown key throws instead of returning an empty section, so callers must ask only for
    // keys that were admitted.
    EXPECT_THROW(sections->section(QStringLiteral("events")), std::out_of_range);
}

} // namespace
