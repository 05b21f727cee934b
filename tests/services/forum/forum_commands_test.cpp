/*
 * Checks which receipts are accepted for a forum command, how a stored request is written out, and
 * what a request id looks like. The receipt tests build a receipt, hand it to the parser with the
 * request id, operation and body it should answer, and compare the refusal text, where an empty
 * text means accepted. Rows are parsed one by one and can be moved, except the first row of the
 * outcome table, which is used again after the loop. The request tests compare whole JSON strings
 * and draw ids from a seeded source.
 */
#include "services/forum/forum_commands.h"

#include "services/forum/forum_custody.h"
#include "support/forum_test_util.h"
#include "support/refusal.h"
#include "utils/compact_json.h"
#include "utils/random_source.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const char *const kRequest = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const char *const kProfile = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Without a result the member is left out altogether, which differs from an empty object: a
// rejected receipt with no result is expected to fail as an invalid object.
ForumJson receipt(const char *state, std::optional<ForumJson> result = std::nullopt)
{
    ForumJson object = ForumJson::object();
    object["request_id"] = kRequest;
    object["state"] = state;
    if (result)
        object["result"] = *result;
    return object;
}

std::string parseRefusal(const ForumJson &value, const char *operation, const ForumJson &body)
{
    return refusal([&] { ForumReceipt::parse(value, QString::fromLatin1(kRequest), QString::fromLatin1(operation), body); });
}

} // namespace

TEST(ForumReceiptTest, CompletedOutcomesMustMatchTheirCommand)
{
    // An outcome is compared with these bodies: an edit of post 5 has to come back with post_id 5,
    // and a block with the same profile_id. A new reply or topic has no id yet, so 42 is accepted.
    const ForumJson reply = forumJson(R"({"category_id":7,"topic_id":11,"content":"Hi"})");
    const ForumJson create = forumJson(R"({"category_id":7,"title":"T","content":"Hi"})");
    const ForumJson edit = forumJson(R"({"category_id":7,"post_id":5,"content":"Hi"})");
    ForumJson block = ForumJson::object();
    block["profile_id"] = kProfile;
    ForumJson blocked = forumJson(R"({"disposition":"blocked"})");
    blocked["profile_id"] = kProfile;
    struct Case {
        const char *name;
        const char *operation;
        ForumJson body;
        ForumJson result;
        const char *refusal;
    };
    // A wrong member and a wrong value fail differently. A topic answered with post_id is refused
    // for its fields, while post_id 6 for an edit of post 5 passes the field check and is refused
    // as an outcome. The queue id of 129 letters has no odd characters, so it fails on length.
    const QList<Case> cases{
        {"a published reply", "topic.reply", reply, forumJson(R"({"disposition":"published","post_id":42})"), ""},
        {"a published topic", "topic.create", create, forumJson(R"({"disposition":"published","topic_id":42})"), ""},
        {"a topic published under a post id", "topic.create", create,
         forumJson(R"({"disposition":"published","post_id":42})"), "Unexpected forum fields."},
        {"a queued topic", "topic.create", create, forumJson(R"({"disposition":"queued","queue_id":"q_1.a:b-c"})"), ""},
        {"a queue id with a space", "topic.create", create, forumJson(R"({"disposition":"queued","queue_id":"q 1"})"),
         "Invalid command outcome."},
        {"a queue id of 129", "topic.reply", reply,
         ForumJson{{"disposition", "queued"}, {"queue_id", std::string(129, 'q')}}, "Invalid command outcome."},
        {"an edit of the post", "post.edit", edit, forumJson(R"({"disposition":"edited","post_id":5})"), ""},
        {"an edit of another post", "post.edit", edit, forumJson(R"({"disposition":"edited","post_id":6})"),
         "Invalid command outcome."},
        {"a disposition of another command", "post.edit", edit, forumJson(R"({"disposition":"deleted","post_id":5})"),
         "Invalid command outcome."},
        {"a post id of 0", "topic.reply", reply, forumJson(R"({"disposition":"published","post_id":0})"),
         "Invalid command outcome."},
        {"a block", "user.block", block, blocked, ""},
        {"a block of another profile", "user.block", block,
         forumJson(R"({"disposition":"blocked","profile_id":"16fd2706-8baf-433b-82eb-8c7fada847da"})"),
         "Invalid command outcome."},
        {"a member too many", "topic.reply", reply, forumJson(R"({"disposition":"published","post_id":42,"x":1})"),
         "Unexpected forum fields."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseRefusal(receipt("completed", c.result), c.operation, c.body), c.refusal);
    }
    // Uses the first row again, so the published reply must stay at index 0.
    const ForumReceipt done = ForumReceipt::parse(receipt("completed", cases[0].result), QString::fromLatin1(kRequest),
                                                  QStringLiteral("topic.reply"), reply);
    EXPECT_TRUE(done.terminal());
    EXPECT_EQ(done.result(), cases[0].result);
    EXPECT_EQ(forumCompletedNotice(QStringLiteral("topic.reply"), *done.result()), "Published by the forum.");
}

TEST(ForumReceiptTest, UnresolvedAndRejectedReceipts)
{
    const ForumJson reply = forumJson(R"({"category_id":7,"topic_id":11,"content":"Hi"})");
    struct Case {
        const char *name;
        ForumJson value;
        const char *refusal;
    };
    ForumJson otherId = receipt("pending");
    otherId["request_id"] = "16fd2706-8baf-433b-82eb-8c7fada847da";
    // The row with an extra member also carries the id "x", yet it is refused for its fields, so
    // the member check comes before the id check. An unresolved receipt may not carry even an
    // empty result, while a rejected one needs an object with an error code and nothing else.
    const QList<Case> cases{
        {"pending", receipt("pending"), ""},
        {"unknown", receipt("unknown"), ""},
        {"pending with a result", receipt("pending", forumJson("{}")), "Unresolved receipt has no result."},
        {"another request", otherId, "Invalid original request receipt."},
        {"another state", receipt("done"), "Invalid original request receipt."},
        {"a member too many", forumJson(R"({"request_id":"x","state":"pending","extra":1})"), "Unexpected forum fields."},
        {"rejected", receipt("rejected", forumJson(R"({"error":"forum_rate_limited"})")), ""},
        {"rejected without a result", receipt("rejected"), "Invalid forum object."},
        {"rejected with a code in capitals", receipt("rejected", forumJson(R"({"error":"Rate"})")), "Invalid refusal."},
        {"rejected with more", receipt("rejected", forumJson(R"({"error":"x","detail":1})")), "Unexpected forum fields."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseRefusal(c.value, "topic.reply", reply), c.refusal);
    }
    // An unknown receipt parses, yet must not count as terminal, or an unresolved request would be
    // taken as settled.
    EXPECT_FALSE(ForumReceipt::parse(receipt("unknown"), QString::fromLatin1(kRequest), QStringLiteral("topic.reply"), reply)
                     .terminal());
}

TEST(ForumReceiptTest, ProfileOutcomesAreProfilesWithoutAssertions)
{
    ForumJson profile = forumJson(R"({"profile_id":"","revision":"16fd2706-8baf-433b-82eb-8c7fada847da",
        "availability":"withheld","visibility":"withheld","updated_at":"2024-05-01T10:00:00Z"})");
    profile["profile_id"] = kProfile;
    // The revision expected here is the same as the one in the returned profile, and this is
    // accepted: the parser does not ask for a new revision.
    const ForumJson body = forumJson(R"({"expected_revision":"16fd2706-8baf-433b-82eb-8c7fada847da","changes":{"visibility":"withheld"}})");
    EXPECT_EQ(parseRefusal(receipt("completed", profile), "profile.update", body), "");
    EXPECT_EQ(forumCompletedNotice(QStringLiteral("profile.update"), profile),
              "Forum profile saved. Your profile remains withheld.");
    ForumJson asserted = profile;
    // An empty array is enough, because the presence of the member is refused and not its content.
    asserted["assertions"] = ForumJson::array();
    EXPECT_EQ(parseRefusal(receipt("completed", asserted), "profile.update", body), "Unexpected forum fields.");
}

TEST(ForumCommandRequestTest, ARequestAndItsReceiptCheckCarryTheSameIdOperationAndBody)
{
    // The draft key reply:11 and the owner are kept with the stored request but appear in neither
    // string below, so they are not part of what is sent.
    const ForumPending stored(forumJson(R"({"category_id":7,"topic_id":11,"content":"Hi"})"), QStringLiteral("reply:11"),
                              QString::fromLatin1(kRequest), QStringLiteral("topic.reply"),
                              QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Compared as text, so the order of the members is checked as well as their values.
    EXPECT_EQ(compactJson(stored.request(QStringLiteral("command"))),
              R"({"mode":"command","operation":"topic.reply","request_id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","body":{"category_id":7,"topic_id":11,"content":"Hi"}})");
    EXPECT_EQ(compactJson(stored.request(QStringLiteral("receipt"))),
              R"({"mode":"receipt","operation":"topic.reply","request_id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","body":{"category_id":7,"topic_id":11,"content":"Hi"}})");
    EXPECT_EQ(stored.withState(QStringLiteral("pending")).state(), "pending");
}

TEST(ForumCommandRequestTest, RequestIdsAreLowerCaseVersion4Uuids)
{
    SeededRandom random(7);
    // Anchored, because a plain match would accept a valid id inside a longer string. The 4
    // opening the third group is the version, and 8, 9, a or b opening the fourth is the variant.
    const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = forumRequestId(random);
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        EXPECT_TRUE(forumUuid(id));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}
