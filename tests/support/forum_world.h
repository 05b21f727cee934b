#pragma once

// A small forum behind the loopback forum service, and the app's forum
// controller over it: two categories with paged discussions, a discussion
// with the signed-in person's post and another author's, sign-in through
// the loopback game server, and commands that complete at once (or stay
// unconfirmed when asked). Screens' states get it through a ForumLink.

#include "links/forum_link.h"
#include "services/forum/forum_controller.h"
#include "services/platform/app_lifecycle.h"
#include "services/storage/preferences_store.h"
#include "support/fake_account.h"
#include "support/fake_forum_service.h"
#include "support/forum_test_util.h"
#include "support/nakama_service_fixture.h"
#include "support/task_wait.h"
#include "utils/random_source.h"
#include "utils/serial_queue.h"

#include <QSignalSpy>

// The forum's side: the small forum and the commands it completed.
class FakeForumWorld {
public:
    using Answer = FakeForumService::Answer;
    static constexpr const char *kMe = "0f8fad5b-d9cb-469f-a165-70867728950e";
    static constexpr const char *kOther = "3b241101-e2bb-4255-8caf-4136c566a962";
    static constexpr const char *kRevision = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

    // `user` names the game server's signed-in user, whom the signed-in channel serves.
    explicit FakeForumWorld(std::function<QString()> user) : userId(std::move(user))
    {
        forum.setHandler(QString::fromLatin1(FakeForumService::kPublicPath),
                         [this](const RecordedRequest &request) { return publicAnswer(request); });
        forum.setHandler(QString::fromLatin1(FakeForumService::kNativePath),
                         [this](const RecordedRequest &request) { return signedInAnswer(request); });
    }

    static ForumJson author(const char *id, const char *name)
    {
        ForumJson value = forumJson(R"({"availability":"available","visibility":"public",
            "updated_at":"2024-05-01T10:00:00Z"})");
        value["profile_id"] = id;
        value["revision"] = kRevision;
        value["fields"] = ForumJson::object();
        value["fields"]["display_name"] = name;
        return value;
    }

    static ForumJson post(qint64 postId, qint64 topicId, ForumJson by, const char *html = "<p>Try red lentils.</p>")
    {
        ForumJson p = ForumJson::object();
        p["post_id"] = postId;
        p["topic_id"] = topicId;
        p["category_id"] = 7;
        p["content_html"] = html;
        p["created_at"] = "2024-05-10T11:55:00Z";
        p["author"] = std::move(by);
        return p;
    }

    static ForumJson topicSummary(qint64 topicId, const char *title)
    {
        ForumJson topic = ForumJson::object();
        topic["topic_id"] = topicId;
        topic["category_id"] = 7;
        topic["title"] = title;
        topic["author"] = author(kOther, "Bea");
        return topic;
    }

    // Category 7 has two pages of discussions, category 9 none. Discussion
    // 71 has two pages of posts, 72 none, 73 one by an unavailable author.
    Answer publicAnswer(const RecordedRequest &request)
    {
        const ForumJson sent = ForumJson::parse(request.body.toStdString());
        const std::string operation = sent.at("operation").get<std::string>();
        const ForumJson body = sent.contains("body") ? sent.at("body") : ForumJson::object();
        ForumJson result = ForumJson::object();
        if (!publicReads)
            return Answer::error(403, QStringLiteral("public_read_disabled"));
        if (operation == "scope.read") {
            result["category_ids"] = ForumJson::array({7, 9});
            result["operations"] = ForumJson::array({"scope.read", "category.read", "topic.read"});
        } else if (operation == "category.read") {
            const qint64 category = body.at("category_id").get<qint64>();
            const qint64 offset = body.at("offset").get<qint64>();
            result["category_id"] = category;
            result["name"] = category == 7 ? "Recipes" : "Quiet corner";
            result["topics"] = ForumJson::array();
            result["next_offset"] = nullptr;
            if (category == 7 && offset == 0) {
                result["topics"] = ForumJson::array({topicSummary(71, "Lentil ideas"), topicSummary(72, " <b></b> ")});
                result["next_offset"] = 20;
            } else if (category == 7) {
                result["topics"] = ForumJson::array({topicSummary(73, "Tofu &amp; tempeh")});
            }
        } else {
            const qint64 topic = body.at("topic_id").get<qint64>();
            const qint64 offset = body.at("offset").get<qint64>();
            result["topic_id"] = topic;
            result["category_id"] = body.at("category_id");
            result["title"] = topic == 71 ? "Lentil ideas" : "Quiet";
            result["posts"] = ForumJson::array();
            result["next_offset"] = nullptr;
            if (topic == 71 && offset == 0) {
                result["posts"] = ForumJson::array(
                    {post(1, 71, author(kMe, "Ada"), firstPostHtml.c_str()), post(2, 71, author(kOther, "Bea"))});
                result["next_offset"] = 20;
            } else if (topic == 71) {
                result["posts"] = ForumJson::array({post(3, 71, author(kOther, "Bea"), "<p>Page two.</p>")});
            } else if (topic == 73) {
                result["posts"] = ForumJson::array({post(4, 73, forumJson(R"({"availability":"unavailable"})"))});
            }
        }
        return Answer::envelope(QString::fromStdString(operation), result);
    }

    Answer signedInAnswer(const RecordedRequest &request)
    {
        const ForumJson sent = ForumJson::parse(request.body.toStdString());
        const QString operation = QString::fromStdString(sent.at("operation").get<std::string>());
        const QString user = userId();
        if (sent.at("mode") == "read") {
            if (operation == QLatin1String("scope.read"))
            if (operation == QLatin1String("scope.read")) {
                ForumJson scope = forumJson(R"({"category_ids":[7,9],
                    "operations":["profile.read","profile.update","profile.confirm","category.read","topic.read",
                    "topic.create","topic.reply","post.edit","post.delete","post.report","user.block","user.unblock"]})");
                scope["avatar_refs"] = avatarRefs;
                return Answer::nativeEnvelope(operation, scope, user);
            }
            return Answer::nativeEnvelope(operation, myProfile, user);
        }
        commands.append(QString::fromStdString(sent.at("mode").get<std::string>()) + QLatin1Char(' ') + operation);
        sentBodies.append(sent.contains("body") ? sent.at("body") : ForumJson::object());
        ForumJson receipt = ForumJson::object();
        receipt["request_id"] = sent.at("request_id");
        if (holdNextCommand) {
            holdNextCommand = false;
            receipt["state"] = "pending";
            return Answer::nativeEnvelope(operation, receipt, user);
        }
        receipt["state"] = "completed";
        const ForumJson body = sentBodies.last();
        ForumJson result = ForumJson::object();
        if (operation.startsWith(QLatin1String("profile."))) {
            myProfile = changedProfile(body.at("changes"));
            receipt["result"] = myProfile;
            return Answer::nativeEnvelope(operation, receipt, user);
        }
        if (operation == QLatin1String("topic.create")) {
            result["disposition"] = "published";
            result["topic_id"] = 74;
        } else if (operation == QLatin1String("topic.reply")) {
            result["disposition"] = "published";
            result["post_id"] = 5;
        } else if (operation.startsWith(QLatin1String("user."))) {
            result["disposition"] = operation == QLatin1String("user.block") ? "blocked" : "unblocked";
            result["profile_id"] = body.at("profile_id");
        } else {
            static const QHash<QString, const char *> done{{QStringLiteral("post.edit"), "edited"},
                                                           {QStringLiteral("post.delete"), "deleted"},
                                                           {QStringLiteral("post.report"), "reported"}};
            result["disposition"] = done.value(operation, "published");
            result["post_id"] = body.at("post_id");
        }
        receipt["result"] = result;
        return Answer::nativeEnvelope(operation, receipt, user);
    }

    // The signed-in person's profile with `changes` applied, at a new revision.
    ForumJson changedProfile(const ForumJson &changes) const
    {
        ForumJson profile = myProfile;
        ForumJson fields = profile.contains("fields") ? profile.at("fields") : ForumJson::object();
        for (const char *key : {"display_name", "tagline", "avatar_ref"}) {
            if (changes.contains(key))
                fields[key] = changes.at(key);
        }
        for (auto it = fields.begin(); it != fields.end();) {
            if (it->is_null() || (it->is_string() && it->get<std::string>().empty()))
                it = fields.erase(it);
            else
                ++it;
        }
        const bool withheld = changes.contains("visibility") ? changes.at("visibility") == "withheld"
                                                             : profile.at("visibility") == "withheld";
        profile["availability"] = withheld ? "withheld" : "available";
        profile["visibility"] = withheld ? "withheld" : "public";
        profile["revision"] = "9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d";
        profile.erase("fields");
        if (!withheld)
            profile["fields"] = fields;
        return profile;
    }

    FakeForumService forum;
    std::function<QString()> userId;
    // What the signed-in channel reads as the person's profile and the scope's avatars.
    ForumJson myProfile = author(kMe, "Ada");
    ForumJson avatarRefs = ForumJson::array();
    std::string firstPostHtml = "<p>Try <b>red</b> lentils.</p>";
    bool publicReads = true;
    bool holdNextCommand = false;
    QStringList commands;
    QList<ForumJson> sentBodies;
};

class ForumWorld : public NakamaServiceFixture, public FakeForumWorld {
public:
    ForumWorld() : FakeForumWorld([this] { return service->currentSession()->userId; }) {}

    void SetUp() override
    {
        NakamaServiceFixture::SetUp();
        start();
        // Posts are dated against a fixed local noon.
        clock->setNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC));
        nakama = std::shared_ptr<NakamaService>(service.get(), [](NakamaService *) {});
        account = std::make_shared<FakeAccount>(service.get());
        controller = makeController(true);
        link = std::make_shared<ForumLink>(ForumLink::Parts{.controller = controller, .preferences = preferences,
                                                            .launcher = {}, .clock = clock});
    }

    void TearDown() override
    {
        link.reset();
        if (controller)
            controller->dispose();
        controller.reset();
    }

    std::shared_ptr<ForumController> makeController(bool withEndpoints)
    {
        ForumChannelOptions channel;
        PublicForumReaderOptions reader;
        if (withEndpoints) {
            channel.endpoint = forum.nativeEndpoint();
            reader.endpoint = forum.publicEndpoint();
        }
        reader.lifecycle = lifecycle;
        reader.clock = clock;
        ForumController::Options options{
            .preferences = preferences,
            .custodyChain = std::make_shared<SerialQueue>(),
            .lifecycle = lifecycle,
            .clock = clock,
            .random = RandomSource::secure(),
        };
        return std::make_shared<ForumController>(
            true, std::make_shared<PublicForumReader>(reader),
            std::make_shared<NativeForumTransport>(account, std::make_shared<NakamaSessionPort>(nakama), channel),
            options);
    }

    // Signs in once the forum was opened, as the screens do.
    void signIn()
    {
        waitForTask(controller->initialize());
        waitForTask(controller->signIn());
        ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value() && !controller->busy(); }));
    }

    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    std::shared_ptr<NakamaService> nakama;
    std::shared_ptr<FakeAccount> account;
    std::shared_ptr<ForumController> controller;
    // Shared: a page's engine may hold it too.
    std::shared_ptr<ForumLink> link;
};
