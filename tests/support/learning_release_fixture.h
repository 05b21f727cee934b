#pragma once

// Valid learning releases for tests: envelopes with correct digests, built
// from parts that tests may change first, so that each test breaks exactly
// one rule. Also the manifest, the daily-learning object with its
// discussion and the forum sections that go with a release.

#include "models/learning/editorial_catalog.h"
#include "utils/json_util.h"

#include <QString>

#include <string>
#include <vector>

class LearningReleaseFixture {
public:
    // A release with two sources, two reviewed facts (questions 101; 102
    // and 103), their snapshots, one announcement "welcome" and one daily
    // binding of fact "b12" with question 101 and that announcement.
    explicit LearningReleaseFixture(std::string version = "1.2.3", std::string publishedOn = "2024-06-01");
    // A release with no facts, snapshots, editorial or bindings.
    static LearningReleaseFixture empty(std::string version = "1.2.3");

    // --- parts, valid as they stand -------------------------------------
    static OrderedJson source(const std::string &url, const std::string &citation);
    // A fact revision citing "src_a", reviewed 2024-05-01.
    static OrderedJson fact(const std::string &id, qint64 revision, const std::vector<qint64> &questionIds,
        const std::string &state = "reviewed");
    static OrderedJson question(qint64 id, const OrderedJson &extra = OrderedJson::object());
    // {question_id, question, checksum}.
    static OrderedJson snapshot(const OrderedJson &question);
    // A valid editorial item of any kind but `fact` (reviewed 2024-05-10,
    // published 2024-05-20, citing "src_a"); revisions above 1 correct the
    // one before.
    static OrderedJson editorialItem(EditorialKind kind, const std::string &id, qint64 revision = 1);
    // A feature of the given fact entry (title and summary copied from it).
    static OrderedJson feature(const OrderedJson &fact, const std::string &id, qint64 revision = 1);

    // --- building --------------------------------------------------------
    // Adds a fact entry and a snapshot for each of its questions that has none.
    LearningReleaseFixture &addFact(const OrderedJson &fact);
    LearningReleaseFixture &addEditorialItem(const OrderedJson &item);
    // The first fact entry / editorial item with this id (and revision).
    OrderedJson &factEntry(const std::string &id, qint64 revision = 1);
    OrderedJson &editorialEntry(const std::string &id, qint64 revision = 1);
    OrderedJson &snapshotEntry(qint64 questionId);

    // The "learning" object; change it freely before sealing.
    OrderedJson learning;
    // Extra members at the top of the envelope.
    OrderedJson extraTopLevel = OrderedJson::object();
    std::string version;

    // The envelope with every snapshot checksum and the envelope checksum
    // computed over `learning` as it is now.
    OrderedJson envelope() const;
    std::string checksum() const;
    // The manifest announcing this release.
    OrderedJson manifest() const;
    // Recomputes only the envelope checksum of an envelope changed after sealing.
    static OrderedJson reseal(OrderedJson envelope);

    // --- the daily challenge's learning part -----------------------------
    // A "daily_bindings" entry / the "daily_learning" object (without a
    // discussion) binding a question, a fact revision and an item revision
    // of this release, with their digests.
    OrderedJson bindingEntry(qint64 questionId, const std::string &factId, qint64 factRevision,
        const std::string &itemId, qint64 itemRevision) const;
    OrderedJson dailyLearning(const std::string &date, qint64 questionId = 101, const std::string &factId = "b12",
        qint64 factRevision = 1, const std::string &itemId = "welcome", qint64 itemRevision = 1) const;
    // Valid forum sections: daily_discussions 11, recipes 12,
    // eating_out_reviews 13, nutrition_health 14.
    static OrderedJson forumSections();
    // A "pending" or "available" discussion matching the daily object and sections.
    static OrderedJson discussion(const std::string &state, const OrderedJson &dailyLearning,
        const OrderedJson &forumSections, qint64 topicId = 77);

    static std::string hex(char digit) { return std::string(64, digit); }
};
