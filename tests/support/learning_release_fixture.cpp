/*
 * Builds learning releases as JSON and seals them with digests on demand. The constructor fills
 * `learning` through the same part builders and add methods a test uses, and tests then edit it
 * directly or through the references that the entry lookups return. envelope() copies the current
 * state and computes the checksums; checksum(), manifest() and dailyLearning() go through it, so
 * their results hold for that moment only. Digests inside a daily binding are taken when
 * bindingEntry() runs and are not refreshed by sealing, so facts, questions and items have to be
 * edited before the binding is made.
 */
#include "support/learning_release_fixture.h"

#include "models/learning/learning_values.h"
#include "support/question_fixtures.h"

#include <stdexcept>

namespace {

std::string digest(const OrderedJson &value)
{
    return learningDigest(value).toStdString();
}

// Returns the first match by id, and by revision too unless that is nullopt. The result points
// into the list, so adding entries to that list can invalidate it. A missing entry throws, so a
// mistyped id in a test fails here and not later as a null value.
OrderedJson &findEntry(OrderedJson &list, const char *idKey, const OrderedJson &id, std::optional<qint64> revision)
{
    for (OrderedJson &entry : list) {
        if (entry.is_object() && entry.value(idKey, OrderedJson()) == id
            && (!revision || entry.value("revision", OrderedJson()) == *revision))
            return entry;
    }
    throw std::logic_error("fixture has no entry " + id.dump());
}

} // namespace

LearningReleaseFixture::LearningReleaseFixture(std::string version_, std::string publishedOn)
    : version(std::move(version_))
{
    learning = OrderedJson::object();
    learning["schema_version"] = 1;
    // Copied once: changing the member `version` later alters the envelope and the manifest but
    // leaves this value as it was.
    learning["version"] = version;
    learning["published_on"] = publishedOn;
    learning["sources"] = OrderedJson::object();
    learning["sources"]["src_a"] = source("https://example.org/studies/a", "Example study A (2023).");
    learning["sources"]["src_b"] = source("https://research.example.net/b?id=7", "Example review B (2022).");
    learning["facts"] = OrderedJson::array();
    learning["question_snapshots"] = OrderedJson::array();
    learning["daily_bindings"] = OrderedJson::array();
    // An empty date is how empty() asks for the bare skeleton: two sources and empty lists, with
    // no "editorial" member.
    if (publishedOn.empty())
        return;
    addFact(fact("b12", 1, { 101 }));
    addFact(fact("iron", 1, { 102, 103 }));
    addEditorialItem(editorialItem(EditorialKind::announcement, "welcome"));
    // Comes last, because bindingEntry() looks up the snapshot of 101, the fact and the item, and
    // throws if one is missing.
    learning["daily_bindings"].push_back(bindingEntry(101, "b12", 1, "welcome", 1));
}

LearningReleaseFixture LearningReleaseFixture::empty(std::string version)
{
    LearningReleaseFixture f(std::move(version), "");
    // The empty date only stops the constructor early, so a real one is put in afterwards.
    f.learning["published_on"] = "2024-06-01";
    return f;
}

OrderedJson LearningReleaseFixture::source(const std::string &url, const std::string &citation)
{
    return { { "url", url }, { "citation", citation } };
}

OrderedJson LearningReleaseFixture::fact(
    const std::string &id, qint64 revision, const std::vector<qint64> &questionIds, const std::string &state)
{
    OrderedJson f = OrderedJson::object();
    f["id"] = id;
    f["revision"] = revision;
    f["review_state"] = state;
    f["title"] = "About " + id;
    f["claim"] = "A short claim about " + id + ".";
    f["explanation"] = "Why the claim about " + id + " holds.";
    f["category"] = "nutrition";
    f["scope"] = "Adults eating a varied vegan diet.";
    f["review"] = { { "decision", "approved" }, { "reviewer", "Dr. R. Viewer" }, { "reviewed_on", "2024-05-01" } };
    // The dates run in order: evidence checked 2024-04-01, review 2024-05-01, default release
    // 2024-06-01.
    f["evidence"] = OrderedJson::array(
        { { { "source_id", "src_a" }, { "checked_on", "2024-04-01" }, { "locator", "Table 2" } } });
    f["question_ids"] = questionIds;
    return f;
}

OrderedJson LearningReleaseFixture::question(qint64 id, const OrderedJson &extra)
{
    return questionJson(id, extra);
}

OrderedJson LearningReleaseFixture::snapshot(const OrderedJson &q)
{
    return { { "question_id", q.at("id") }, { "question", q }, { "checksum", digest(q) } };
}

// Fills the members common to the kinds first, then lets the switch add the context and override
// attribution, rights and blocks where a kind differs. Visits, checks and interviews fall between
// 2024-05-02 and 2024-05-06, before the review on 2024-05-10 and the publication on 2024-05-20.
OrderedJson LearningReleaseFixture::editorialItem(EditorialKind kind, const std::string &id, qint64 revision)
{
    OrderedJson item = OrderedJson::object();
    item["id"] = id;
    item["revision"] = revision;
    item["kind"] = editorialKindName(kind).toStdString();
    item["classification"] = editorialKindClassification(kind).toStdString();
    item["state"] = "reviewed";
    item["title"] = "Story " + id;
    item["summary"] = "What the story " + id + " is about.";
    item["published_on"] = "2024-05-20";
    item["review"] = { { "decision", "approved" }, { "reviewed_on", "2024-05-10" }, { "reviewer", "Ed Itor" } };
    item["attribution"] = { { "role", "editorial" }, { "name", "Tamsel editors" } };
    item["rights"] = { { "basis", "source_summary" }, { "scopes", { "summary" } }, { "holder", "Tamsel" } };
    item["evidence"]
        = OrderedJson::array({ { { "source_id", "src_a" }, { "checked_on", "2024-05-01" }, { "locator", "Page 4" } } });
    item["blocks"] = OrderedJson::array(
        { { { "kind", "fact" }, { "source_ids", { "src_a" } }, { "text", "A sourced statement." } } });
    OrderedJson context = OrderedJson::object();
    switch (kind) {
    case EditorialKind::fact:
        // A fact feature needs a fact entry to copy from and point to, which this signature cannot
        // supply.
        throw std::logic_error("use LearningReleaseFixture::feature for a fact feature");
    case EditorialKind::restaurantReview:
        context["visited_on"] = "2024-05-03";
        item["attribution"]["role"] = "author";
        item["rights"]["basis"] = "original";
        item["rights"]["scopes"] = { "text" };
        item["blocks"].push_back(
            { { "kind", "opinion" }, { "source_ids", OrderedJson::array() }, { "text", "Lovely dal." } });
        // A review carries the same place details as a listing, on top of its visit date.
        [[fallthrough]];
    case EditorialKind::restaurantListing:
        context["place"] = "Green Plate";
        context["locality"] = "Leeds";
        context["checked_on"] = "2024-05-04";
        context["menu_scope"] = "vegan";
        break;
    case EditorialKind::interview:
        context["interviewed_on"] = "2024-05-02";
        context["participant"] = "A. Grower";
        item["attribution"]["role"] = "author";
        // The whole rights object is replaced, as permission names another holder and a grant
        // date. The grant on 2024-05-05 follows the interview on 2024-05-02.
        item["rights"] = { { "basis", "permission" }, { "scopes", { "interview", "quotation" } },
            { "holder", "A. Grower" }, { "granted_on", "2024-05-05" } };
        item["blocks"].push_back(
            { { "kind", "quotation" }, { "source_ids", OrderedJson::array() }, { "text", "\"Soil first.\"" } });
        break;
    case EditorialKind::recipe:
        context["yield"] = "4 bowls";
        // Two bare strings in braces make a JSON array; a brace list turns into an object only
        // when each element is a pair that starts with a string.
        context["ingredients"] = { "200 g red lentils", "1 onion" };
        item["rights"]["basis"] = "original";
        item["rights"]["scopes"] = { "recipe" };
        item["blocks"].push_back(
            { { "kind", "instruction" }, { "source_ids", OrderedJson::array() }, { "text", "Simmer 20 minutes." } });
        break;
    // The context stays an empty object, which makes this kind the plain base that feature()
    // builds on.
    case EditorialKind::announcement:
        break;
    case EditorialKind::event:
        context["starts_on"] = "2024-07-01";
        context["ends_on"] = "2024-07-02";
        context["checked_on"] = "2024-05-06";
        context["location"] = "Town hall";
        context["organizer"] = "Vegan society";
        break;
    case EditorialKind::discussion:
    case EditorialKind::poll:
        context["checked_on"] = "2024-05-06";
        context["url"] = "https://example.org/studies/a";
        break;
    }
    item["context"] = context;
    item["destination"] = { { "type", "editorial" }, { "id", id }, { "revision", revision } };
    // Revision 3, for example, supersedes 2. The earlier revision is not added here, so a test
    // that needs both adds both.
    if (revision > 1) {
        item["supersedes_revision"] = revision - 1;
        item["correction_note"] = "Corrected a date.";
    }
    return item;
}

OrderedJson LearningReleaseFixture::feature(const OrderedJson &factEntry, const std::string &id, qint64 revision)
{
    // Starts from an announcement because that kind adds no context or extra blocks, then replaces
    // what differs.
    OrderedJson item = editorialItem(EditorialKind::announcement, id, revision);
    item["kind"] = "fact";
    item["classification"] = "sourced_fact";
    // Copied now, so a later edit of the fact entry does not reach the feature.
    item["title"] = factEntry.at("title");
    item["summary"] = factEntry.at("claim");
    item["blocks"] = OrderedJson::array();
    // Points at the fact's own revision, which is independent of the item's `revision`.
    item["destination"]
        = { { "type", "fact" }, { "id", factEntry.at("id") }, { "revision", factEntry.at("revision") } };
    return item;
}

LearningReleaseFixture &LearningReleaseFixture::addFact(const OrderedJson &f)
{
    learning["facts"].push_back(f);
    for (const OrderedJson &id : f.at("question_ids")) {
        // A question shared by several facts, or by revisions of one fact, keeps its first
        // snapshot. After "b12" with 101, a fact on 101 and 104 adds a snapshot for 104 only.
        bool present = false;
        for (const OrderedJson &s : learning["question_snapshots"])
            present = present || s.at("question_id") == id;
        if (!present)
            learning["question_snapshots"].push_back(snapshot(question(id.get<qint64>())));
    }
    return *this;
}

LearningReleaseFixture &LearningReleaseFixture::addEditorialItem(const OrderedJson &item)
{
    // The section is made with the first item. A value there that is not an object is replaced.
    if (!learning.contains("editorial") || !learning["editorial"].is_object())
        learning["editorial"] = { { "schema_version", 1 }, { "items", OrderedJson::array() } };
    learning["editorial"]["items"].push_back(item);
    return *this;
}

OrderedJson &LearningReleaseFixture::factEntry(const std::string &id, qint64 revision)
{
    return findEntry(learning["facts"], "id", id, revision);
}

OrderedJson &LearningReleaseFixture::editorialEntry(const std::string &id, qint64 revision)
{
    return findEntry(learning["editorial"]["items"], "id", id, revision);
}

OrderedJson &LearningReleaseFixture::snapshotEntry(qint64 questionId)
{
    // Snapshots carry no revision, so the question id alone decides.
    return findEntry(learning["question_snapshots"], "question_id", questionId, std::nullopt);
}

// Works on a copy, so `learning` keeps the checksums it had. A wrong snapshot checksum set in
// `learning` is overwritten in the copy; to test one, change the finished envelope and pass it to
// reseal().
OrderedJson LearningReleaseFixture::envelope() const
{
    OrderedJson sealedLearning = learning;
    // The type checks let a test put malformed snapshots in and still get an envelope.
    if (sealedLearning.contains("question_snapshots") && sealedLearning["question_snapshots"].is_array()) {
        for (OrderedJson &s : sealedLearning["question_snapshots"]) {
            if (s.is_object() && s.contains("question"))
                s["checksum"] = digest(s["question"]);
        }
    }
    OrderedJson e = OrderedJson::object();
    e["contract_version"] = 1;
    e["app_id"] = "tamsel";
    e["version"] = version;
    // Taken after the loop, since this digest covers the snapshot checksums.
    e["checksum"] = digest(sealedLearning);
    e["learning"] = sealedLearning;
    // Applied last, so an extra member can also override one set above, even the checksum.
    for (const auto &[key, value] : extraTopLevel.items())
        e[key] = value;
    return e;
}

std::string LearningReleaseFixture::checksum() const
{
    return envelope().at("checksum").get<std::string>();
}

OrderedJson LearningReleaseFixture::manifest() const
{
    // The fact count follows the current list and is 2 for the default release.
    return { { "active", true }, { "version", version },
        { "learning",
            { { "schema_version", 1 }, { "version", version }, { "checksum", checksum() },
                { "fact_count", learning.at("facts").size() } } } };
}

OrderedJson LearningReleaseFixture::reseal(OrderedJson e)
{
    // Snapshot checksums are left alone, so a wrong one stays wrong under a matching envelope
    // checksum.
    e["checksum"] = digest(e.at("learning"));
    return e;
}

OrderedJson LearningReleaseFixture::bindingEntry(qint64 questionId, const std::string &factId, qint64 factRevision,
    const std::string &itemId, qint64 itemRevision) const
{
    // The lookups are not const because they hand out editable entries; here the results are only
    // read.
    auto &self = const_cast<LearningReleaseFixture &>(*this);
    const OrderedJson &q = self.snapshotEntry(questionId).at("question");
    const OrderedJson &f = self.factEntry(factId, factRevision);
    const OrderedJson &item = self.editorialEntry(itemId, itemRevision);
    // Digests the question itself and not its stored checksum, so the value equals what envelope()
    // writes for the same question.
    return { { "question", { { "id", questionId }, { "snapshot_sha256", digest(q) } } },
        { "fact", { { "id", factId }, { "revision", factRevision }, { "checksum", digest(f) } } },
        { "announcement", { { "item_id", itemId }, { "revision", itemRevision }, { "checksum", digest(item) } } } };
}

OrderedJson LearningReleaseFixture::dailyLearning(const std::string &date, qint64 questionId, const std::string &factId,
    qint64 factRevision, const std::string &itemId, qint64 itemRevision) const
{
    OrderedJson entry = bindingEntry(questionId, factId, factRevision, itemId, itemRevision);
    OrderedJson d = OrderedJson::object();
    d["schema_version"] = 1;
    d["app_id"] = "tamsel";
    d["state"] = "available";
    d["challenge_date"] = date;
    // This is the checksum of the release at this moment, so call this method after the last
    // change to `learning`.
    d["learning_release"] = { { "version", version }, { "checksum", checksum() } };
    d["question"] = entry["question"];
    d["fact"] = entry["fact"];
    d["announcement"] = entry["announcement"];
    return d;
}

OrderedJson LearningReleaseFixture::forumSections()
{
    // "daily_discussions" has to stay first, because discussion() takes its category from index 0.
    return { { "state", "available" }, { "schema_version", 1 }, { "app_id", "tamsel" }, { "scope_sha256", hex('5') },
        { "sections",
            { { { "key", "daily_discussions" }, { "name", "Daily discussions" }, { "category_id", 11 } },
                { { "key", "recipes" }, { "name", "Recipes" }, { "category_id", 12 } },
                { { "key", "eating_out_reviews" }, { "name", "Eating out" }, { "category_id", 13 } },
                { { "key", "nutrition_health" }, { "name", "Nutrition & health" }, { "category_id", 14 } } } } };
}

// Copies the release, question, fact and announcement from the daily object, so the two agree by
// construction. at() throws when the daily object or the sections lack a member.
OrderedJson LearningReleaseFixture::discussion(
    const std::string &state, const OrderedJson &daily, const OrderedJson &sections, qint64 topicId)
{
    OrderedJson d = OrderedJson::object();
    d["state"] = state;
    d["app_id"] = "tamsel";
    d["challenge_date"] = daily.at("challenge_date");
    d["learning_release"] = daily.at("learning_release");
    d["question"] = daily.at("question");
    d["fact"] = daily.at("fact");
    d["announcement"] = daily.at("announcement");
    d["scope_sha256"] = sections.at("scope_sha256");
    d["category_id"] = sections.at("sections").at(0).at("category_id");
    // Only an available discussion has a topic and a receipt; with another state both members are
    // absent, not null.
    if (state == "available") {
        d["topic_id"] = topicId;
        d["receipt_sha256"] = hex('7');
    }
    return d;
}
