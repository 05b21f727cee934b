/*
 * Runs the forum controller against a scripted signed-in transport and local storage that the
 * tests read directly. Once signed in, the controller reads the scope and then the profile; with
 * local saving on, it keeps drafts and unresolved requests in the store. A command is prepared,
 * stored, sent and then settled by its receipt. The tests check this order by looking at the store
 * while a request leaves, by holding answers back, and by changing the account, draft or stored
 * data between steps. Reads go on after the call that started them has returned, so tests spin
 * until results arrive.
 */
#include "services/forum/forum_controller.h"

#include "services/platform/app_lifecycle.h"
#include "services/storage/preferences_store.h"
#include "support/fake_forum_service.h"
#include "support/forum_test_util.h"
#include "support/signal_tally.h"
#include "support/task_wait.h"
#include "utils/clock.h"
#include "utils/compact_json.h"
#include "utils/random_source.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

const QString kOwner = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kOtherOwner = QStringLiteral("16fd2706-8baf-433b-82eb-8c7fada847da");
const char *const kProfileId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const char *const kRevision = "9b2f4c1e-3a5d-4e6f-8a7b-1c2d3e4f5a6b";

ForumJson envelope(const std::string &operation, const ForumJson &result)
{
    ForumJson object = ForumJson::object();
    object["contract_version"] = 1;
    object["app_id"] = "tamsel";
    object["operation"] = operation;
    object["result"] = result;
    return object;
}

ForumJson publicProfile()
{
    ForumJson profile = forumJson(R"({"profile_id":"","revision":"","availability":"available","visibility":"public",
        "updated_at":"2024-05-01T10:00:00Z","fields":{"display_name":"Ada"}})");
    profile["profile_id"] = kProfileId;
    profile["revision"] = kRevision;
    return profile;
}

// Category 7 is in the scripted scope, and topic 11 matches the draft key reply:11. Two calls with
// the same content give identical bodies, which the tests on repeated requests need.
ForumJson replyBody(const char *content = "Red lentils.")
{
    ForumJson body = forumJson(R"({"category_id":7,"topic_id":11,"content":""})");
    body["content"] = content;
    return body;
}

// The signed-in transport as a script: answers come from a handler, or are
// held until the test lets them go; the account is whatever the test says.
class ScriptedTransport : public ForumTransport {
public:
    QCoro::Task<> initialize() override
    {
        ++initializeCount;
        co_return;
    }
    bool isSignedIn() const override { return signedIn; }
    std::optional<QString> forumAccountId() const override
    {
        return signedIn ? std::optional<QString>(accountId) : std::nullopt;
    }
    bool canSignIn() const override { return true; }
    // The number of the latest attempt. Tests raise it by hand to make a sign-in that is still
    // waiting look outdated.
    qint64 forumSignInIdentity() const override { return attempt; }
    QCoro::Task<bool> beginForumSignIn() override
    {
        ++attempt;
        // A copy shares its outcome with the gate it came from, as release() also relies on.
        // Holding one here means that a waiting attempt still ends with its own gate after a test
        // has put a new one in signInGate.
        Completion<bool> gate = signInGate;
        co_return co_await gate.wait();
    }
    AccountStamp identity() const override
    {
        return AccountStamp{.generation = generation,
                            .kind = signedIn ? AccountPort::Kind::recoverable : AccountPort::Kind::guest,
                            .busy = false,
                            .userId = accountId};
    }
    // Records the request first, then calls the hook, then decides on the answer, so the hook sees
    // the controller and the store as they are at the moment of sending. The hold flag is read
    // once per request: turning it off later does not let go of those already held.
    QCoro::Task<ForumJson> forumRequest(ForumJson request) override
    {
        requests.push_back(request);
        if (onRequest)
            onRequest(request);
        if (hold) {
            Completion<ForumJson> gate;
            held.push_back(gate);
            co_return co_await gate.wait();
        }
        co_return answer(request);
    }
    void cancelForumRequests() override
    {
        ++cancelled;
        // Takes the gates out first, since failing one may resume code that sends a new request
        // and adds to held; that request must not be failed with the old ones.
        auto copy = held;
        held.clear();
        for (auto &gate : copy)
            gate.setError(std::make_exception_ptr(ForumFailure(QStringLiteral("session_changed"))));
    }
    void dispose() override { disposed = true; }

    // Everything is set before the signal, so a slot that asks for the identity gets the new
    // account. The new generation marks a change even if the id stays the same.
    void changeAccount(bool nowSignedIn, const QString &id)
    {
        ++generation;
        signedIn = nowSignedIn;
        accountId = id;
        emit changed();
    }
    void release(const ForumJson &value)
    {
        auto gate = held.front();
        held.pop_front();
        gate.setValue(value);
    }
    QStringList operationsSent() const
    {
        QStringList list;
        for (const ForumJson &request : requests)
            list.append(QString::fromStdString(request.at("mode").get<std::string>() + " "
                                               + request.at("operation").get<std::string>()));
        return list;
    }

    // Answers the reads with a scope that admits every operation and a public
    // profile; commands with `commandAnswer`.
    std::function<ForumJson(const ForumJson &)> answer = [this](const ForumJson &request) {
        const std::string operation = request.at("operation").get<std::string>();
        if (request.at("mode") == "read" && operation == "scope.read")
            return envelope(operation, scopeResult);
        if (request.at("mode") == "read")
            return envelope(operation, publicProfile());
        // Commands and receipt checks both end here, so one commandAnswer settles a request
        // whichever way it is asked for.
        return envelope(operation, commandAnswer(request));
    };
    std::function<ForumJson(const ForumJson &)> commandAnswer = [](const ForumJson &request) {
        ForumJson receipt = ForumJson::object();
        receipt["request_id"] = request.at("request_id");
        receipt["state"] = "completed";
        receipt["result"] = forumJson(R"({"disposition":"published","post_id":42})");
        return receipt;
    };
    std::function<void(const ForumJson &)> onRequest;

    ForumJson scopeResult = forumJson(R"({"category_ids":[3,7],"avatar_refs":[],"operations":["profile.read",
        "category.read","topic.read","post.read","profile.confirm","profile.update","topic.create","topic.reply",
        "post.edit","post.delete","post.report","user.block","user.unblock"]})");
    bool signedIn = true;
    QString accountId = kOwner;
    qint64 generation = 1;
    qint64 attempt = 0;
    bool hold = false;
    bool disposed = false;
    int initializeCount = 0;
    int cancelled = 0;
    Completion<bool> signInGate;
    std::deque<Completion<ForumJson>> held;
    QList<ForumJson> requests;
};

} // namespace

// Each test gets a new fixture and so a new store. The parts are shared pointers handed to the
// controllers made here, which lets a test build a second controller or custody store on the same
// data. The controller is declared last and so destroyed first, before the fixture lets go of the
// parts it uses.
class ForumControllerTest : public ::testing::Test {
public:
    void SetUp() override { controller = make(); }

    // Null arguments select the fixture's own store and transport. The random source is new for
    // each controller but has the same seed, so two controllers draw the same request ids in the
    // same order.
    std::unique_ptr<ForumController> make(std::shared_ptr<PreferencesStore> prefs = nullptr,
                                          std::shared_ptr<ScriptedTransport> channel = nullptr)
    {
        PublicForumReaderOptions readerOptions; // no platform service: public reads fail quickly
        readerOptions.lifecycle = lifecycle;
        readerOptions.clock = clock;
        ForumController::Options options{
            .preferences = prefs ? prefs : preferences,
            .custodyChain = chain,
            .lifecycle = lifecycle,
            .clock = clock,
            .random = std::make_shared<SeededRandom>(5),
        };
        return std::make_unique<ForumController>(true, std::make_shared<PublicForumReader>(readerOptions),
                                                 channel ? channel : transport, options);
    }

    // Started, signed in, with the scope and profile read.
    void start()
    {
        waitForTask(controller->initialize());
        // Waiting for initialize() is not enough, because the reads run on after it. Both
        // conditions matter: the profile for tests that need the signed-in side, and not being
        // busy because a refresh is skipped while a read is running.
        ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value() && !controller->busy(); }));
    }
    void startSaving()
    {
        start();
        waitForTask(controller->enableLocalSaving());
    }
    QString outcome(QCoro::Task<> task) { return forumCodeOf(failureOf(std::move(task))); }
    // The raw stored text, with a missing key read as empty. Tests search it to see what is on the
    // device, apart from what the controller holds in memory.
    QString stored() const { return preferences->getString(QString::fromLatin1(ForumCustodyStore::kKey)).value_or(QString()); }

    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<SerialQueue> chain = std::make_shared<SerialQueue>();
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::unique_ptr<ForumController> controller;
};

TEST_F(ForumControllerTest, InitializeTwiceStartsThePrivateSideOnce)
{
    waitForTask(controller->initialize());
    waitForTask(controller->initialize());
    ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value(); }));
    EXPECT_EQ(transport->initializeCount, 1);
    EXPECT_EQ(transport->operationsSent(), QStringList({"read scope.read", "read profile.read"}));
    EXPECT_TRUE(controller->allows(QStringLiteral("topic.reply")));
    EXPECT_TRUE(controller->canPost());
    EXPECT_FALSE(controller->localSaving());
}

TEST_F(ForumControllerTest, SigningInLaterLoadsTheSavedDraftsBeforeReadingTheScope)
{
    ForumCustodyStore other(preferences, chain);
    waitForTask(other.load());
    // Saved through a separate store before the controller starts, with revision 3, so that
    // finding 3 at the end shows that the draft was loaded and not made anew.
    waitForTask(other.save({ForumDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), kOwner, replyBody(), 3)}, {}));
    transport->signedIn = false;
    waitForTask(controller->initialize());
    EXPECT_TRUE(transport->requests.isEmpty());

    bool draftsWereLoaded = false;
    // Looked at when a request goes out and not after the sign-in, where a late load would look
    // the same.
    transport->onRequest = [&](const ForumJson &) { draftsWereLoaded = controller->drafts().size() == 1; };
    transport->changeAccount(true, kOwner);
    ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value(); }));
    EXPECT_TRUE(draftsWereLoaded);
    EXPECT_TRUE(controller->localSaving());
    EXPECT_EQ(controller->drafts().front().revision(), 3);
}

TEST_F(ForumControllerTest, AForumNotActivatedClosesTheSignedInSide)
{
    start();
    // Thrown inside the transport's coroutine, so the controller meets it as a failed request.
    // This code does more than fail one read: the scope and profile are dropped, and a reply is no
    // longer allowed.
    transport->answer = [](const ForumJson &) -> ForumJson { throw ForumFailure(QStringLiteral("forum_not_activated")); };
    waitForTask(controller->refresh());
    ASSERT_TRUE(spinUntil([this] { return !controller->activated(); }));
    EXPECT_FALSE(controller->scope());
    EXPECT_FALSE(controller->profile());
    EXPECT_EQ(controller->error(), QStringLiteral("The forum is not enabled yet."));
    EXPECT_FALSE(controller->allows(QStringLiteral("topic.reply")));
}

TEST_F(ForumControllerTest, AnAccountChangeDuringAReadDropsItAndReadsAgain)
{
    start();
    transport->hold = true;
    waitForTask(controller->refresh());
    ASSERT_TRUE(spinUntil([this] { return transport->held.size() == 1; }));
    EXPECT_TRUE(controller->busy());
    waitForTask(controller->refresh()); // skipped while a read runs
    EXPECT_EQ(transport->held.size(), 1u);

    // The change cancels the held read, which fails with session_changed. That must not show as an
    // error, since a new read for the new account follows.
    transport->changeAccount(true, kOtherOwner);
    EXPECT_FALSE(controller->busy());
    EXPECT_FALSE(controller->scope());
    EXPECT_FALSE(controller->error());
    EXPECT_GE(transport->cancelled, 1);
    ASSERT_TRUE(spinUntil([this] { return transport->held.size() == 1; })); // the new refresh
    // Turned off before the release: the scope answer makes the controller go on to ask for the
    // profile, and that request would otherwise be held too.
    transport->hold = false;
    transport->release(envelope("scope.read", transport->scopeResult));
    ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value(); }));
}

TEST_F(ForumControllerTest, DraftsNeedLoadedCustodyAndStayWithinTheirLimits)
{
    // Nothing is initialized yet, so custody has not been loaded and a draft is refused.
    EXPECT_EQ(outcome(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody())),
              QStringLiteral("local_custody_failed"));
    start();
    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody("")));
    EXPECT_TRUE(controller->unsavedChanges()); // saving on this device is off
    EXPECT_TRUE(stored().isEmpty());

    waitForTask(controller->enableLocalSaving());
    EXPECT_TRUE(controller->localSaving());
    EXPECT_FALSE(controller->unsavedChanges());
    EXPECT_TRUE(stored().contains(QStringLiteral("reply:11")));

    // Adds reply:101 to reply:111, which with reply:11 makes 12 drafts. A new key is then refused,
    // while changing an existing one still works, raises its revision to 2 and keeps its place at
    // the front.
    for (int i = 1; i < 12; ++i)
        waitForTask(controller->updateDraft(QStringLiteral("reply:%1").arg(100 + i), QStringLiteral("topic.reply"), replyBody()));
    EXPECT_EQ(outcome(controller->updateDraft(QStringLiteral("reply:999"), QStringLiteral("topic.reply"), replyBody())),
              QStringLiteral("local_custody_failed"));
    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody("Again")));
    EXPECT_EQ(controller->drafts().front().revision(), 2);
    EXPECT_EQ(controller->drafts().front().key(), "reply:11");

    waitForTask(controller->discardDraft(QStringLiteral("reply:11")));
    EXPECT_EQ(controller->drafts().size(), 11u);
    // The quotes are needed: reply:110 and reply:111 are still stored, and both contain reply:11.
    EXPECT_FALSE(stored().contains(QStringLiteral("\"reply:11\"")));
}

TEST_F(ForumControllerTest, ACommandIsKeptOnTheDeviceBeforeItIsSentAndLeavesWithItsReceipt)
{
    startSaving();
    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody()));
    QString storedWhenSent;
    transport->onRequest = [&](const ForumJson &request) {
        // Skips the reads, so the snapshot shows the store just as the command leaves. Finding the
        // id there means that the request is on record even if the app ends before an answer
        // comes.
        if (request.at("mode") == "command")
            storedWhenSent = stored();
    };

    waitForTask(controller->submit(controller->prepare(QStringLiteral("reply:11"))));

    const ForumJson sent = transport->requests.last();
    EXPECT_EQ(sent.at("mode"), "command");
    const QString id = QString::fromStdString(sent.at("request_id").get<std::string>());
    EXPECT_TRUE(forumUuid(id));
    EXPECT_TRUE(storedWhenSent.contains(id));
    EXPECT_EQ(controller->notice(), QStringLiteral("Published by the forum."));
    ASSERT_TRUE(controller->receipt());
    EXPECT_EQ(controller->receipt()->state(), "completed");
    EXPECT_TRUE(controller->drafts().empty());
    EXPECT_TRUE(controller->pending().isEmpty());
    EXPECT_FALSE(stored().contains(id));
    EXPECT_FALSE(controller->busy());
}

TEST_F(ForumControllerTest, AnUnconfirmedCommandIsResolvedByItsReceiptNeverSentAgain)
{
    startSaving();
    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody()));
    // The command reaches the transport but gets no usable answer, so the controller cannot know
    // whether the forum acted on it.
    transport->commandAnswer = [](const ForumJson &) -> ForumJson { throw ForumFailure(QStringLiteral("forum_unavailable")); };
    waitForTask(controller->submit(controller->prepare(QStringLiteral("reply:11"))));
    EXPECT_EQ(controller->error(), QStringLiteral("The outcome could not be confirmed. The original request is saved on "
                                                  "this device. Check its receipt instead of sending it again."));
    ASSERT_EQ(controller->pending().size(), 1);
    const QString id = controller->pending().first().id();
    EXPECT_EQ(controller->drafts().front().pendingId(), id);
    // Refused while the draft's request is unresolved, since an edited text would no longer match
    // the body that was sent.
    EXPECT_EQ(outcome(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody())),
              QStringLiteral("invalid_forum_request"));

    // The same command again asks for the receipt of the stored one.
    transport->commandAnswer = [](const ForumJson &request) {
        ForumJson receipt = ForumJson::object();
        receipt["request_id"] = request.at("request_id");
        receipt["state"] = "rejected";
        receipt["result"] = forumJson(R"({"error":"forum_rate_limited"})");
        return receipt;
    };
    // Same operation, body and account as the stored request, so its receipt is asked for and no
    // new command goes out. The rejection settles the request: it leaves the pending list, while
    // the draft stays, free of the request and with its revision raised from 1 to 2.
    waitForTask(controller->submit(controller->prepareDirect(QStringLiteral("topic.reply"), replyBody())));
    const ForumJson asked = transport->requests.last();
    EXPECT_EQ(asked.at("mode"), "receipt");
    EXPECT_EQ(asked.at("request_id").get<std::string>(), id.toStdString());
    EXPECT_EQ(controller->error(), QStringLiteral("Too many requests just now. Wait a moment and try again."));
    EXPECT_TRUE(controller->pending().isEmpty());
    EXPECT_EQ(controller->drafts().front().revision(), 2);
    EXPECT_FALSE(controller->drafts().front().pendingId());
    int commands = 0;
    for (const ForumJson &request : transport->requests)
        commands += request.at("mode") == "command" ? 1 : 0;
    EXPECT_EQ(commands, 1);
}

TEST_F(ForumControllerTest, ARequestSurvivesARestartAndIsCheckedThen)
{
    QTemporaryDir dir;
    auto file = PreferencesStore::openFile(dir.filePath(QStringLiteral("preferences.json")));
    auto first = make(file);
    waitForTask(first->initialize());
    ASSERT_TRUE(spinUntil([&] { return first->profile().has_value(); }));
    waitForTask(first->enableLocalSaving());
    waitForTask(first->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody()));
    transport->hold = true; // the answer never comes: the app ends here
    // Kept in a variable and not waited for, as its answer never comes. The task runs up to the
    // held request by itself, and by then the request is in the file.
    QCoro::Task<> sending = first->submit(first->prepare(QStringLiteral("reply:11")));
    ASSERT_TRUE(spinUntil([this] { return transport->held.size() == 1; }));
    const QString id = QString::fromStdString(transport->requests.last().at("request_id").get<std::string>());
    first.reset();

    // With a new transport and the file opened anew, the file is the only way the request can have
    // reached the second controller.
    auto restartedTransport = std::make_shared<ScriptedTransport>();
    auto restarted = make(PreferencesStore::openFile(dir.filePath(QStringLiteral("preferences.json"))), restartedTransport);
    waitForTask(restarted->initialize());
    ASSERT_TRUE(spinUntil([&] { return restarted->profile().has_value(); }));
    ASSERT_EQ(restarted->pending().size(), 1);
    EXPECT_EQ(restarted->pending().first().id(), id);

    waitForTask(restarted->checkReceipt(id));
    EXPECT_EQ(restartedTransport->requests.last().at("mode"), "receipt");
    EXPECT_EQ(restarted->notice(), QStringLiteral("Published by the forum."));
    EXPECT_TRUE(restarted->pending().isEmpty());
    EXPECT_TRUE(restarted->drafts().empty());
}

TEST_F(ForumControllerTest, RefusalsBeforeSending)
{
    start();
    // Prepared under the first account and submitted twice below: first without local saving, then
    // after the account has changed.
    const auto reply = controller->prepareDirect(QStringLiteral("topic.reply"), replyBody());
    EXPECT_EQ(outcome(controller->submit(reply)), QStringLiteral("local_custody_required"));
    waitForTask(controller->enableLocalSaving());

    transport->changeAccount(true, kOtherOwner);
    EXPECT_EQ(outcome(controller->submit(reply)), QStringLiteral("session_changed"));
    ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value() && !controller->busy(); }));

    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody()));
    // Prepared from the first revision of the draft. The edit that follows raises the revision, so
    // the draft is no longer the one that was prepared.
    const auto prepared = controller->prepare(QStringLiteral("reply:11"));
    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody("Edited")));
    EXPECT_EQ(outcome(controller->submit(prepared)), QStringLiteral("session_changed"));

    ForumJson update = forumJson(R"({"expected_revision":"","changes":{"visibility":"public"}})");
    // Differs from kRevision, the revision of the profile that was read, so the update does not
    // start from the current profile.
    update["expected_revision"] = "16fd2706-8baf-433b-82eb-8c7fada847da";
    // prepareDirect throws at once instead of returning a task. The wrapper coroutine turns the
    // throw into a failed task that failureOf can read.
    EXPECT_EQ(forumCodeOf(failureOf([&]() -> QCoro::Task<> {
                  controller->prepareDirect(QStringLiteral("profile.update"), update);
                  co_return;
              }())),
              QStringLiteral("profile_conflict_or_unavailable"));
    EXPECT_TRUE(controller->pending().isEmpty());
}

TEST_F(ForumControllerTest, AnotherWindowsPayloadIsNeverOverwritten)
{
    start();
    // Its own queue stands for another window, which shares the stored data but not the order of
    // writes.
    ForumCustodyStore otherWindow(preferences, std::make_shared<SerialQueue>());
    waitForTask(otherWindow.load());
    waitForTask(controller->clearLocalData()); // loads custody: nothing stored
    // Loads again so that its save starts from the present state of the store; a save based on an
    // older state is what the controller is refused for below.
    waitForTask(otherWindow.load());
    waitForTask(otherWindow.save({ForumDraft(QStringLiteral("create:3"), QStringLiteral("topic.create"), kOwner,
                                             forumJson(R"({"category_id":3,"title":"","content":""})"), 1)},
                                 {}));

    const auto conflict = failureOf(controller->enableLocalSaving());
    EXPECT_TRUE(controller->custodyConflict());
    EXPECT_FALSE(controller->localSaving());
    EXPECT_TRUE(stored().contains(QStringLiteral("create:3")));

    waitForTask(controller->reloadLocalData());
    EXPECT_FALSE(controller->custodyConflict());
    EXPECT_EQ(controller->notice(), QStringLiteral("Local forum data reloaded. Review drafts again before sending."));
    EXPECT_EQ(controller->localGeneration(), 2);
    ASSERT_EQ(controller->drafts().size(), 1u);
    EXPECT_EQ(controller->drafts().front().key(), "create:3");
    (void)conflict;
}

TEST_F(ForumControllerTest, ClearingUnreadableDataRemovesItAndClearsTheFlags)
{
    // Stored before the start, since custody is loaded while the signed-in side starts. The text
    // cannot be read, so turning saving on is refused and does not overwrite it; it takes an
    // explicit clear to remove it.
    preferences->setString(QString::fromLatin1(ForumCustodyStore::kKey), QStringLiteral("{broken"));
    start();
    EXPECT_TRUE(controller->custodyUnverified());
    EXPECT_EQ(outcome(controller->enableLocalSaving()), QStringLiteral("local_custody_failed"));

    waitForTask(controller->clearLocalData());
    EXPECT_FALSE(controller->custodyUnverified());
    EXPECT_FALSE(preferences->contains(QString::fromLatin1(ForumCustodyStore::kKey)));
    EXPECT_EQ(controller->notice(),
              QStringLiteral("Local forum drafts and request copies cleared. Remote forum records were not changed."));
    EXPECT_FALSE(controller->error());
}

TEST_F(ForumControllerTest, OnlyTheLatestSignInReportsAndACancelledOneStaysSilent)
{
    transport->signedIn = false;
    waitForTask(controller->initialize());
    // Both calls run at once up to the shared gate, raising the attempt number to 1 and then 2.
    // One value then ends both, and only the second still matches the current number.
    QCoro::Task<> first = controller->signIn();
    QCoro::Task<> second = controller->signIn();
    ASSERT_EQ(transport->attempt, 2); // both started; only the later one reports
    transport->signInGate.setValue(false);
    waitForTask(std::move(first));
    waitForTask(std::move(second));
    EXPECT_EQ(controller->error(),
              QStringLiteral("Sign-in did not complete. Saved forum drafts and original requests stay on this device."));

    auto fresh = make();
    transport->signInGate = Completion<bool>();
    QCoro::Task<> cancelled = fresh->signIn();
    ASSERT_EQ(transport->attempt, 3);
    // The controller started attempt 3; with the number now at 4 its result is no longer the
    // current one, so the failure is not reported.
    ++transport->attempt; // the account service's sign-in was cancelled
    transport->signInGate.setValue(false);
    waitForTask(std::move(cancelled));
    EXPECT_FALSE(fresh->error());
}

TEST_F(ForumControllerTest, DisposeReleasesTheOwnedTransportAndAppliesNothingLate)
{
    start();
    transport->hold = true;
    waitForTask(controller->refresh());
    ASSERT_TRUE(spinUntil([this] { return transport->held.size() == 1; }));
    // Set up after the refresh, so the signals of its start are not counted. What remains is what
    // dispose() and the cancelled read cause, which has to be nothing.
    SignalTally notified(controller.get(), &ForumController::busyChanged, &ForumController::signedInChanged,
                         &ForumController::localSavingChanged, &ForumController::errorChanged,
                         &ForumController::noticeChanged, &ForumController::recordsChanged);
    controller->dispose();
    EXPECT_TRUE(transport->disposed);
    EXPECT_TRUE(transport->held.empty()); // cancelled
    EXPECT_EQ(notified.count(), 0);
    EXPECT_TRUE(controller->reader()->isDisposed());
}

TEST_F(ForumControllerTest, BlocksAreRememberedAndAnotherAccountsIdenticalTextIsItsOwn)
{
    startSaving();
    // Leaves replies unresolved and completes blocks, repeating the profile id from the body,
    // since a receipt for another profile is refused.
    transport->commandAnswer = [](const ForumJson &request) {
        ForumJson receipt = ForumJson::object();
        receipt["request_id"] = request.at("request_id");
        const std::string operation = request.at("operation").get<std::string>();
        if (operation == "topic.reply") {
            receipt["state"] = "unknown";
            return receipt;
        }
        receipt["state"] = "completed";
        receipt["result"] = ForumJson::object();
        receipt["result"]["disposition"] = operation == "user.block" ? "blocked" : "unblocked";
        receipt["result"]["profile_id"] = request.at("body").at("profile_id");
        return receipt;
    };
    ForumJson block = ForumJson::object();
    block["profile_id"] = kOtherOwner.toStdString();
    waitForTask(controller->submit(controller->prepareDirect(QStringLiteral("user.block"), block)));
    EXPECT_EQ(controller->notice(), QStringLiteral("The block was recorded."));
    EXPECT_TRUE(controller->recentBlocks().contains(kOtherOwner));
    waitForTask(controller->submit(controller->prepareDirect(QStringLiteral("user.unblock"), block)));
    EXPECT_FALSE(controller->recentBlocks().contains(kOtherOwner));

    // A reply left unresolved by one account is not the other account's.
    waitForTask(controller->submit(controller->prepareDirect(QStringLiteral("topic.reply"), replyBody())));
    ASSERT_EQ(controller->pending().size(), 1);
    EXPECT_EQ(controller->pending().first().state(), "unknown");
    transport->changeAccount(true, QStringLiteral("another-account-42"));
    ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value() && !controller->busy(); }));
    EXPECT_EQ(outcome(controller->checkReceipt(controller->pending().first().id())), QStringLiteral("session_changed"));
    // Under the first account the same text would be matched to the stored request. Here the owner
    // differs, so it becomes a second pending request with its own owner.
    waitForTask(controller->submit(controller->prepareDirect(QStringLiteral("topic.reply"), replyBody())));
    EXPECT_EQ(controller->pending().size(), 2);
    EXPECT_EQ(controller->pending().last().owner(), "another-account-42");
}

TEST_F(ForumControllerTest, ADraftKeepsTheAccountThatStartedIt)
{
    startSaving();
    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody()));
    transport->changeAccount(true, QStringLiteral("another-account-42"));
    ASSERT_TRUE(spinUntil([this] { return controller->profile().has_value() && !controller->busy(); }));
    // The second account edits the draft: the revision goes from 1 to 2, but the owner stays the
    // one who started it.
    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody("Edited")));
    EXPECT_EQ(controller->drafts().front().owner(), kOwner);
    EXPECT_EQ(controller->drafts().front().revision(), 2);
}

TEST_F(ForumControllerTest, TheForumIsClosedOnlyWithNothingLeftOnTheDevice)
{
    FakeForumService publicForum;
    // The public read is refused as disabled. With nobody signed in and nothing stored, the forum
    // then counts as closed.
    publicForum.pushPublic(FakeForumService::Answer::error(403, QStringLiteral("public_read_disabled")));
    PublicForumReaderOptions readerOptions;
    readerOptions.endpoint = publicForum.publicEndpoint();
    readerOptions.lifecycle = lifecycle;
    readerOptions.clock = clock;
    transport->signedIn = false;
    ForumController::Options options{.preferences = preferences, .custodyChain = chain, .lifecycle = lifecycle,
                                     .clock = clock, .random = std::make_shared<SeededRandom>(5)};
    ForumController closedForum(false, std::make_shared<PublicForumReader>(readerOptions), transport, options);
    waitForTask(closedForum.initialize());
    EXPECT_TRUE(closedForum.closed());
    EXPECT_FALSE(closedForum.showLocalSaving());

    ForumCustodyStore otherWindow(preferences, chain);
    waitForTask(otherWindow.load());
    // A single request without a draft is enough for the forum not to count as closed. It is
    // written through another store, so the controller is told to reload before the result is
    // checked.
    waitForTask(otherWindow.save({}, {ForumPending(replyBody(), std::nullopt, QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"),
                                                   QStringLiteral("topic.reply"), kOwner)}));
    waitForTask(closedForum.reloadLocalData());
    EXPECT_FALSE(closedForum.closed());
    EXPECT_TRUE(closedForum.showLocalSaving());
}

TEST_F(ForumControllerTest, ClearingWhileASignedInReadRunsDoesNothing)
{
    startSaving();
    waitForTask(controller->updateDraft(QStringLiteral("reply:11"), QStringLiteral("topic.reply"), replyBody()));
    transport->hold = true;
    waitForTask(controller->refresh());
    // No spin is needed, as the controller is busy by the time the refresh task ends. Clearing
    // then returns without doing its work and leaves both the draft in memory and the stored copy.
    ASSERT_TRUE(controller->busy());
    waitForTask(controller->clearLocalData());
    EXPECT_EQ(controller->drafts().size(), 1u);
    EXPECT_TRUE(stored().contains(QStringLiteral("reply:11")));
}
