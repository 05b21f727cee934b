#pragma once

// A small forum behind the loopback forum service, and the app's forum
// controller over it: two categories with paged discussions, a discussion
// with the signed-in person's post and another author's, sign-in through
// the loopback game server, and commands that complete at once (or stay
// unconfirmed when asked). The signed-in channel serves the account whose
// game-server session the request's bearer token is, and refuses a request
// without one; each account has a profile of its own, changed only against
// its current revision. Screens' states get it through a ForumLink.

#include "links/forum_link.h"
#include "services/forum/forum_controller.h"
#include "services/platform/app_lifecycle.h"
#include "services/storage/preferences_store.h"
#include "support/fake_account.h"
#include "support/fake_game_server.h"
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

    // `accounts` is the game server whose sessions the signed-in channel accepts.
    explicit FakeForumWorld(const FakeGameServer &accounts) : m_accounts(accounts)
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
        // Whom the request is for comes from its bearer token alone, as the
        // platform checks it with the game server.
        const QString token = FakeGameServer::bearerOf(request);
        const auto owner = token.isEmpty() ? std::nullopt : m_accounts.ownerOfAccessToken(token);
        if (!owner)
            return refuse(401, QStringLiteral("authentication_required"));
        if (request.header("X-Tovel-App-Request") != "tamsel-native-v1")
            return refuse(400, QStringLiteral("invalid_forum_request"));
        const QString user = owner->userId;
        const ForumJson sent = ForumJson::parse(request.body.toStdString());
        const QString operation = QString::fromStdString(sent.at("operation").get<std::string>());
        if (sent.at("mode") == "read") {
            if (operation == QLatin1String("scope.read")) {
                ForumJson scope = forumJson(R"({"category_ids":[7,9],
                    "operations":["profile.read","profile.update","profile.confirm","category.read","topic.read",
                    "topic.create","topic.reply","post.edit","post.delete","post.report","user.block","user.unblock"]})");
                scope["avatar_refs"] = avatarRefs;
                return Answer::nativeEnvelope(operation, scope, user);
            }
            return Answer::nativeEnvelope(operation, accountProfile(user), user);
        }
        const QString mode = QString::fromStdString(sent.at("mode").get<std::string>());
        commands.append(mode + QLatin1Char(' ') + operation);
        const ForumJson body = sent.contains("body") ? sent.at("body") : ForumJson::object();
        sentBodies.append(body);
        const std::string requestId = sent.at("request_id").get<std::string>();
        // Requests are the account's own: another account's id is unknown here.
        const QString key = user + QLatin1Char(' ') + QString::fromStdString(requestId);
        ForumJson receipt = ForumJson::object();
        receipt["request_id"] = requestId;
        auto stored = m_receipts.find(key);
        if (stored == m_receipts.end() && mode == QLatin1String("receipt")) {
            receipt["state"] = "unknown";
        } else if (stored == m_receipts.end() && holdNextCommand) {
            holdNextCommand = false;
            receipt["state"] = "pending";
            m_receipts.insert(key, receipt);
        } else if (stored == m_receipts.end() || stored->at("state") == "pending") {
            // Decided once; asking again gives the same receipt.
            const auto [state, result] = decide(user, operation, body);
            receipt["state"] = state;
            receipt["result"] = result;
            m_receipts.insert(key, receipt);
        } else {
            receipt = *stored;
        }
        return Answer::nativeEnvelope(operation, receipt, user);
    }

    // The outcome of a command, applied to the forum when it completes.
    std::pair<const char *, ForumJson> decide(const QString &user, const QString &operation, const ForumJson &body)
    {
        ForumJson result = ForumJson::object();
        if (operation.startsWith(QLatin1String("profile."))) {
            ForumJson &profile = accountProfile(user);
            if (body.at("expected_revision") != profile.at("revision")) {
                result["error"] = "profile_conflict_or_unavailable";
                return {"rejected", result};
            }
            profile = changedProfile(profile, body.at("changes"));
            return {"completed", profile};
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
        return {"completed", result};
    }

    Answer refuse(int status, const QString &code)
    {
        refusals.append(QStringLiteral("%1 %2").arg(status).arg(code));
        return Answer::error(status, code);
    }

    // An account's profile, as it was first served.
    ForumJson &accountProfile(const QString &user)
    {
        auto it = profiles.find(user);
        if (it == profiles.end())
            it = profiles.insert(user, startingProfile);
        return *it;
    }

    // The profile changed from somewhere else (another device of the account).
    void changeProfileElsewhere(const QString &user, const ForumJson &changes)
    {
        ForumJson &profile = accountProfile(user);
        profile = changedProfile(profile, changes);
    }

    // `profile` with `changes` applied, at a new revision.
    ForumJson changedProfile(ForumJson profile, const ForumJson &changes)
    {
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
        profile["revision"] = QStringLiteral("9a1b2c3d-4e5f-4a6b-8c7d-%1")
                                  .arg(++m_revisions, 12, 16, QLatin1Char('0'))
                                  .toStdString();
        profile.erase("fields");
        if (!withheld)
            profile["fields"] = fields;
        return profile;
    }

    FakeForumService forum;
    // The profile an account has when the forum first serves it, and each
    // account's profile since, by game-server user id.
    ForumJson startingProfile = author(kMe, "Ada");
    QHash<QString, ForumJson> profiles;
    ForumJson avatarRefs = ForumJson::array();
    std::string firstPostHtml = "<p>Try <b>red</b> lentils.</p>";
    bool publicReads = true;
    bool holdNextCommand = false;
    // Commands and receipt checks the signed-in channel took, and the
    // requests it refused ("401 authentication_required").
    QStringList commands;
    QList<ForumJson> sentBodies;
    QStringList refusals;

private:
    const FakeGameServer &m_accounts;
    // Each account's requests by id, with their receipts.
    QHash<QString, ForumJson> m_receipts;
    qint64 m_revisions = 0;
};

class ForumWorld : public NakamaServiceFixture, public FakeForumWorld {
public:
    ForumWorld() : FakeForumWorld(server) {}

    // The game-server user the app is signed in as.
    QString me() const { return service->currentSession() ? service->currentSession()->userId : QString(); }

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
