// The forum controller over its real channels: the public reader and the
// signed-in transport against the loopback forum service, a session from the
// loopback game server and a serial-numbered account.
#include "services/forum/forum_controller.h"

#include "services/platform/app_lifecycle.h"
#include "services/storage/preferences_store.h"
#include "support/fake_account.h"
#include "support/fake_forum_service.h"
#include "support/forum_test_util.h"
#include "support/nakama_service_fixture.h"
#include "utils/compact_json.h"
#include "utils/random_source.h"

using Answer = FakeForumService::Answer;

namespace {

// The signed-in scope opens category 7 and names the operations the journey uses there:
// topic.create, topic.reply and post.edit. It is wider than the public scope set up in SetUp(),
// which allows reads only.
ForumJson scopeResult()
{
    return forumJson(R"({"category_ids":[7],"avatar_refs":[],"operations":["profile.read","category.read",
        "topic.read","topic.create","topic.reply","post.edit","post.delete"]})");
}

// signedInAnswer() returns this for every read other than scope.read. An unexpected extra read
// would therefore succeed, and show only in the list that modes() builds.
ForumJson profileResult()
{
    return forumJson(R"({"profile_id":"0f8fad5b-d9cb-469f-a165-70867728950e","revision":"9b2f4c1e-3a5d-4e6f-8a7b-1c2d3e4f5a6b",
        "availability":"available","visibility":"public","updated_at":"2024-05-01T10:00:00Z","fields":{"display_name":"Ada"}})");
}

} // namespace

class ForumJourneyTest : public NakamaServiceFixture {
public:
    void SetUp() override
    {
        NakamaServiceFixture::SetUp();
        start();
        // The deleter does nothing because the fixture's own pointer keeps ownership of the
        // service; a normal deleter would destroy it twice. Members of this class go before those
        // of the base fixture, so this alias does not outlast the service.
        nakama = std::shared_ptr<NakamaService>(service.get(), [](NakamaService *) {});
        account = std::make_shared<FakeAccount>(service.get());

        // Whatever is not a scope read is answered as category.read, so the public side needs no
        // other case. The handler uses nothing from the test object.
        forum.setHandler(QString::fromLatin1(FakeForumService::kPublicPath), [](const RecordedRequest &request) {
            const ForumJson sent = ForumJson::parse(request.body.toStdString());
            if (sent.at("operation") == "scope.read")
                return Answer::envelope(QStringLiteral("scope.read"),
                                        forumJson(R"({"category_ids":[7],"operations":["scope.read","category.read"]})"));
            return Answer::envelope(QStringLiteral("category.read"),
                                    forumJson(R"({"category_id":7,"name":"Recipes","topics":[],"next_offset":null})"));
        });
        // This handler needs the test object, since each answer depends on the current session and
        // on holdNextCommand at the moment the request arrives.
        forum.setHandler(QString::fromLatin1(FakeForumService::kNativePath), [this](const RecordedRequest &request) {
            return signedInAnswer(request);
        });

        ForumChannelOptions channel;
        channel.endpoint = forum.nativeEndpoint();
        PublicForumReaderOptions reader;
        reader.endpoint = forum.publicEndpoint();
        reader.lifecycle = lifecycle;
        reader.clock = clock;
        // The controller and the public reader share one lifecycle and one clock, so both see the
        // same app state and time. The preferences are the fixture's, which lets the test read
        // back what was stored.
        ForumController::Options options{
            .preferences = preferences,
            .custodyChain = std::make_shared<SerialQueue>(),
            .lifecycle = lifecycle,
            .clock = clock,
            .random = RandomSource::secure(),
        };
        controller = std::make_unique<ForumController>(
            true, std::make_shared<PublicForumReader>(reader),
            std::make_shared<NativeForumTransport>(account, std::make_shared<NakamaSessionPort>(nakama), channel), options);
    }

    // The forum's side: reads, and commands completed at once (a receipt
    // check of a known request answers with the same outcome).
    Answer signedInAnswer(const RecordedRequest &request)
    {
        const ForumJson sent = ForumJson::parse(request.body.toStdString());
        const QString operation = QString::fromStdString(sent.at("operation").get<std::string>());
        // Read for each request rather than once, because the user must be the one signed in when
        // the answer is made: the transport drops an answer that names another account.
        const QString user = service->currentSession()->userId;
        if (sent.at("mode") == "read")
            return Answer::nativeEnvelope(operation, operation == QLatin1String("scope.read") ? scopeResult() : profileResult(), user);
        ForumJson receipt = ForumJson::object();
        receipt["request_id"] = sent.at("request_id");
        // Only mode "command" uses up the flag, and it clears itself. After a held topic.reply,
        // the later request with mode "receipt" falls through to the completed answer below, so
        // one flag gives first "pending" and then the outcome.
        if (holdNextCommand && sent.at("mode") == "command") {
            holdNextCommand = false;
            receipt["state"] = "pending";
            return Answer::nativeEnvelope(operation, receipt, user);
        }
        receipt["state"] = "completed";
        // Both outcomes count as completed, but a new topic is published as topic 31 while any
        // other operation lands in the moderation queue. The controller has to tell the two apart
        // in its notice.
        receipt["result"] = operation == QLatin1String("topic.create")
                                ? forumJson(R"({"disposition":"published","topic_id":31})")
                                : forumJson(R"({"disposition":"queued","queue_id":"mod:31.2"})");
        return Answer::nativeEnvelope(operation, receipt, user);
    }

    // Gives one "mode operation" entry for each signed-in request, in the order the service lists
    // them, for example "command topic.create". Public reads go to another path and do not appear.
    QStringList modes() const
    {
        QStringList list;
        for (const RecordedRequest &request : forum.requestsTo(QString::fromLatin1(FakeForumService::kNativePath))) {
            const ForumJson sent = ForumJson::parse(request.body.toStdString());
            list.append(QString::fromStdString(sent.at("mode").get<std::string>() + " " + sent.at("operation").get<std::string>()));
        }
        return list;
    }

    FakeForumService forum;
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    std::shared_ptr<NakamaService> nakama;
    std::shared_ptr<FakeAccount> account;
    // Declared after the service, the session alias and the account, so it is destroyed before
    // them.
    std::unique_ptr<ForumController> controller;
    bool holdNextCommand = false;
};

TEST_F(ForumJourneyTest, BrowseSignInPostReplyAndSettleReceipts)
{
    // Without a sign-in, the scope and the category page can only come from the public channel.
    waitForTask(controller->initialize());
    EXPECT_TRUE(controller->canBrowse(QStringLiteral("category.read")));
    ASSERT_TRUE(controller->reader()->categoryPage());
    EXPECT_EQ(controller->reader()->categoryPage()->name(), "Recipes");
    EXPECT_FALSE(controller->signedIn());

    // An empty pointer lets the account refresh succeed; a stored exception would make it fail.
    account->refreshFailure = {};
    waitForTask(controller->signIn());
    // Waiting for signIn() alone does not show that the profile is there. Going on only when the
    // controller is idle also keeps both signed-in reads ahead of the first command, as the final
    // list expects.
    ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value() && !controller->busy(); }));
    EXPECT_TRUE(controller->signedIn());
    EXPECT_EQ(account->serial(), 1);

    // Consent comes before the first draft, and it is still recorded in the stored text at the
    // end, after the drafts and pending entries have gone.
    waitForTask(controller->enableLocalSaving());
    ForumJson topic = forumJson(R"({"category_id":7,"title":"Lentil ideas","content":"Red or green?"})");
    waitForTask(controller->updateDraft(QStringLiteral("create:7"), QStringLiteral("topic.create"), topic));
    waitForTask(controller->submit(controller->prepare(QStringLiteral("create:7"))));
    EXPECT_EQ(controller->notice(), QStringLiteral("Published by the forum."));
    EXPECT_TRUE(controller->drafts().empty());

    // A reply the forum is still processing stays stored until its receipt settles it.
    holdNextCommand = true;
    waitForTask(controller->updateDraft(QStringLiteral("reply:31"), QStringLiteral("topic.reply"),
                                        forumJson(R"({"category_id":7,"topic_id":31,"content":"Green, always."})")));
    waitForTask(controller->submit(controller->prepare(QStringLiteral("reply:31"))));
    EXPECT_EQ(controller->notice(), QStringLiteral("We couldn't confirm this yet. Check its status before sending it again."));
    ASSERT_EQ(controller->pending().size(), 1);
    EXPECT_EQ(controller->pending().first().state(), "pending");
    // The check sends mode "receipt" for the stored request instead of the command again. The fake
    // now answers completed with a queue id, so the entry leaves the pending list and the notice
    // speaks of moderation, not publication.
    waitForTask(controller->checkReceipt(controller->pending().first().id()));
    EXPECT_EQ(controller->notice(), QStringLiteral("Submitted to the moderation queue. It is not published."));
    EXPECT_TRUE(controller->pending().isEmpty());

    // A draft edited and then dropped never reaches the forum.
    waitForTask(controller->updateDraft(QStringLiteral("edit:5"), QStringLiteral("post.edit"),
                                        forumJson(R"({"category_id":7,"post_id":5,"content":"Typo"})")));
    // A second update under the same key revises the draft already there, hence revision 2 at the
    // front of the list.
    waitForTask(controller->updateDraft(QStringLiteral("edit:5"), QStringLiteral("post.edit"),
                                        forumJson(R"({"category_id":7,"post_id":5,"content":"Fixed"})")));
    EXPECT_EQ(controller->drafts().front().revision(), 2);
    waitForTask(controller->discardDraft(QStringLiteral("edit:5")));
    EXPECT_TRUE(controller->drafts().empty());

    // The whole list is compared, so a repeated topic.reply command or any request for the dropped
    // post.edit draft would fail here.
    EXPECT_EQ(modes(), QStringList({"read scope.read", "read profile.read", "command topic.create",
                                    "command topic.reply", "receipt topic.reply"}));
    // A missing key becomes an empty string and fails the comparison below instead of throwing.
    const QString stored = preferences->getString(QString::fromLatin1(ForumCustodyStore::kKey)).value_or(QString());
    EXPECT_EQ(stored, QStringLiteral(R"({"schema_version":1,"consented":true,"drafts":[],"pending":[]})"));
    for (const RecordedRequest &request : forum.requestsTo(QString::fromLatin1(FakeForumService::kPublicPath)))
        EXPECT_TRUE(request.header("Authorization").isEmpty());
}
