/*
 * Drives ForumCustodyStore through load, save and clear over a PreferencesStore, in memory or in a
 * temporary file. Small builders make drafts, requests and whole payloads, which a test either
 * saves through the store or plants as raw text under its key. Failures come back as exceptions
 * that are turned into strings, so a test compares the exact refusal, or "ok" for none. A store
 * has to load before it may save or clear, so tests that are about something else load first.
 */
#include "services/forum/forum_custody.h"

#include "services/storage/preferences_store.h"
#include "support/forum_test_util.h"
#include "support/refusal.h"
#include "support/task_wait.h"
#include "utils/compact_json.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lets the tests read and plant the stored text directly, past the checks that the store makes.
const QString kKey = QString::fromLatin1(ForumCustodyStore::kKey);
// The draft and request builders share this owner, because a draft linked to a request of another
// owner is refused on load.
const char *const kOwner = "0f8fad5b-d9cb-469f-a165-70867728950e";
const char *const kRequestA = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const char *const kRequestB = "16fd2706-8baf-433b-82eb-8c7fada847da";

// The content is assigned as a JSON value rather than pasted into the literal, so a quote in it is
// escaped when the body is written. The test of the byte limit counts on that.
ForumJson replyBody(const char *content = "Lentils!")
{
    ForumJson body = forumJson(R"({"category_id":7,"topic_id":11,"content":""})");
    body["content"] = content;
    return body;
}

// A pendingId given here must be the id of a request in the same payload that names this draft's
// key and has its owner, or the payload does not load.
ForumDraft draft(const QString &key, std::optional<QString> pendingId = std::nullopt, qint64 revision = 1)
{
    return ForumDraft(key, QStringLiteral("topic.reply"), QString::fromLatin1(kOwner), replyBody(), revision,
                      std::move(pendingId));
}

// Without a draft key the request is written with "draft_key":null. The state defaults to
// "unknown"; "pending" is accepted too, while "completed" is refused on load.
ForumPending pending(const char *id, std::optional<QString> draftKey, const QString &state = QStringLiteral("unknown"))
{
    return ForumPending(replyBody(), std::move(draftKey), QString::fromLatin1(id), QStringLiteral("topic.reply"),
                        QString::fromLatin1(kOwner), state);
}

// A payload as a window of the app writes it.
QString payload(const ForumJson &drafts, const ForumJson &requests)
{
    // Members are added in the order that the first test expects of the saved text, so the size
    // measured on this payload can stand for the size of what the store writes.
    ForumJson object = ForumJson::object();
    object["schema_version"] = 1;
    object["consented"] = true;
    object["drafts"] = drafts;
    object["pending"] = requests;
    return QString::fromStdString(compactJson(object));
}

// Turns an outcome into comparable text: a null pointer means that nothing was thrown and gives
// "ok", otherwise the exception is rethrown to reach its message. Something not derived from
// std::exception would pass through and fail the test.
QString describe(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("ok");
}

} // namespace

// GoogleTest builds a new fixture for each test, so no saved text or load state carries over. The
// store is made from the other two members and must stay declared after them, since members are
// initialised in order of declaration.
class ForumCustodyTest : public ::testing::Test {
public:
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<SerialQueue> chain = std::make_shared<SerialQueue>();
    ForumCustodyStore store{preferences, chain};

    QString loadOutcome() { return describe(failureOf(store.load())); }
    QString saveOutcome(std::vector<ForumDraft> drafts, QList<ForumPending> requests = {})
    {
        return describe(failureOf(store.save(std::move(drafts), std::move(requests))));
    }
};

TEST_F(ForumCustodyTest, SavesAndLoadsDraftsAndRequestsInTheirOrder)
{
    // With no text under the key, load succeeds and returns no data, and this is enough to permit
    // the save that follows.
    EXPECT_EQ(waitForTask(store.load()), std::nullopt);
    // The first draft and the first request point at each other; the second of each stands alone.
    // Both forms must survive the round trip.
    waitForTask(store.save({draft(QStringLiteral("reply:11"), QString::fromLatin1(kRequestA)), draft(QStringLiteral("create:7"))},
                           {pending(kRequestA, QStringLiteral("reply:11")), pending(kRequestB, std::nullopt, QStringLiteral("pending"))}));

    // The raw text is checked as well as the loaded values, because a change of member order or
    // spelling that save and load shared would go unnoticed in a round trip.
    const QString text = *preferences->getString(kKey);
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"schema_version":1,"consented":true,"drafts":[{"key":"reply:11","operation":"topic.reply","owner":")")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("revision":1,"pending_id":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("state":"pending","draft_key":null})")));

    // A second store over the same preferences can know the data only from the stored text, not
    // from what the first one remembers.
    ForumCustodyStore again(preferences, chain);
    const auto data = waitForTask(again.load());
    ASSERT_TRUE(data);
    ASSERT_EQ(data->drafts.size(), 2u);
    EXPECT_EQ(data->drafts[0].key(), "reply:11");
    EXPECT_EQ(data->drafts[0].pendingId(), QString::fromLatin1(kRequestA));
    EXPECT_EQ(data->drafts[1].key(), "create:7");
    ASSERT_EQ(data->pending.size(), 2);
    EXPECT_EQ(data->pending[1].state(), "pending");
    EXPECT_EQ(data->pending[0].body(), replyBody());

    // A payload with two empty lists loads as data that holds nothing, which is distinct from the
    // missing result for an absent key.
    preferences->setString(kKey, payload(ForumJson::array(), ForumJson::array()));
    const auto empty = waitForTask(store.load());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->drafts.empty());
    EXPECT_TRUE(empty->pending.isEmpty());
}

TEST_F(ForumCustodyTest, UnreadablePayloadsAreRefusedWhole)
{
    const ForumJson d = draft(QStringLiteral("reply:11")).encode();
    const ForumJson p = pending(kRequestA, QStringLiteral("reply:11")).encode();
    // Takes the object by value, so the samples stay intact from case to case and calls can be
    // nested to change two members.
    const auto with = [](ForumJson object, const char *member, ForumJson value) {
        object[member] = std::move(value);
        return object;
    };
    const auto raw = [](ForumJson object) { return QString::fromStdString(compactJson(object)); };
    ForumJson base = forumJson(R"({"schema_version":1,"consented":true,"drafts":[],"pending":[]})");
    // One more than the twelve drafts that may be stored. The keys differ, so the count is at
    // fault and not a duplicate.
    ForumJson thirteen = ForumJson::array();
    for (int i = 0; i < 13; ++i)
        thirteen.push_back(draft(QStringLiteral("create:%1").arg(i)).encode());
    // One more than the sixteen requests allowed. Each id ends in a padded counter, 0000 to 0016,
    // which keeps its shape and makes it unique.
    ForumJson seventeen = ForumJson::array();
    for (int i = 0; i < 17; ++i) {
        ForumJson request = p;
        request["id"] = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f9%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        seventeen.push_back(request);
    }
    struct Case {
        const char *name;
        QString text;
        const char *refusal;
    };
    // Several cases mark the two sides of a rule. A draft key of 160 characters loads and one of
    // 161 does not; empty content is fine in a draft but not in a request. A request may name a
    // draft that is absent, but a draft that names a request needs it present, with the same draft
    // key and owner. Version 1.0 is refused although it equals 1, so the number must be an
    // integer.
    const QList<Case> cases{
        {"not JSON", QStringLiteral("{"), "Saved forum data is not JSON."},
        {"a list", QStringLiteral("[]"), "Invalid forum object."},
        {"a member too many", raw(with(base, "extra", 1)), "Unexpected forum fields."},
        {"version 2", raw(with(base, "schema_version", 2)), "Saved forum data could not be verified."},
        {"version 1.0", raw(with(base, "schema_version", 1.0)), "Saved forum data could not be verified."},
        {"not consented", raw(with(base, "consented", false)), "Saved forum data could not be verified."},
        {"13 drafts", raw(with(base, "drafts", thirteen)), "Saved forum data could not be verified."},
        {"17 requests", raw(with(base, "pending", seventeen)), "Saved forum data could not be verified."},
        {"a draft key of 161", payload(ForumJson::array({with(d, "key", std::string(161, 'k'))}), ForumJson::array()),
         "Invalid saved forum draft."},
        {"revision 0", payload(ForumJson::array({with(d, "revision", 0)}), ForumJson::array()), "Invalid saved forum draft."},
        {"a read operation", payload(ForumJson::array({with(d, "operation", "topic.read")}), ForumJson::array()),
         "Invalid saved forum draft."},
        {"a short owner", payload(ForumJson::array({with(d, "owner", "abc")}), ForumJson::array()), "Invalid saved forum draft."},
        {"a draft body of another operation", payload(ForumJson::array({with(d, "operation", "post.delete")}), ForumJson::array()),
         "Unexpected forum fields."},
        {"a duplicate draft", payload(ForumJson::array({d, d}), ForumJson::array()), "Duplicate saved draft."},
        {"a completed request", payload(ForumJson::array(), ForumJson::array({with(p, "state", "completed")})),
         "Invalid saved original request."},
        {"a request with an empty content", payload(ForumJson::array(), ForumJson::array({with(p, "body", replyBody(""))})),
         "Invalid forum text."},
        {"a duplicate request", payload(ForumJson::array(), ForumJson::array({p, p})), "Duplicate original request."},
        {"a draft whose request is missing",
         payload(ForumJson::array({with(d, "pending_id", kRequestB)}), ForumJson::array({p})), "Saved draft lost its original request."},
        {"a draft whose request names another draft",
         payload(ForumJson::array({with(d, "pending_id", kRequestA)}), ForumJson::array({with(p, "draft_key", "reply:12")})),
         "Saved draft lost its original request."},
        {"a draft whose request has another owner",
         payload(ForumJson::array({with(d, "pending_id", kRequestA)}), ForumJson::array({with(p, "owner", "another-owner")})),
         "Saved draft lost its original request."},
        {"a request naming no draft", payload(ForumJson::array(), ForumJson::array({p})), "ok"},
        {"a draft key of 160 and an empty draft",
         payload(ForumJson::array({with(with(d, "key", std::string(160, 'k')), "body", replyBody(""))}), ForumJson::array()),
         "ok"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the text behind the store's back; every case then starts with a load by the
        // same store, whatever the one before it gave.
        preferences->setString(kKey, c.text);
        EXPECT_EQ(loadOutcome(), QString::fromLatin1(c.refusal));
    }
}

TEST_F(ForumCustodyTest, APayloadOfExactlyTheLimitIsWrittenAndReadAndOneByteMoreIsNot)
{
    // Without this load, the save of the full payload would be refused for another reason than its
    // size.
    waitForTask(store.load());
    // Twelve drafts and sixteen requests whose contents fill the payload to
    // the byte; a quote takes two bytes of JSON text, so contents stay
    // within their own limit.
    const auto build = [](qsizetype quotes, bool oddByte, std::vector<ForumDraft> &drafts, QList<ForumPending> &requests) {
        // The caller passes the same lists to both builds, so the leftovers of the first must go.
        drafts.clear();
        requests.clear();
        for (int i = 0; i < 28; ++i) {
            // Requests start with a letter because their content may not be empty, while a draft's
            // may. With zero quotes each request is therefore still well formed.
            std::string content = i < 12 ? std::string() : std::string("x");
            content += std::string(size_t(quotes), '"');
            if (i == 0 && oddByte)
                content += 'a';
            if (i < 12) {
                drafts.push_back(ForumDraft(QStringLiteral("create:%1").arg(i, 2, 10, QLatin1Char('0')),
                                            QStringLiteral("topic.reply"), QString::fromLatin1(kOwner),
                                            replyBody(content.c_str()), 1));
            } else {
                const QString id = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f9%1").arg(i, 4, 10, QLatin1Char('0'));
                requests.append(ForumPending(replyBody(content.c_str()), std::nullopt, id, QStringLiteral("topic.reply"),
                                             QString::fromLatin1(kOwner)));
            }
        }
        ForumJson d = ForumJson::array();
        for (const ForumDraft &draft : drafts)
            d.push_back(draft.encode());
        ForumJson r = ForumJson::array();
        for (const ForumPending &request : requests)
            r.push_back(request.encode());
        // Measured in UTF-8 bytes, the unit of the limit, and not in QString's UTF-16 units.
        return payload(d, r).toUtf8().size();
    };
    std::vector<ForumDraft> drafts;
    QList<ForumPending> requests;
    // The size with no quotes at all gives the fixed cost; what remains up to the limit is spread
    // over the 28 contents at two bytes a quote. With 1001 bytes to spare, each content gets 1001
    // / 56 = 17 quotes and 49 bytes are left over.
    const qsizetype base = build(0, false, drafts, requests);
    const qsizetype spare = ForumCustodyStore::kMaxBytes - base;
    const qsizetype quotes = spare / (2 * 28);
    const qsizetype rest = spare - quotes * 2 * 28;
    // The rest goes into the first draft: quotes for its even part, a letter for an odd byte.
    build(quotes, false, drafts, requests);
    // The remainder is below 56 bytes, so it adds at most 27 quotes and a letter to one draft. For
    // a remainder of 49 that is 24 quotes, or 48 bytes, and one "a".
    drafts[0] = ForumDraft(drafts[0].key(), drafts[0].operation(), drafts[0].owner(),
                           replyBody((std::string(size_t(quotes + rest / 2), '"') + (rest % 2 ? "a" : "")).c_str()), 1);
    ForumJson d = ForumJson::array();
    for (const ForumDraft &draft : drafts)
        d.push_back(draft.encode());
    ForumJson r = ForumJson::array();
    for (const ForumPending &request : requests)
        r.push_back(request.encode());
    // Stops the test if the arithmetic is off, since the checks below mean nothing unless the
    // payload fills the limit exactly.
    ASSERT_EQ(payload(d, r).toUtf8().size(), ForumCustodyStore::kMaxBytes);

    EXPECT_EQ(saveOutcome(drafts, requests), QStringLiteral("ok"));
    EXPECT_EQ(loadOutcome(), QStringLiteral("ok"));

    // The key grows from "create:01" to "create:01x", which adds exactly one byte and leaves the
    // number of entries alone.
    drafts[1] = ForumDraft(QStringLiteral("create:01x"), drafts[1].operation(), drafts[1].owner(), drafts[1].body(), 1);
    EXPECT_EQ(saveOutcome(drafts, requests), QStringLiteral("Local forum capacity was reached."));
    // A trailing blank is harmless to a JSON parser, so this refusal shows that load measures the
    // stored text itself and not the data parsed from it.
    preferences->setString(kKey, *preferences->getString(kKey) + QLatin1Char(' '));
    EXPECT_EQ(loadOutcome(), QStringLiteral("Saved forum data is too large."));

    // The load just before this failed, and yet the answer is about capacity and not about
    // reloading: save checks the number of entries before it asks for a good load. The same holds
    // for the seventeenth request below.
    std::vector<ForumDraft> thirteen(13, draft(QStringLiteral("reply:1")));
    EXPECT_EQ(saveOutcome(thirteen), QStringLiteral("Local forum capacity was reached."));
    requests.append(requests.first());
    EXPECT_EQ(saveOutcome({}, requests), QStringLiteral("Local forum capacity was reached."));
}

TEST_F(ForumCustodyTest, NothingIsWrittenBeforeALoadAndOnlyRemovalAfterAnUnreadableOne)
{
    EXPECT_EQ(saveOutcome({}), QStringLiteral("Reload local forum data before changing it."));
    EXPECT_EQ(describe(failureOf(store.clear())), QStringLiteral("Reload local forum data before changing it."));
    EXPECT_FALSE(preferences->contains(kKey));

    // Unreadable text must not be lost by accident: after the failed load a save is still refused
    // and the text stays as it was.
    preferences->setString(kKey, QStringLiteral("{broken"));
    EXPECT_NE(loadOutcome(), QStringLiteral("ok"));
    EXPECT_EQ(saveOutcome({}), QStringLiteral("Reload local forum data before changing it."));
    EXPECT_EQ(*preferences->getString(kKey), QStringLiteral("{broken"));

    // Before any load clear was refused, but after a failed one it is the way out. Once it has
    // removed the text, a save works without another load.
    EXPECT_EQ(describe(failureOf(store.clear())), QStringLiteral("ok"));
    EXPECT_FALSE(preferences->contains(kKey));
    EXPECT_EQ(saveOutcome({draft(QStringLiteral("create:7"))}), QStringLiteral("ok"));
    EXPECT_TRUE(preferences->contains(kKey));
}

TEST_F(ForumCustodyTest, AnotherWindowsWriteIsNeverOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // Each PreferencesStore on this path has its own view of the file, so a write through one is
    // seen by the other only after a reload.
    auto mine = PreferencesStore::openFile(path);
    auto theirs = PreferencesStore::openFile(path);
    ForumCustodyStore myStore(mine, chain);
    // A queue of its own means that no ordering is shared with the first store; the conflict has
    // to be found from the stored data.
    ForumCustodyStore theirStore(theirs, std::make_shared<SerialQueue>()); // another process

    // Both stores load while the file holds nothing, so the other store's save makes what this one
    // knows out of date.
    waitForTask(myStore.load());
    waitForTask(theirStore.load());
    waitForTask(theirStore.save({draft(QStringLiteral("create:3"))}, {}));

    const auto conflict = failureOf(myStore.save({draft(QStringLiteral("create:7"))}, {}));
    EXPECT_EQ(describe(conflict),
              "Forum data changed in another app window. Reload local forum data before saving or clearing it.");
    EXPECT_EQ(describe(failureOf(myStore.clear())), describe(conflict));
    // Reads the file again, so that the check sees what is on disk and not the value that this
    // side wrote earlier.
    theirs->reload();
    EXPECT_TRUE(theirs->getString(kKey)->contains(QStringLiteral("create:3")));

    // A new load takes in the other window's draft, and only then is a save accepted again.
    const auto seen = waitForTask(myStore.load());
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->draft(QStringLiteral("create:3")));
    waitForTask(myStore.save({draft(QStringLiteral("create:7"))}, {}));
    mine->reload();
    EXPECT_TRUE(mine->getString(kKey)->contains(QStringLiteral("create:7")));
}

TEST_F(ForumCustodyTest, WritesRunInOrderAndAFailedOneDoesNotBlockTheNext)
{
    waitForTask(store.load());
    // Failure is switched on just for the first call. A QCoro task starts running when it is
    // called, so the first write has to meet the flag before save returns; put off until the task
    // is awaited, it would succeed and the test would fail.
    preferences->setFailWrites(true);
    QCoro::Task<> first = store.save({draft(QStringLiteral("create:1"))}, {});
    preferences->setFailWrites(false);
    QCoro::Task<> second = store.save({draft(QStringLiteral("create:2"))}, {});
    QCoro::Task<> third = store.save({draft(QStringLiteral("create:3"))}, {});

    // The failure reaches only the caller of the first save. The later two complete, the text ends
    // with the draft saved last, and the queue is left idle.
    EXPECT_EQ(describe(failureOf(std::move(first))), QStringLiteral("Local forum custody did not save."));
    waitForTask(std::move(second));
    waitForTask(std::move(third));
    EXPECT_TRUE(preferences->getString(kKey)->contains(QStringLiteral("create:3")));
    EXPECT_TRUE(chain->isIdle());
}

// The shortest accepted key here has eight characters; seven or 129 are refused, and so is a blank
// inside. The last case has eight digits but is a JSON number, which shows that the value must be
// a string.
TEST(ForumActorKeyTest, AcceptsOnlyAccountIdsOfTheAgreedShape)
{
    EXPECT_TRUE(forumActorKey(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    EXPECT_TRUE(forumActorKey(QStringLiteral("abc_DEF-")));
    EXPECT_FALSE(forumActorKey(QStringLiteral("abcdefg")));
    EXPECT_FALSE(forumActorKey(QString(129, QLatin1Char('a'))));
    EXPECT_FALSE(forumActorKey(QStringLiteral("abc def gh")));
    EXPECT_FALSE(forumActorKey(forumJson("12345678")));
}
