/*
 * Checks the parsing of account and guest-claim answers, then the behaviour of AccountService
 * itself. The first three tests walk tables of JSON through the parsers and validator with no
 * server involved. The later ones build an AccountWorld, start it, and drive a service against its
 * fake RPCs, server, storage and browser. Several of those begin a coroutine and act on the
 * service before waiting for it, since overlap between refresh, sign-in, sign-out, cancel and
 * disposal is what they examine. Queued replies and failure switches have to be set before the
 * call they are meant to affect.
 */
#include "services/account/account_exceptions.h"
#include "services/account/account_service.h"
#include "services/backend/nakama_exceptions.h"
#include "support/account_world.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Turns the result of a read into one string that a table can compare. Only
// NakamaProtocolException is caught, so a parser that throws another type ends the test instead of
// matching a row.
QString protocolFailure(const std::function<void()> &read)
{
    try {
        read();
    } catch (const NakamaProtocolException &error) {
        return error.message();
    }
    // The angle brackets keep this marker apart from the real messages, so a row expecting a
    // failure cannot pass when nothing was thrown.
    return QStringLiteral("<accepted>");
}

const QString kInvalidAccount = QStringLiteral("Nakama returned an invalid account response.");
const QString kInvalidClaim = QStringLiteral("Nakama returned an invalid guest claim.");
const QString kInvalidExpiry = QStringLiteral("Nakama returned an invalid guest claim expiry.");
const QDateTime kNow = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

// Builds an answer that is valid apart from what the caller passes in. Without a token it uses 64
// lower-case hex digits, so an expiry row can fail only on its expiry.
Json claimAnswer(const QString &expiresAt, const char *token = nullptr)
{
    Json answer = Json::parse(R"({"contract_version":1,"app_id":"tamsel"})");
    answer["claim_token"] = token ? std::string(token) : std::string(64, 'c');
    answer["expires_at"] = expiresAt.toStdString();
    return answer;
}

} // namespace

TEST(ParsePlatformAccount, TableOfAnswers)
{
    // The first two rows are the accepted pairs, guest with false and oidc with true. Each later
    // row changes one thing in one of them: a crossed pair, an added or missing key, or a wrong
    // type or value. The version must be an integer, so 1.0 is refused although it equals 1.
    const struct {
        const char *json;
        QString outcome;
    } cases[] = {
        {R"({"contract_version":1,"app_id":"tamsel","account_kind":"guest","recoverable":false})", QStringLiteral("guest")},
        {R"({"contract_version":1,"app_id":"tamsel","account_kind":"oidc","recoverable":true})", QStringLiteral("recoverable")},
        {R"({"contract_version":1,"app_id":"tamsel","account_kind":"oidc","recoverable":false})", kInvalidAccount},
        {R"({"contract_version":1,"app_id":"tamsel","account_kind":"guest","recoverable":true})", kInvalidAccount},
        {R"({"contract_version":1,"app_id":"tamsel","account_kind":"guest","recoverable":false,"x":1})", kInvalidAccount},
        {R"({"contract_version":1.0,"app_id":"tamsel","account_kind":"guest","recoverable":false})", kInvalidAccount},
        {R"({"contract_version":"1","app_id":"tamsel","account_kind":"guest","recoverable":false})", kInvalidAccount},
        {R"({"contract_version":2,"app_id":"tamsel","account_kind":"guest","recoverable":false})", kInvalidAccount},
        {R"({"contract_version":1,"app_id":"other","account_kind":"guest","recoverable":false})", kInvalidAccount},
        {R"({"contract_version":1,"app_id":"tamsel","account_kind":"email","recoverable":false})", kInvalidAccount},
        {R"({"contract_version":1,"app_id":"tamsel","account_kind":"guest","recoverable":"false"})", kInvalidAccount},
        {R"({"contract_version":1,"app_id":"tamsel","account_kind":"guest"})", kInvalidAccount},
    };
    for (const auto &c : cases) {
        // The lambda throws on success too, carrying the parsed kind as the message. That lets a
        // single string comparison cover accepted and refused rows; without the throw, both
        // accepted kinds would read "<accepted>".
        QString outcome = protocolFailure([&] {
            const auto snapshot = parsePlatformAccount(Json::parse(c.json));
            throw NakamaProtocolException(snapshot.kind == PlatformAccountKind::guest ? QStringLiteral("guest")
                                                                                       : QStringLiteral("recoverable"));
        });
        EXPECT_EQ(outcome, c.outcome) << c.json;
    }
}

TEST(ParsePreparedGuestClaim, TableOfAnswers)
{
    // The expiry must lie after kNow and at most 660 seconds ahead. With kNow at 12:00:00,
    // 12:00:01 and 12:11:00 pass, while 12:00:00 and 12:11:01 fail. The offset row, 13:05+01:00,
    // is 12:05 UTC and so 300 seconds ahead; reading it as UTC would make it 3900 and refuse it. A
    // string that is no usable time gives the expiry message, but an expiry of the wrong JSON type
    // gives the general claim message.
    const struct {
        const char *name;
        Json answer;
        QString outcome;
    } cases[] = {
        {"expires in 660 s", claimAnswer(kNow.addSecs(660).toString(Qt::ISODate)), QStringLiteral("<accepted>")},
        {"expires in 1 s", claimAnswer(kNow.addSecs(1).toString(Qt::ISODate)), QStringLiteral("<accepted>")},
        {"with an offset", claimAnswer(QStringLiteral("2026-01-15T13:05:00+01:00")), QStringLiteral("<accepted>")},
        {"expires in 661 s", claimAnswer(kNow.addSecs(661).toString(Qt::ISODate)), kInvalidExpiry},
        {"already expired", claimAnswer(kNow.addSecs(-1).toString(Qt::ISODate)), kInvalidExpiry},
        {"expires now", claimAnswer(kNow.toString(Qt::ISODate)), kInvalidExpiry},
        {"no date-time", claimAnswer(QStringLiteral("soon")), kInvalidExpiry},
        {"upper-case token", claimAnswer(kNow.addSecs(60).toString(Qt::ISODate),
                                          "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"), kInvalidClaim},
        {"short token", claimAnswer(kNow.addSecs(60).toString(Qt::ISODate), "abc"), kInvalidClaim},
        {"extra key", [] { Json a = claimAnswer(kNow.addSecs(60).toString(Qt::ISODate)); a["x"] = 1; return a; }(), kInvalidClaim},
        {"version 1.0", [] { Json a = claimAnswer(kNow.addSecs(60).toString(Qt::ISODate)); a["contract_version"] = 1.0; return a; }(), kInvalidClaim},
        {"other app", [] { Json a = claimAnswer(kNow.addSecs(60).toString(Qt::ISODate)); a["app_id"] = "x"; return a; }(), kInvalidClaim},
        {"expiry a number", [] { Json a = claimAnswer(kNow.addSecs(60).toString(Qt::ISODate)); a["expires_at"] = 60; return a; }(), kInvalidClaim},
    };
    for (const auto &c : cases)
        EXPECT_EQ(protocolFailure([&] { parsePreparedGuestClaim(c.answer, kNow); }), c.outcome) << c.name;
    // The table throws the parsed value away, so this checks separately that the token comes back
    // unchanged.
    EXPECT_EQ(parsePreparedGuestClaim(claimAnswer(kNow.addSecs(5).toString(Qt::ISODate)), kNow).claimToken,
              QString(64, QLatin1Char('c')));
}

TEST(ValidGuestClaimResult, TableOfAnswers)
{
    // The valid baseline. Rows describe only their edit to it, which keeps the reason for each
    // refusal to a single field.
    const Json good = Json::parse(
        R"({"contract_version":1,"app_id":"tamsel","ok":true,"merged":true,"duplicate":false,
            "merge_contract":"local_install_state_preserved_v1",
            "merge_result_hash":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"})");
    // A duplicate claim still counts as valid, but the field has to be present and boolean. The
    // upper-case hash keeps its 64 characters (63 plus 1), so it is refused for its case and not
    // for its length.
    const struct {
        const char *name;
        std::function<void(Json &)> edit;
        bool valid;
    } cases[] = {
        {"as sent", [](Json &) {}, true},
        {"a duplicate", [](Json &a) { a["duplicate"] = true; }, true},
        {"not merged", [](Json &a) { a["merged"] = false; }, false},
        {"not ok", [](Json &a) { a["ok"] = false; }, false},
        {"duplicate not a boolean", [](Json &a) { a["duplicate"] = "no"; }, false},
        {"upper-case hash", [](Json &a) { a["merge_result_hash"] = std::string(63, 'a') + "A"; }, false},
        {"other contract", [](Json &a) { a["merge_contract"] = "v2"; }, false},
        {"extra key", [](Json &a) { a["extra"] = 1; }, false},
        {"missing key", [](Json &a) { a.erase("duplicate"); }, false},
    };
    for (const auto &c : cases) {
        // A fresh copy for each row, otherwise the edits would pile up and later rows would fail
        // for an earlier reason.
        Json answer = good;
        c.edit(answer);
        EXPECT_EQ(validGuestClaimResult(answer), c.valid) << c.name;
    }
}

class AccountServiceProbe {
public:
    static QString idempotencyKey(AccountService &account) { return account._randomIdempotencyKey(); }
};

TEST(AccountService, IdempotencyKeysAre43Base64UrlCharacters)
{
    AccountWorld world;
    world.start();
    // The pattern leaves no room for "=" padding. 43 is the length that 32 bytes take in unpadded
    // base64url: 256 bits at 6 per character, rounded up.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const QString first = AccountServiceProbe::idempotencyKey(*world.account);
    EXPECT_TRUE(pattern.match(first).hasMatch()) << first.toStdString();
    // A second call must give a new key; reuse within one sign-in is up to the code that holds the
    // key.
    EXPECT_NE(AccountServiceProbe::idempotencyKey(*world.account), first);
}

TEST(AccountService, ABuildWithoutSignInIsUnavailable)
{
    AccountWorld world;
    world.start();
    AccountServiceOptions options = world.accountOptions();
    // An empty redirect URI is the one difference from the world's normal options, and it is
    // enough to make sign-in count as not configured.
    options.redirectUri.clear();
    AccountService account(world.session, options);
    // Attached before initialize(), so the move to unavailable is counted.
    QSignalSpy spy(&account, &AccountService::kindChanged);
    waitForTask(account.initialize());
    EXPECT_EQ(account.snapshot().kind, PlatformAccountKind::unavailable);
    EXPECT_EQ(account.kindName(), QStringLiteral("unavailable"));
    EXPECT_EQ(spy.count(), 1);
    // initialize() reports the missing configuration through the kind, whereas refresh() throws.
    // Another exception type would escape this catch and fail the test.
    try {
        waitForTask(account.refresh());
        ADD_FAILURE() << "refresh succeeded";
    } catch (const NakamaConfigurationException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Account sign-in is not configured for this build."));
    }
    // Neither call reached the server, so the decision is made locally.
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kAccount), 0);
}

TEST(AccountService, AFailedFirstLoadLeavesItsTextAndTheKindUnknown)
{
    AccountWorld world;
    world.start();
    // Valid JSON with the wrong keys, so the load fails in parsing and not in transport. It is
    // queued once, which leaves the later refresh to get the fake's usual answer.
    world.rpcs.queueReply(FakeAccountRpcs::kAccount, FakeGameServer::RpcReply::ok(QStringLiteral("{\"x\":1}")));
    // The failed load must not throw out of initialize(); it shows only in the kind and the error
    // text.
    waitForTask(world.account->initialize());
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::unknown);
    EXPECT_EQ(world.account->errorText(), QStringLiteral("Account status is temporarily unavailable."));

    // The next accepted load clears it.
    EXPECT_EQ(waitForTask(world.account->refresh()).kind, PlatformAccountKind::guest);
    EXPECT_FALSE(world.account->error());
}

TEST(AccountService, ConcurrentRefreshesShareOneLoad)
{
    AccountWorld world;
    world.start();
    QCoro::Task<PlatformAccountSnapshot> first = world.account->refresh();
    // Started before the event loop has run for the first load, so this call finds that load still
    // pending and has to join it.
    QCoro::Task<PlatformAccountSnapshot> second = world.account->refresh();
    EXPECT_EQ(waitForTask(std::move(first)).kind, PlatformAccountKind::guest);
    EXPECT_EQ(waitForTask(std::move(second)).kind, PlatformAccountKind::guest);
    // Equal results alone would not prove sharing, as two separate loads would also both say
    // guest. The call count does.
    EXPECT_EQ(world.rpcs.calls(FakeAccountRpcs::kAccount), 1);
}

TEST(AccountService, ALoadOvertakenByASignInDoesNotOverwriteIt)
{
    AccountWorld world;
    world.start();
    world.browser.mode = ScriptedBrowser::Mode::Nothing;
    QCoro::Task<PlatformAccountSnapshot> load = world.account->refresh();
    world.account->cancelSignIn(); // moves the generation, as a sign-in does
    // The server's answer would have made this guest. Because the generation moved while the load
    // was pending, its result is dropped and the caller gets the current snapshot instead.
    EXPECT_EQ(waitForTask(std::move(load)).kind, PlatformAccountKind::unknown);
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::unknown);
}

TEST(AccountService, ASecondSignOutJoinsTheFirst)
{
    AccountWorld world;
    world.start();
    world.signInAsGuest();
    waitForTask(world.account->initialize());
    world.accountSpy->clear();
    QCoro::Task<> first = world.account->signOut();
    EXPECT_TRUE(world.account->busy());
    // The kind is withdrawn as soon as signOut() is called, before anything is awaited, so nobody
    // sees the old account during the sign-out.
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::unknown);
    QCoro::Task<> second = world.account->signOut();
    waitForTask(std::move(first));
    waitForTask(std::move(second));
    // Both tasks finish, yet the server hears of one logout.
    EXPECT_EQ(world.server.count(FakeGameServer::pathOf(FakeGameServer::Route::Logout)), 1);
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::guest);
    EXPECT_FALSE(world.account->busy());
}

TEST(AccountService, AFailedSignOutRestoresTheKindAndSaysSo)
{
    AccountWorld world;
    world.start();
    world.signInAsGuest();
    waitForTask(world.account->initialize());
    // Deletes and writes both fail, so the stored session can be neither removed nor overwritten.
    world.storage.failDeletes = true;
    world.storage.failWrites = true;
    EXPECT_TRUE(failureOf(world.account->signOut()));
    // Sign-out sets the kind to unknown at its start, so guest here means that the earlier kind
    // was put back.
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::guest);
    EXPECT_EQ(world.account->errorText(),
              QStringLiteral("Sign-out could not clear this device securely. Please try again."));
    EXPECT_FALSE(world.account->busy());

    // A later sign-out runs the session's sign-out again.
    world.storage.failDeletes = false;
    world.storage.failWrites = false;
    waitForTask(world.account->signOut());
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::guest);
    EXPECT_FALSE(world.account->error());
}

TEST(AccountService, ASignOutDuringASignInCancelsItAndWins)
{
    AccountWorld world;
    world.start();
    world.signInAsGuest();
    waitForTask(world.account->initialize());
    world.browser.mode = ScriptedBrowser::Mode::Nothing;
    Completion<void> signIn;
    // Runs the sign-in in the background and keeps its outcome in signIn. Waiting for it directly
    // would block, as this browser never answers.
    completeFrom<void>(world.account->signIn(), signIn);
    // Makes sure the sign-in has got as far as the browser before the sign-out interrupts it.
    ASSERT_TRUE(spinUntil([&] { return !world.browser.opened.isEmpty(); }));

    QList<bool> busyHeard;
    QObject::connect(world.account.get(), &AccountService::busyChanged,
                     [&] { busyHeard.append(world.account->busy()); });
    waitForTask(world.account->signOut());
    // The cancelled sign-in may finish unwinding after the sign-out returns, so it is waited for
    // separately.
    ASSERT_TRUE(spinUntil([&] { return signIn.isDone(); }));
    EXPECT_THROW(signIn.get(), AccountSignInCancelledException);
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::guest);
    EXPECT_FALSE(world.account->busy());
    // Cleared by the cancel, set for the sign-out, cleared at its end.
    ASSERT_GE(busyHeard.size(), 3);
    EXPECT_FALSE(busyHeard.first());
    EXPECT_TRUE(busyHeard.at(1));
    // Checks the last entry and not index 2, because further notifications are allowed in between.
    EXPECT_FALSE(busyHeard.last());
}

TEST(AccountService, ASignOutDisposedMidwayTellsNobody)
{
    AccountWorld world;
    world.start();
    world.signInAsGuest();
    waitForTask(world.account->initialize());
    QCoro::Task<> signingOut = world.account->signOut();
    world.account->dispose();
    // Cleared after dispose(), so the count below covers only what the unfinished sign-out does
    // afterwards.
    world.accountSpy->clear();
    // The task still has to run to its end without throwing, even though its service was disposed.
    waitForTask(std::move(signingOut));
    // The kind stays as the start of the sign-out left it; the finishing step must not publish
    // guest on a disposed service.
    EXPECT_EQ(world.account->snapshot().kind, PlatformAccountKind::unknown);
    EXPECT_EQ(world.accountSpy->count(), 0);
}
