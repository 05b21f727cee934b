/*
 * Drives a PublicForumReader against a fake forum service and checks what the reader shows, which
 * signals it emits and which requests reach the service. The fixture installs a handler that
 * builds a valid answer from the request itself; a test that needs something else pushes one
 * answer ahead of it, and the next request uses that up. So an answer has to be pushed before the
 * call that should meet it, and signal spies attached before the call they count. Most tests then
 * wait for the reader's task to finish; those about overlap, disposal and deadlines keep the task
 * pending and act while the service holds the request.
 */
#include "services/forum/public_forum_reader.h"

#include "services/platform/app_lifecycle.h"
#include "support/fake_forum_service.h"
#include "support/fixed_day_clock.h"
#include "support/forum_test_util.h"
#include "support/signal_tally.h"
#include "support/task_wait.h"
#include "utils/clock.h"
#include "utils/compact_json.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using Answer = FakeForumService::Answer;

namespace {

const QString kPublic = QString::fromLatin1(FakeForumService::kPublicPath);
const char *const kUuidA = "0f8fad5b-d9cb-469f-a165-70867728950e";
const char *const kUuidB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// The literal leaves both ids blank and the lines below fill them, so profile and revision carry
// two different well-formed UUIDs.
ForumJson publicAuthor()
{
    ForumJson author = forumJson(R"({"profile_id":"","revision":"","availability":"available","visibility":"public",
        "updated_at":"2024-05-01T10:00:00Z","fields":{"display_name":"Ada"}})");
    author["profile_id"] = kUuidA;
    author["revision"] = kUuidB;
    return author;
}

// The three ids come from the caller, so that a post can agree with the topic and category it is
// returned under.
ForumJson post(qint64 postId, qint64 topicId, qint64 categoryId)
{
    ForumJson p = ForumJson::object();
    p["post_id"] = postId;
    p["topic_id"] = topicId;
    p["category_id"] = categoryId;
    p["content_html"] = "<p>Try red lentils.</p>";
    p["created_at"] = "2024-05-01T12:30:00Z";
    p["author"] = publicAuthor();
    return p;
}

// The body of a recorded request, or an empty object.
ForumJson bodyOf(const RecordedRequest &request)
{
    const ForumJson sent = ForumJson::parse(request.body.toStdString());
    // A scope.read request has no "body" key, so the fallback lets callers treat each operation
    // alike.
    return sent.contains("body") ? sent.at("body") : ForumJson::object();
}

} // namespace

class PublicForumReaderTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The handler runs at request time and reads the members then, so a test may change
        // categories or operations and the next refresh sees the new values.
        forum.setHandler(kPublic, [this](const RecordedRequest &request) { return answer(request); });
        // Far beyond every wait here: a request that is not ended shows as one that never ends.
        reader = make(10min);
    }

    // Builds a reader on the fixture's service, lifecycle and clock. Without an endpoint the
    // option stays unset; without a deadline clock a null pointer is handed over. Tests assign the
    // result to the reader member to replace the one from SetUp.
    std::unique_ptr<PublicForumReader> make(std::chrono::milliseconds timeout, bool withEndpoint = true,
                                            std::shared_ptr<Clock> deadlines = {})
    {
        PublicForumReaderOptions options;
        if (withEndpoint)
            options.endpoint = forum.publicEndpoint();
        options.timeout = timeout;
        // Lifecycle and clock are shared with the fixture, so a test can change the app state
        // after the reader has been built.
        options.lifecycle = lifecycle;
        options.clock = clock;
        options.deadlineClock = std::move(deadlines);
        return std::make_unique<PublicForumReader>(options);
    }

    // A small public forum: its scope, one page per category and topic.
    Answer answer(const RecordedRequest &request)
    {
        const ForumJson sent = ForumJson::parse(request.body.toStdString());
        const QString operation = json_util::toQString(sent.at("operation").get<std::string>());
        const ForumJson body = bodyOf(request);
        ForumJson result = ForumJson::object();
        if (operation == QLatin1String("scope.read")) {
            result["category_ids"] = categories;
            result["operations"] = operations;
        } else if (operation == QLatin1String("category.read")) {
            const qint64 category = body.at("category_id").get<qint64>();
            result["category_id"] = category;
            result["name"] = "Category " + std::to_string(category);
            ForumJson topic = ForumJson::object();
            // The topic id is derived from its category: category 3 lists topic 301 and category 7
            // lists topic 701.
            topic["topic_id"] = category * 100 + 1;
            topic["category_id"] = category;
            topic["title"] = "Lentils";
            // An unavailable author carries no other field; the reader labels it "Author
            // unavailable".
            topic["author"] = forumJson(R"({"availability":"unavailable"})");
            result["topics"] = ForumJson::array({topic});
            result["next_offset"] = nullptr;
        } else if (operation == QLatin1String("topic.read")) {
            const qint64 category = body.at("category_id").get<qint64>();
            const qint64 topic = body.at("topic_id").get<qint64>();
            result["topic_id"] = topic;
            result["category_id"] = category;
            result["title"] = "Lentils";
            result["posts"] = ForumJson::array({post(1, topic, category), post(2, topic, category)});
            // Topic paging has no end here: offset 0 yields 20 and offset 20 yields 40, which lets
            // a test tell which page was fetched.
            result["next_offset"] = body.at("offset").get<qint64>() + 20;
        } else {
            // A post.read body names no topic, so the post gets the fixed topic id 11. Post id and
            // category are echoed from the request.
            result = post(body.at("post_id").get<qint64>(), 11, body.at("category_id").get<qint64>());
        }
        return Answer::envelope(operation, result);
    }

    // Runs one read to its end and reduces the outcome to a string: "ok" on success, otherwise the
    // failure code. A missing body and an empty object are different inputs; scope.read accepts
    // the first and refuses the second.
    QString read(const QString &operation, std::optional<ForumJson> body = std::nullopt)
    {
        return forumCodeOf(failureOf(reader->read(operation, std::move(body))));
    }

    FakeForumService forum;
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // The order matters: with no category on show, a refresh opens the first one, 3.
    ForumJson categories = ForumJson::array({3, 7});
    ForumJson operations = ForumJson::array({"scope.read", "category.read", "topic.read", "post.read"});
    // Declared last and therefore destroyed first, while the service it talks to still exists.
    std::unique_ptr<PublicForumReader> reader;
};

// The second initialize must add nothing: the signal and request counts below cover both calls
// together.
TEST_F(PublicForumReaderTest, InitializeReadsTheScopeAndTheFirstCategoryOnce)
{
    QSignalSpy notified(reader.get(), &PublicForumReader::busyChanged);
    QSignalSpy paged(reader.get(), &PublicForumReader::pagesChanged);
    QSignalSpy failed(reader.get(), &PublicForumReader::errorChanged);
    waitForTask(reader->initialize());
    waitForTask(reader->initialize());

    ASSERT_TRUE(reader->scope());
    EXPECT_EQ(reader->scope()->categoryIds(), QList<qint64>({3, 7}));
    ASSERT_TRUE(reader->categoryPage());
    EXPECT_EQ(reader->categoryPage()->categoryId(), 3);
    EXPECT_EQ(reader->categoryPage()->topics().first().author().authorLabel(), "Author unavailable");
    EXPECT_FALSE(reader->topicPage());
    EXPECT_FALSE(reader->busy());
    EXPECT_FALSE(reader->error());
    EXPECT_EQ(notified.count(), 2); // busy, then done
    // Scope and category page arrive in two answers but are announced with a single signal.
    EXPECT_EQ(paged.count(), 1);
    EXPECT_EQ(failed.count(), 0);

    ASSERT_EQ(forum.requests().size(), 2);
    // Bodies are compared byte for byte, which fixes the key order and shows that scope.read
    // leaves out "body" instead of sending an empty one.
    EXPECT_EQ(forum.requests()[0].body, R"({"mode":"read","operation":"scope.read"})");
    EXPECT_EQ(forum.requests()[1].body,
              R"({"mode":"read","operation":"category.read","body":{"category_id":3,"offset":0}})");
}

TEST_F(PublicForumReaderTest, AfterAFailedFirstRefreshOnlyRefreshTriesAgain)
{
    forum.pushPublic(Answer::error(503, QStringLiteral("public_reader_unavailable")));
    waitForTask(reader->initialize());
    EXPECT_EQ(reader->errorCode(), QStringLiteral("public_reader_unavailable"));
    EXPECT_EQ(reader->error(), QStringLiteral("Public discussions could not be reached or verified. Try again."));
    EXPECT_FALSE(reader->scope());

    // A failed first attempt still counts as the initialisation, so this call sends nothing and
    // the request count stays at 1.
    waitForTask(reader->initialize());
    EXPECT_EQ(forum.requests().size(), 1);

    // The pushed error is used up, so this refresh is answered by the fixture's handler and clears
    // the error.
    waitForTask(reader->refresh());
    EXPECT_FALSE(reader->error());
    EXPECT_TRUE(reader->scope());
    EXPECT_TRUE(reader->categoryPage());
}

TEST_F(PublicForumReaderTest, ARefreshKeepsTheCategoryOnShowWhileTheScopeAdmitsIt)
{
    waitForTask(reader->refresh());
    waitForTask(reader->openCategory(7, 20));
    EXPECT_EQ(reader->categoryOffset(), 20);

    // The category survives the refresh but its offset does not: the page goes from offset 20 back
    // to 0.
    waitForTask(reader->refresh());
    EXPECT_EQ(reader->categoryPage()->categoryId(), 7);
    EXPECT_EQ(reader->categoryOffset(), 0);

    // With 7 gone from the scope, the reader falls back to the first category still admitted.
    categories = ForumJson::array({3});
    waitForTask(reader->refresh());
    EXPECT_EQ(reader->categoryPage()->categoryId(), 3);

    // Losing category.read is not a failure. The scope is accepted, the page on show is dropped
    // and no error is set.
    operations = ForumJson::array({"scope.read", "topic.read"});
    waitForTask(reader->refresh());
    EXPECT_TRUE(reader->scope());
    EXPECT_FALSE(reader->categoryPage());
    EXPECT_FALSE(reader->error());
    EXPECT_FALSE(reader->allows(QStringLiteral("category.read")));
    EXPECT_TRUE(reader->allows(QStringLiteral("topic.read")));
}

TEST_F(PublicForumReaderTest, OpensATopicBesideItsCategoryPage)
{
    waitForTask(reader->refresh());
    waitForTask(reader->openTopic(3, 301, 0));
    ASSERT_TRUE(reader->topicPage());
    EXPECT_EQ(reader->topicPage()->topicId(), 301);
    EXPECT_EQ(reader->topicPage()->posts().size(), 2);
    EXPECT_EQ(reader->topicPage()->nextOffset(), 20);
    EXPECT_EQ(reader->categoryPage()->categoryId(), 3);

    waitForTask(reader->openTopic(3, 301, 20));
    EXPECT_EQ(reader->topicOffset(), 20);
    EXPECT_EQ(reader->topicPage()->nextOffset(), 40);

    // A direct read returns its result to the caller as a variant; std::get throws if it holds
    // anything but a post, which would fail the test.
    const PublicForumResult single = waitForTask(reader->read(QStringLiteral("post.read"), forumJson(R"({"category_id":7,"post_id":5})")));
    EXPECT_EQ(std::get<ForumPost>(single).postId(), 5);
}

TEST_F(PublicForumReaderTest, ASecondOperationWhileOneRunsHasNoEffect)
{
    waitForTask(reader->refresh());
    // The fixture's own builder is called with a handwritten request, so the held answer is valid
    // and matches the openTopic call below.
    Answer held = answer(RecordedRequest{"POST", kPublic.toUtf8(), {}, R"({"mode":"read","operation":"topic.read","body":{"category_id":3,"topic_id":301,"offset":0}})"});
    held.holdHead = true;
    forum.pushPublic(held);
    QSignalSpy notified(reader.get(), &PublicForumReader::busyChanged);
    QSignalSpy paged(reader.get(), &PublicForumReader::pagesChanged);

    // The task is kept without being waited for. QCoro tasks start running at once, so the request
    // goes out while the test carries on.
    QCoro::Task<> first = reader->openTopic(3, 301);
    // The later calls only count as overlapping once the service really holds the first request.
    ASSERT_TRUE(spinUntil([this] { return forum.holding() == 1; }));
    EXPECT_TRUE(reader->busy());
    waitForTask(reader->openCategory(7));
    waitForTask(reader->refresh());
    waitForTask(reader->openTopic(3, 302));
    // Two requests from the refresh plus the held topic read make three; the calls made in between
    // finish without sending.
    EXPECT_EQ(forum.requests().size(), 3);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(paged.count(), 0);

    // Only now can the first operation end. Topic 301 and category 3 then show that neither topic
    // 302 nor category 7 was queued for later.
    forum.release();
    waitForTask(std::move(first));
    EXPECT_EQ(reader->topicPage()->topicId(), 301);
    EXPECT_EQ(reader->categoryPage()->categoryId(), 3);
    EXPECT_EQ(notified.count(), 2);
    EXPECT_EQ(paged.count(), 1);
}

TEST_F(PublicForumReaderTest, AnswersAreRefusedWholeWhenAnythingIsOutOfPlace)
{
    // Each call builds a new answer, so what one case changes does not carry over into the next.
    const auto scope = [this]() { return answer(RecordedRequest{"POST", {}, {}, R"({"mode":"read","operation":"scope.read"})"}); };
    // The header is removed before it is added again, so the answer holds the new value alone and
    // not two headers of the same name.
    const auto replaced = [scope](const QByteArray &name, const QByteArray &value) {
        return scope().withoutHeader(name).header(name, value);
    };
    const auto envelope = [](const char *text) { return Answer::json(200, text); };
    // The answer is a function, called only when its case runs; code is "ok" or the failure code
    // expected from the refresh.
    struct Case {
        const char *name;
        std::function<Answer()> answer;
        const char *code;
    };
    // The cases go from headers through declared lengths and error bodies to the envelope. The
    // eleven-digit length is the true one padded with zeros, so its form is refused and not its
    // value; 2097153 is one byte over the cap. An error code counts only with its own status and
    // as the sole key: public_read_disabled passes with 403, but with 404 or a second key it
    // becomes public_reader_unavailable. Version 1.0 is refused although it equals 1, because the
    // number is not written as an integer.
    const QList<Case> cases{
        {"valid", scope, "ok"},
        {"content type in capitals with a utf-8 charset", [&] { return replaced("Content-Type", "APPLICATION/JSON; charset=utf-8"); }, "ok"},
        {"another charset", [&] { return replaced("Content-Type", "application/json; charset=iso-8859-1"); }, "public_reader_unavailable"},
        {"only the private directive", [&] { return replaced("Cache-Control", "private"); }, "public_reader_unavailable"},
        {"no cache control", [&] { return scope().withoutHeader("Cache-Control"); }, "public_reader_unavailable"},
        {"a cookie", [&] { return scope().header("Set-Cookie", "session=abc"); }, "public_reader_unavailable"},
        {"an authorisation", [&] { return scope().header("Authorization", "Bearer x"); }, "public_reader_unavailable"},
        {"an account id", [&] { return scope().header("X-Tovel-Account-Id", "user-a"); }, "public_reader_unavailable"},
        {"a session revision", [&] { return scope().header("X-Tovel-Session-Revision", "3"); }, "public_reader_unavailable"},
        {"a length with a plus sign", [&] { Answer a = scope(); a.contentLength = "+" + *a.contentLength; return a; }, "public_reader_unavailable"},
        {"a length of eleven digits", [&] { Answer a = scope(); a.contentLength = a.contentLength->rightJustified(11, '0'); return a; }, "public_reader_unavailable"},
        {"a length over the cap", [&] { Answer a = scope(); a.contentLength = "2097153"; return a; }, "public_reader_unavailable"},
        {"no length", [&] { Answer a = scope(); a.contentLength.reset(); return a; }, "ok"},
        {"disabled", [] { return Answer::error(403, QStringLiteral("public_read_disabled")); }, "public_read_disabled"},
        {"disabled with the wrong status", [] { return Answer::error(404, QStringLiteral("public_read_disabled")); }, "public_reader_unavailable"},
        {"disabled with a second key", [] { return Answer::json(403, R"({"error":"public_read_disabled","hint":"x"})"); }, "public_reader_unavailable"},
        {"rate limited", [] { return Answer::error(429, QStringLiteral("public_rate_limited")); }, "public_rate_limited"},
        {"a signed-in code", [] { return Answer::error(429, QStringLiteral("forum_rate_limited")); }, "public_reader_unavailable"},
        {"a redirect", [] { return Answer::json(302, "{}").header("Location", "https://elsewhere.invalid/"); }, "public_reader_unavailable"},
        {"version 1.0", [&] { return envelope(R"({"contract_version":1.0,"app_id":"tamsel","operation":"scope.read","result":{"category_ids":[3],"operations":["scope.read"]}})"); }, "public_reader_unavailable"},
        {"an extra key", [&] { return envelope(R"({"contract_version":1,"app_id":"tamsel","operation":"scope.read","result":{"category_ids":[3],"operations":["scope.read"]},"x":1})"); }, "public_reader_unavailable"},
        {"another operation", [&] { return envelope(R"({"contract_version":1,"app_id":"tamsel","operation":"topic.read","result":{"category_ids":[3],"operations":["scope.read"]}})"); }, "public_reader_unavailable"},
        {"an empty operation list", [&] { return envelope(R"({"contract_version":1,"app_id":"tamsel","operation":"scope.read","result":{"category_ids":[3],"operations":[]}})"); }, "public_reader_unavailable"},
        {"no JSON", [&] { return envelope("{"); }, "public_reader_unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pushed answer meets the scope.read that opens the refresh. When it is accepted, the
        // category read that follows is served by the handler.
        forum.pushPublic(c.answer());
        waitForTask(reader->refresh());
        const QString code = QString::fromLatin1(c.code);
        if (code == QLatin1String("ok")) {
            EXPECT_FALSE(reader->errorCode());
            EXPECT_TRUE(reader->scope());
        } else {
            EXPECT_EQ(reader->errorCode(), code);
            EXPECT_EQ(reader->error(), forumFailureMessage(code));
            // A refused scope also clears what an earlier refresh had loaded. The list starts with
            // an accepted case, so there is something to clear.
            EXPECT_FALSE(reader->scope());
            EXPECT_FALSE(reader->categoryPage());
        }
        EXPECT_FALSE(reader->busy());
        EXPECT_EQ(reader->inFlightCount(), 0u);
    }
}

// The first topic has a proper author and only the second breaks the rules: once an unavailable
// author that still has a name, once a suspended author whose visibility is withheld.
TEST_F(PublicForumReaderTest, APageWithOneLeakingAuthorIsRefusedWhole)
{
    waitForTask(reader->refresh());
    for (const char *author : {R"({"availability":"unavailable","display_name":"Ada"})",
                               R"({"availability":"suspended","visibility":"withheld"})"}) {
        SCOPED_TRACE(author);
        ForumJson page = forumJson(R"({"category_id":7,"name":"Recipes","topics":[],"next_offset":null})");
        page["topics"] = ForumJson::array({forumJson(R"({"topic_id":1,"category_id":7,"title":"A"})"),
                                           forumJson(R"({"topic_id":2,"category_id":7,"title":"B"})")});
        page["topics"][0]["author"] = forumJson(R"({"availability":"unavailable"})");
        page["topics"][1]["author"] = forumJson(author);
        forum.pushPublic(Answer::envelope(QStringLiteral("category.read"), page));
        waitForTask(reader->openCategory(7));
        EXPECT_EQ(reader->errorCode(), QStringLiteral("public_reader_unavailable"));
        // The good topic is not salvaged, and the page of category 3 opened by the refresh is gone
        // as well.
        EXPECT_FALSE(reader->categoryPage());
    }
}

// The cap is 2097152 bytes, which is 2 MiB, and is itself allowed.
TEST_F(PublicForumReaderTest, AnAnswerOfExactlyTheCapIsReadAndOneByteMoreIsNot)
{
    const Answer scope = answer(RecordedRequest{"POST", {}, {}, R"({"mode":"read","operation":"scope.read"})"});
    const QByteArray envelope = scope.chunks.first().bytes;
    // With a declared length the header can already give the size away. Without one, only the
    // bytes that arrive can show that the cap is passed, so both ways are tried.
    for (const bool declared : {true, false}) {
        for (const qsizetype size : {qsizetype(2097152), qsizetype(2097153)}) {
            SCOPED_TRACE(testing::Message() << size << (declared ? " declared" : " undeclared"));
            Answer big = scope;
            // Spaces after the closing brace are legal JSON whitespace, so the answer changes in
            // size but not in meaning.
            big.body(envelope + QByteArray(size - envelope.size(), ' '));
            if (!declared)
                big.contentLength.reset();
            forum.pushPublic(big);
            const QString code = read(QStringLiteral("scope.read"));
            EXPECT_EQ(code, size == 2097152 ? QStringLiteral("ok") : QStringLiteral("public_reader_unavailable"));
        }
    }
}

TEST_F(PublicForumReaderTest, RequestsOverTheLimitAreRefusedBeforeAnythingIsSent)
{
    // Builds a request of exactly the given size. The request with an empty pad is measured first
    // and the rest filled with "a", which needs no escaping and adds one byte each: 49 bytes of
    // frame leave 4047 letters for 4096. The size asked for must not be below the frame, or the
    // subtraction goes negative before the cast to size_t.
    const auto requestOf = [](qsizetype bytes) {
        ForumJson request = forumJson(R"({"mode":"read","operation":"scope.read","pad":""})");
        request["pad"] = std::string(size_t(bytes - qsizetype(compactJson(request).size())), 'a');
        return request;
    };
    // Calls the exchange directly, because the reader's read takes an operation and a body and
    // offers no way to add a pad key.
    const auto exchange = [this](ForumJson request) {
        PublicForumExchange e;
        e.inFlight = std::make_shared<ForumCancelSet>();
        e.client = std::make_shared<HttpClient>();
        e.endpoint = forum.publicEndpoint();
        e.request = std::move(request);
        // Says that nothing has ended the request, so the size is the only reason left for a
        // refusal.
        e.ended = [] { return false; };
        return forumCodeOf(failureOf(exchangePublicForum(std::move(e))));
    };
    // An empty result is enough: the exchange reports "ok" without requiring the fields of a
    // scope.
    forum.pushPublic(Answer::envelope(QStringLiteral("scope.read"), forumJson("{}")));
    EXPECT_EQ(exchange(requestOf(4096)), QStringLiteral("ok"));
    ASSERT_EQ(forum.requests().size(), 1);
    EXPECT_EQ(forum.requests().first().body.size(), 4096);

    // One byte more is refused, and the request count stays at 1 because nothing was sent.
    EXPECT_EQ(exchange(requestOf(4097)), QStringLiteral("invalid_public_request"));
    EXPECT_EQ(forum.requests().size(), 1);
}

// Two codes are told apart. A known operation that the scope does not grant gives
// public_scope_refused; an unknown operation or a malformed body gives invalid_public_request.
TEST_F(PublicForumReaderTest, ReadsOutsideTheScopeAreRefusedWithoutSending)
{
    // No scope has been loaded yet, so even a well-formed category read is refused.
    EXPECT_EQ(read(QStringLiteral("category.read"), forumJson(R"({"category_id":3,"offset":0})")),
              QStringLiteral("public_scope_refused"));
    EXPECT_EQ(read(QStringLiteral("profile.read")), QStringLiteral("invalid_public_request"));
    EXPECT_EQ(read(QStringLiteral("topic.create"), forumJson(R"({"category_id":3,"title":"a","content":"b"})")),
              QStringLiteral("invalid_public_request"));
    // scope.read takes no body at all, and an empty object already counts as one.
    EXPECT_EQ(read(QStringLiteral("scope.read"), ForumJson::object()), QStringLiteral("invalid_public_request"));
    EXPECT_TRUE(forum.requests().isEmpty());

    // The new scope leaves out topic.read, which the first case below relies on.
    operations = ForumJson::array({"scope.read", "category.read"});
    waitForTask(reader->refresh());
    // Counted after the refresh, so that its own requests are not mistaken for ones sent by the
    // refused reads.
    const qsizetype sent = forum.requests().size();
    struct Case {
        const char *operation;
        const char *body;
        const char *code;
    };
    // Only the first case fails for want of a granted operation. Category 99 is outside the
    // scope's list, yet it is reported as an invalid request. The others have an offset of 10001,
    // no offset, and a category id written as 3.0, which is not an integer.
    const QList<Case> cases{
        {"topic.read", R"({"category_id":3,"topic_id":1,"offset":0})", "public_scope_refused"},
        {"category.read", R"({"category_id":99,"offset":0})", "invalid_public_request"},
        {"category.read", R"({"category_id":3,"offset":10001})", "invalid_public_request"},
        {"category.read", R"({"category_id":3})", "invalid_public_request"},
        {"category.read", R"({"category_id":3.0,"offset":0})", "invalid_public_request"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(read(QString::fromLatin1(c.operation), forumJson(c.body)), QString::fromLatin1(c.code));
    }
    EXPECT_EQ(forum.requests().size(), sent);
}

TEST_F(PublicForumReaderTest, NoCredentialOrCookieIsEverSent)
{
    waitForTask(reader->initialize());
    waitForTask(reader->openTopic(3, 301));
    waitForTask(reader->read(QStringLiteral("post.read"), forumJson(R"({"category_id":3,"post_id":1})")));
    // This answer tries to set a cookie. The refresh after the failed one would show in its
    // headers if the cookie had been kept.
    forum.pushPublic(Answer::json(200, "{}").header("Set-Cookie", "session=abc"));
    waitForTask(reader->refresh());
    waitForTask(reader->refresh());

    // The names are in lower case because each received name is lowered before the lookup. A
    // header outside this set fails the test, whatever its value.
    const QSet<QByteArray> allowed{"host",          "content-type", "content-length", "accept", "accept-encoding",
                                   "accept-language", "connection", "user-agent",     "x-tovel-app-request"};
    // Two requests from initialize, one topic, one post, one from the refresh that stops at its
    // refused scope and two from the last refresh make seven.
    ASSERT_EQ(forum.requests().size(), 7);
    for (const RecordedRequest &request : forum.requests()) {
        EXPECT_EQ(request.path(), kPublic);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("X-Tovel-App-Request"), "tamsel-native-v1");
        for (const auto &[name, value] : request.headers)
            EXPECT_TRUE(allowed.contains(name.toLower())) << name.constData() << ": " << value.constData();
    }
}

TEST_F(PublicForumReaderTest, DisposingDuringAReadAbortsItAndKeepsTheState)
{
    waitForTask(reader->refresh());
    Answer held = answer(RecordedRequest{"POST", {}, {}, R"({"mode":"read","operation":"topic.read","body":{"category_id":3,"topic_id":301,"offset":0}})"});
    held.holdHead = true;
    forum.pushPublic(held);
    // Tallies four signals in one count, so a notification of whichever kind after the disposal
    // would show up.
    SignalTally notified(reader.get(), &PublicForumReader::busyChanged, &PublicForumReader::errorChanged,
                         &PublicForumReader::pagesChanged, &PublicForumReader::leasesChanged);
    QCoro::Task<> opening = reader->openTopic(3, 301);
    // Waits until the request has reached the service; otherwise dispose might come before there
    // is a connection to close.
    ASSERT_TRUE(spinUntil([this] { return forum.holding() == 1; }));

    reader->dispose();
    waitForTask(std::move(opening), 10000);

    // The service sees the connection closed from the other side, so the read was really aborted
    // and not just ignored.
    EXPECT_TRUE(spinUntil([this] { return forum.closedByClient() == 1; }));
    EXPECT_EQ(notified.count(), 1); // only the start
    // A disposed reader stops updating its state: busy stays as it was when the read began, and
    // the category page remains.
    EXPECT_TRUE(reader->busy());
    EXPECT_EQ(reader->categoryPage()->categoryId(), 3);
    EXPECT_EQ(reader->inFlightCount(), 0u);
    // After disposal a read fails at once and a refresh does nothing; the count of three covers
    // the first refresh and the held topic read.
    EXPECT_EQ(read(QStringLiteral("scope.read")), QStringLiteral("public_reader_unavailable"));
    waitForTask(reader->refresh());
    EXPECT_EQ(forum.requests().size(), 3);
    // A lifecycle change can make a live reader notify about its leases; a disposed one stays
    // silent.
    lifecycle->setState(AppLifecycleState::paused);
    EXPECT_EQ(notified.count(), 1);
}

TEST_F(PublicForumReaderTest, NoAnswerWithinTheDeadlineIsUnavailableAndEndsTheRequest)
{
    // A deadline shorter than any trip to the server, on a clock that stands
    // still until the server holds the request: only then may it pass.
    auto deadlines = std::make_shared<FixedDayClock>();
    // The clock is held before the reader is built, so not even the 1 ms deadline can run out
    // early.
    deadlines->hold();
    reader = make(1ms, true, deadlines);
    Answer stalled;
    stalled.stallHead = true;
    forum.pushPublic(stalled);

    // The outcome is collected in a completion that can be polled, because the test has to look at
    // the unfinished refresh and then release the clock.
    Completion<void> refreshed;
    completeFrom<void>(reader->refresh(), refreshed);
    ASSERT_TRUE(spinUntil([this] { return forum.requestsTo(kPublic).size() == 1; }));
    EXPECT_FALSE(refreshed.isDone()) << "the deadline runs on the reader's clock";
    deadlines->release();

    ASSERT_TRUE(spinUntil([&refreshed] { return refreshed.isDone(); }));
    EXPECT_EQ(reader->errorCode(), QStringLiteral("public_reader_unavailable"));
    // Reporting the failure is not enough: the stalled request must also be closed.
    EXPECT_TRUE(spinUntil([this] { return forum.closedByClient() == 1; }));
}

TEST_F(PublicForumReaderTest, AFailedReadMakesTheLeasesNotifyAndTheReaderWithThem)
{
    // Spies on the leases and on the reader separately, to show that one change in the leases is
    // passed on as exactly one leasesChanged.
    QSignalSpy leases(reader->leases(), &ForumReferralLeases::changed);
    QSignalSpy notified(reader.get(), &PublicForumReader::leasesChanged);
    QSignalSpy busy(reader.get(), &PublicForumReader::busyChanged);
    QSignalSpy failed(reader.get(), &PublicForumReader::errorChanged);
    forum.pushPublic(Answer::error(429, QStringLiteral("public_rate_limited")));
    waitForTask(reader->refresh());
    EXPECT_EQ(leases.count(), 1);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(busy.count(), 2); // busy, then done
    EXPECT_EQ(failed.count(), 1);

    // Hiding the app makes the leases notify again, this time with no read involved.
    lifecycle->setState(AppLifecycleState::hidden);
    EXPECT_EQ(notified.count(), 2);
}

TEST_F(PublicForumReaderTest, WithoutAPlatformServicePublicReadsAreUnavailable)
{
    // The endpoint is left unset here. The task still finishes, with an error code in place of a
    // scope and without a request.
    reader = make(10min, false);
    waitForTask(reader->initialize());
    EXPECT_EQ(reader->errorCode(), QStringLiteral("public_reader_unavailable"));
    EXPECT_TRUE(forum.requests().isEmpty());
}
