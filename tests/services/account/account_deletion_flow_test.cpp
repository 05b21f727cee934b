/*
 * Checks the deletion of an account: start() stores a request and opens the account page, finish()
 * asks the server to complete it and turns the answer into an outcome. ScriptedFlow replaces the
 * callbacks with lambdas, so that each answer and failure can be set up alone; SignedInWorld runs
 * the same flow over fake identity and game servers. What ties the tests together is the stored
 * request: it is dropped on a final outcome or when it is too old, and kept when a later finish()
 * could still succeed.
 */
#include "services/account/account_deletion_flow.h"

#include "services/account/system_browser_page.h"
#include "services/backend/nakama_exceptions.h"
#include "services/backend/rpc_error.h"
#include "support/account_world.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using Outcome = AccountDeletionOutcome;

const QString kRequest = QString::fromLatin1(AccountDeletionFlow::kRequestKey);
const QString kStarted = QString::fromLatin1(AccountDeletionFlow::kStartedKey);
const QString kPlayer = QString::fromLatin1(AccountDeletionFlow::kPlayerKey);

// A refusal carries its cause as JSON in the message; finish() tells refusals apart by it together
// with the code.
QString refusalMessage(const char *cause)
{
    return QStringLiteral(R"({"cause":"%1"})").arg(QLatin1String(cause));
}

// A flow over scripted callbacks and a clock of our own.
struct ScriptedFlow {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    // What the completion RPC does: answer, or throw.
    std::function<Json()> complete = [] { return Json::parse(R"({"deleted":true})"); };
    std::optional<QString> localUser = QStringLiteral("user-1");
    // True: the player is gone; false: still there; no value: cannot tell. A test may also let it
    // throw.
    std::function<std::optional<bool>()> gone = [] { return std::optional<bool>(true); };
    bool opens = true;
    QList<Json> completions;
    QStringList goneAsked;
    QList<QUrl> opened;

    // The callbacks capture this, so the ScriptedFlow has to outlive the flow and stay where it
    // is. They read the fields when called, so a test can change an answer after make().
    std::unique_ptr<AccountDeletionFlow> make(const QString &origin = QStringLiteral("https://id.example.org"))
    {
        AccountDeletionCallbacks callbacks;
        callbacks.completeDeletion = [this](Json payload) -> QCoro::Task<Json> {
            // Noted before complete() runs, so a call that ends in a throw is counted too.
            completions.append(payload);
            co_return complete();
        };
        callbacks.localUserId = [this]() -> QCoro::Task<std::optional<QString>> { co_return localUser; };
        callbacks.openPage = [this](QUrl url) -> QCoro::Task<bool> {
            opened.append(url);
            co_return opens;
        };
        callbacks.playerGone = [this](QString id) -> QCoro::Task<std::optional<bool>> {
            goneAsked.append(id);
            co_return gone();
        };
        return std::make_unique<AccountDeletionFlow>(callbacks, origin, preferences, clock,
                                                     std::make_shared<SeededRandom>(5));
    }
    // The player key is left out, because a request may be stored without one. The result is false
    // as soon as either of the two is missing.
    bool keysPresent() const
    {
        return preferences->getString(kRequest).has_value() && preferences->getInt(kStarted).has_value();
    }
};

} // namespace

TEST(AccountDeletionFlow, StartKeepsTheRequestAndOpensTheAccountPage)
{
    ScriptedFlow scripted;
    auto flow = scripted.make();
    ASSERT_TRUE(flow->available());
    EXPECT_TRUE(waitForTask(flow->start()));

    const QString id = scripted.preferences->getString(kRequest).value_or(QString());
    EXPECT_EQ(id.size(), 43);
    EXPECT_FALSE(id.contains(QLatin1Char('=')));
    EXPECT_EQ(scripted.preferences->getInt(kStarted), scripted.clock->nowUtc().toMSecsSinceEpoch());
    EXPECT_EQ(scripted.preferences->getString(kPlayer), QStringLiteral("user-1"));
    ASSERT_EQ(scripted.opened.size(), 1);
    const QUrl page = scripted.opened.first();
    EXPECT_EQ(page.toString(QUrl::RemoveQuery), QStringLiteral("https://id.example.org/account/delete"));
    const auto items = QUrlQuery(page).queryItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("app"), QStringLiteral("tamsel")));
    // The page gets the very id that was stored, so the confirmation given there and the later
    // finish() speak of the same request.
    EXPECT_EQ(items[1], qMakePair(QStringLiteral("request"), id));
    EXPECT_EQ(flow->pendingRequest(), id);

    // Without a local player the key is left out.
    scripted.localUser.reset();
    // A second start() has to remove the stored "user-1" too, or a later check would ask about a
    // player this request was not started for.
    waitForTask(flow->start());
    EXPECT_FALSE(scripted.preferences->getString(kPlayer));
}

TEST(AccountDeletionFlow, AnOriginThatIsNotHttpsOffersNothing)
{
    ScriptedFlow scripted;
    auto flow = scripted.make(QStringLiteral("http://id.example.org"));
    EXPECT_FALSE(flow->available());
    EXPECT_FALSE(waitForTask(flow->start()));
    EXPECT_TRUE(scripted.opened.isEmpty());
    EXPECT_FALSE(scripted.keysPresent());
}

TEST(AccountDeletionFlow, ARequestIsPendingForThirtyMinutes)
{
    // The limit itself still counts: 30 * 60 * 1000 = 1,800,000 ms is pending, 1,800,001 is not. A
    // negative age means the clock went back after the start, here by one second, and such a
    // request is dropped as well.
    const struct {
        const char *name;
        qint64 ageMs;
        bool pending;
    } cases[] = {
        {"just started", 0, true},
        {"30 minutes", 30 * 60 * 1000, true},
        {"30 minutes and 1 ms", 30 * 60 * 1000 + 1, false},
        {"31 minutes", 31 * 60 * 1000, false},
        {"in the future", -1000, false},
    };
    for (const auto &c : cases) {
        ScriptedFlow scripted;
        auto flow = scripted.make();
        waitForTask(flow->start());
        scripted.clock->advance(std::chrono::milliseconds(c.ageMs));
        // Asking is what drops a stale request, so this line has to stand before the checks of the
        // keys.
        EXPECT_EQ(flow->pendingRequest().has_value(), c.pending) << c.name;
        EXPECT_EQ(scripted.keysPresent(), c.pending) << c.name;
        EXPECT_EQ(scripted.preferences->getString(kPlayer).has_value(), c.pending) << c.name;
    }
}

// Code and cause have to match together: identity_conflict means another account with code 7, but
// with code 13 it is just unavailable. After unauthenticated, forbidden or an expired sign-in the
// refusal alone does not settle it, so the flow asks whether the player is gone, and a check that
// fails or cannot tell counts as unavailable.
TEST(AccountDeletionFlow, FinishTurnsEachAnswerIntoOneOutcome)
{
    const auto refusal = [](int code, const char *cause) {
        return [code, cause]() -> Json { throw PlatformRpcException(code, refusalMessage(cause)); };
    };
    // An empty gone leaves the default, which says the player is gone; askedGone = false then
    // shows that the flow did not ask. keptPending is false only for deleted and otherAccount,
    // where this request has nothing left to finish.
    const struct {
        const char *name;
        std::function<Json()> complete;
        std::function<std::optional<bool>()> gone;
        Outcome outcome;
        bool keptPending;
        bool askedGone;
    } cases[] = {
        {"deleted true", [] { return Json::parse(R"({"deleted":true})"); }, {}, Outcome::deleted, false, false},
        {"deleted false", [] { return Json::parse(R"({"deleted":false})"); }, {}, Outcome::unavailable, true, false},
        {"deleted as text", [] { return Json::parse(R"({"deleted":"true"})"); }, {}, Outcome::unavailable, true, false},
        {"an empty answer", [] { return Json::object(); }, {}, Outcome::unavailable, true, false},
        {"identity_rejected", refusal(7, "identity_rejected"), {}, Outcome::notFinished, true, false},
        {"identity_conflict", refusal(7, "identity_conflict"), {}, Outcome::otherAccount, false, false},
        {"a cause with another code", refusal(13, "identity_conflict"), {}, Outcome::unavailable, true, false},
        {"unavailable server", refusal(14, "database_unavailable"), {}, Outcome::unavailable, true, false},
        {"unauthenticated, player gone", refusal(16, "unauthenticated"), [] { return std::optional<bool>(true); },
         Outcome::deleted, false, true},
        {"unauthenticated, player still there", refusal(16, "unauthenticated"),
         [] { return std::optional<bool>(false); }, Outcome::stillOnServer, true, true},
        {"unauthenticated, cannot tell", refusal(16, "unauthenticated"), [] { return std::optional<bool>(); },
         Outcome::unavailable, true, true},
        {"unauthenticated, the check fails", refusal(16, "unauthenticated"),
         []() -> std::optional<bool> { throw NakamaProtocolException(QStringLiteral("x")); }, Outcome::unavailable,
         true, true},
        // "forbidden" does not say the player is gone: the server is asked.
        {"forbidden, player gone", refusal(7, "forbidden"), [] { return std::optional<bool>(true); },
         Outcome::deleted, false, true},
        {"forbidden, player still there", refusal(7, "forbidden"), [] { return std::optional<bool>(false); },
         Outcome::stillOnServer, true, true},
        {"forbidden, cannot tell", refusal(7, "forbidden"), [] { return std::optional<bool>(); },
         Outcome::unavailable, true, true},
        {"expired sign-in, player gone", []() -> Json { throw NakamaSessionExpiredException(); },
         [] { return std::optional<bool>(true); }, Outcome::deleted, false, true},
        {"the way there failed", []() -> Json { throw NakamaProtocolException(QStringLiteral("no answer")); }, {},
         Outcome::unavailable, true, false},
        {"the account changed", []() -> Json { throw NakamaSessionChangedException(); }, {}, Outcome::unavailable,
         true, false},
    };
    for (const auto &c : cases) {
        ScriptedFlow scripted;
        scripted.complete = c.complete;
        // Calling an empty std::function throws, so the default stays unless the row has its own.
        if (c.gone)
            scripted.gone = c.gone;
        auto flow = scripted.make();
        waitForTask(flow->start());
        // Read before finish(), which removes the request on a final outcome.
        const QString id = *flow->pendingRequest();
        EXPECT_EQ(waitForTask(flow->finish()), c.outcome) << c.name;
        EXPECT_EQ(scripted.keysPresent(), c.keptPending) << c.name;
        EXPECT_EQ(!scripted.goneAsked.isEmpty(), c.askedGone) << c.name;
        // One finish() sends one completion, also when it fails: the flow does not try again by
        // itself.
        ASSERT_EQ(scripted.completions.size(), 1) << c.name;
        EXPECT_EQ(scripted.completions.first(), Json({{"request", id.toStdString()}})) << c.name;
    }
}

TEST(AccountDeletionFlow, ARefusalWithoutAStoredPlayerKeepsTheRequest)
{
    ScriptedFlow scripted;
    // The scripted gone would answer true, so an outcome of deleted here would mean the flow had
    // asked without knowing whom to ask about.
    scripted.localUser.reset();
    scripted.complete = []() -> Json { throw PlatformRpcException(16, refusalMessage("unauthenticated")); };
    auto flow = scripted.make();
    waitForTask(flow->start());
    EXPECT_EQ(waitForTask(flow->finish()), Outcome::unavailable);
    EXPECT_TRUE(scripted.goneAsked.isEmpty());
    EXPECT_TRUE(scripted.keysPresent());
}

TEST(AccountDeletionFlow, NothingPendingIsNoneStarted)
{
    ScriptedFlow scripted;
    auto flow = scripted.make();
    // No request was started, so neither call reaches the server; finishIfPending() then gives no
    // outcome at all, unlike finish().
    EXPECT_EQ(waitForTask(flow->finish()), Outcome::noneStarted);
    EXPECT_FALSE(waitForTask(flow->finishIfPending()));
    EXPECT_TRUE(scripted.completions.isEmpty());
}

TEST(AccountDeletionSupported, OnlyAnExactTrueCounts)
{
    // Text, a number, a capabilities value that is no object and a top level array give false
    // instead of throwing. Members beside account_deletion do not matter.
    const struct {
        const char *json;
        bool supported;
    } cases[] = {
        {R"({"capabilities":{"account_deletion":true}})", true},
        {R"({"capabilities":{"account_deletion":true,"other":1},"version":"3"})", true},
        {R"({"capabilities":{"account_deletion":false}})", false},
        {R"({"capabilities":{"account_deletion":"true"}})", false},
        {R"({"capabilities":{"account_deletion":1}})", false},
        {R"({"capabilities":{}})", false},
        {R"({"capabilities":true})", false},
        {R"({})", false},
        {R"([])", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(accountDeletionSupported(Json::parse(c.json)), c.supported) << c.json;
}

// The whole road: a signed-in user deletes the account on the provider's page
// in the (scripted) system browser, comes back, and the game server finishes
// it; and the paths on which the request must survive.
namespace {

struct SignedInWorld : AccountWorld {
    SignedInWorld()
    {
        // The order counts: the guest session comes first, then the account signs in, and player
        // is read last so that it names the user current after sign-in.
        start();
        signInAsGuest();
        waitForTask(account->initialize());
        waitForTask(account->signIn());
        player = currentUser();
    }

    std::unique_ptr<AccountDeletionFlow> flow()
    {
        // The lambdas hold copies of the session and channels rather than the world, so after a
        // restart a new flow has to be made to pick up the current ones.
        AccountDeletionCallbacks callbacks;
        auto nakama = session;
        auto browserChannels = channels;
        callbacks.completeDeletion = [nakama](Json payload) -> QCoro::Task<Json> {
            QCoro::Task<Json> call = nakama->rpc(FakeAccountRpcs::kCompleteDeletion, std::move(payload));
            co_return co_await std::move(call);
        };
        callbacks.localUserId = [nakama]() { return nakama->localUserId(); };
        callbacks.openPage = [browserChannels](QUrl url) { return openInSystemBrowser(browserChannels, url); };
        // playerExists() gives a plain yes or no, so this callback never returns an empty value; a
        // failure reaches the flow as an exception.
        callbacks.playerGone = [nakama](QString id) -> QCoro::Task<std::optional<bool>> {
            QCoro::Task<bool> asking = nakama->playerExists(id);
            co_return !(co_await std::move(asking));
        };
        return std::make_unique<AccountDeletionFlow>(callbacks, idp.issuer(), preferences, clock,
                                                     std::make_shared<SeededRandom>(++seed));
    }

    // What the person does on the provider's page: confirm this request.
    void confirmOnPage()
    {
        // The request id is taken from the page that was fetched, not from the flow. The page must
        // have arrived by then: on failure ASSERT_FALSE leaves only this method, and the test runs
        // on.
        const auto pages = idp.requestsTo(QStringLiteral("/account/delete"));
        ASSERT_FALSE(pages.isEmpty());
        const QString request = pages.last().query().queryItemValue(QStringLiteral("request"));
        rpcs.confirmDeletion(request, player);
    }

    QString player;
};

} // namespace

TEST(AccountDeletionJourney, AConfirmedDeletionRemovesThePlayer)
{
    SignedInWorld world;
    auto flow = world.flow();
    ASSERT_TRUE(waitForTask(flow->start()));
    // The page is fetched in its own time, and confirmOnPage() needs that request to be there.
    ASSERT_TRUE(spinUntil([&] { return !world.idp.requestsTo(QStringLiteral("/account/delete")).isEmpty(); }));
    EXPECT_EQ(world.preferences->getString(kPlayer), world.player);
    world.confirmOnPage();

    EXPECT_EQ(waitForTask(flow->finish()), Outcome::deleted);
    EXPECT_FALSE(flow->pendingRequest());
    EXPECT_EQ(world.rpcs.deleted, QStringList{world.player});
}

TEST(AccountDeletionJourney, AnUnconfirmedRequestStaysPendingAndFinishesAfterARestart)
{
    SignedInWorld world;
    auto flow = world.flow();
    ASSERT_TRUE(waitForTask(flow->start()));
    ASSERT_TRUE(spinUntil([&] { return !world.idp.requestsTo(QStringLiteral("/account/delete")).isEmpty(); }));

    // Back before confirming: nothing deleted, still pending.
    EXPECT_EQ(waitForTask(flow->finish()), Outcome::notFinished);
    EXPECT_TRUE(flow->pendingRequest());

    // An answer the app does not know keeps it too.
    world.rpcs.queueReply(FakeAccountRpcs::kCompleteDeletion,
                          FakeGameServer::RpcReply::ok(QStringLiteral(R"({"status":"queued"})")));
    EXPECT_EQ(waitForTask(flow->finish()), Outcome::unavailable);
    EXPECT_TRUE(flow->pendingRequest());

    // So does a failure on the way there (a proxy without the server behind it).
    LoopbackHttpServer::Reply gateway;
    gateway.raw = "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\noops";
    world.server.pushFault(FakeGameServer::Route::Rpc, FakeGameServer::Fault::rawReply(gateway));
    EXPECT_EQ(waitForTask(flow->finish()), Outcome::unavailable);
    EXPECT_TRUE(flow->pendingRequest());

    // The person confirms later; the app was restarted meanwhile.
    world.confirmOnPage();
    // The old flow goes before the world starts again. The new one can know of the request only
    // from the preferences, which outlast the restart.
    flow.reset();
    world.start();
    auto again = world.flow();
    ASSERT_TRUE(again->pendingRequest());
    EXPECT_EQ(waitForTask(again->finishIfPending()), Outcome::deleted);
    EXPECT_FALSE(again->pendingRequest());
    EXPECT_EQ(world.rpcs.deleted, QStringList{world.player});
}

TEST(AccountDeletionJourney, ARequestOfAnotherAccountIsDropped)
{
    SignedInWorld world;
    auto flow = world.flow();
    ASSERT_TRUE(waitForTask(flow->start()));
    ASSERT_TRUE(spinUntil([&] { return !world.idp.requestsTo(QStringLiteral("/account/delete")).isEmpty(); }));
    const QString request =
        world.idp.requestsTo(QStringLiteral("/account/delete")).last().query().queryItemValue(QStringLiteral("request"));
    // The request is confirmed for a different user from the one signed in, so finishing it has to
    // end without deleting either.
    world.rpcs.confirmDeletion(request, world.server.addUser(QStringLiteral("someone")));
    EXPECT_EQ(waitForTask(flow->finish()), Outcome::otherAccount);
    EXPECT_FALSE(flow->pendingRequest());
    EXPECT_TRUE(world.rpcs.deleted.isEmpty());
    EXPECT_TRUE(waitForTask(world.session->playerExists(world.player)));
}
