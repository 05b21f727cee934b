/*
 * Drives the signed-in forum transport against a loopback service and checks what it sends, which
 * answers it accepts and when it drops an exchange. A request passes through the account check,
 * the ensuring of a session, the sending and the reading of the answer, and the tests change the
 * account or session at each of these points. Most use the real session port; those about ensuring
 * use a scripted one that waits for the test. Failures are compared as forum codes, with "ok" for
 * success.
 */
#include "services/forum/forum_transport.h"

#include "config/build_config.h"
#include "services/forum/public_forum_reader.h"
#include "services/platform/app_lifecycle.h"

#include "services/backend/nakama_exceptions.h"
#include "support/fake_account.h"
#include "support/fake_forum_service.h"
#include "support/fixed_day_clock.h"
#include "support/forum_test_util.h"
#include "support/nakama_service_fixture.h"
#include "utils/compact_json.h"

#include <QSignalSpy>

#include <functional>
#include <string_view>

using namespace std::chrono_literals;
using Answer = FakeForumService::Answer;
using Kind = AccountPort::Kind;

namespace {

const QString kNative = QString::fromLatin1(FakeForumService::kNativePath);

ForumJson scopeRead()
{
    return forumJson(R"({"mode":"read","operation":"scope.read"})");
}

ForumJson scopeResult()
{
    return forumJson(R"({"category_ids":[3,7],"avatar_refs":["leaf/01"],"operations":["topic.read","topic.create"]})");
}

// A command of exactly `bytes` bytes of JSON text.
ForumJson commandOfSize(qsizetype bytes)
{
    ForumJson request = forumJson(
        R"({"mode":"command","operation":"topic.reply","request_id":"9b2f4c1e-3a5d-4e6f-8a7b-1c2d3e4f5a6b","body":{"category_id":7,"topic_id":11,"content":""}})");
    // Measured with empty content, the compact text is 148 bytes, so commandOfSize(300) adds 152
    // letters. The letter needs no escaping, so each one adds exactly one byte. The wanted size
    // must not be below the base, or the cast to size_t would turn a negative count into a huge
    // one.
    const qsizetype base = qsizetype(compactJson(request).size());
    request["body"]["content"] = std::string(size_t(bytes - base), 'a');
    return request;
}

// The outcome of a request that must end within a few seconds.
QString codeWithin(QCoro::Task<ForumJson> task)
{
    // A failure becomes its forum code and a normal end becomes "ok", so a test compares one
    // string in either case.
    try {
        waitForTask(std::move(task), 10000);
    } catch (...) {
        return forumCodeOf(std::current_exception());
    }
    return QStringLiteral("ok");
}

// Answers with a head and a first chunk at once and keeps the rest held.
Answer heldAfterFirstChunk(const QString &accountId)
{
    Answer answer = Answer::nativeEnvelope(QStringLiteral("scope.read"), scopeResult(), accountId);
    // The body is cut into bytes 0 to 9, bytes 10 to 19 and the rest. Together they are the same
    // bytes, so the declared length still holds. The last two pieces are held separately, so a
    // test that wants the full answer must call release() twice.
    const QByteArray body = answer.chunks.first().bytes;
    answer.chunks = {{body.left(10)}, {body.mid(10, 10), 0, true}, {body.mid(20), 0, true}};
    return answer;
}

// The session service as a script: ensuring waits until the test answers.
class ScriptedSessions : public SessionPort {
public:
    std::optional<BackendSession> currentSession() const override { return current; }

    QCoro::Task<BackendSession> ensureGuestSession() override
    {
        // Counted before the wait, so a test can see that the transport has reached this point.
        ++ensured;
        // The coroutine waits on its own copy and does not read the member after it is suspended.
        // Copies share one outcome: yield() and fail() settle m_gate, and that wakes the copy.
        Completion<BackendSession> gate = m_gate;
        co_return co_await gate.wait();
    }

    // Settles the waiting call but leaves current alone, so a test can let the ensured session and
    // the current one differ.
    void yield(const BackendSession &session) { m_gate.setValue(session); }
    void fail(std::exception_ptr error) { m_gate.setError(std::move(error)); }
    void changeUser(std::optional<BackendSession> session)
    {
        current = std::move(session);
        emit changed();
    }

    static BackendSession of(const QString &userId, const QString &token)
    {
        BackendSession session;
        session.userId = userId;
        session.token = token;
        return session;
    }

    // Tests assign this directly to swap the session without a changed() signal, so the transport
    // has to notice the difference by itself.
    std::optional<BackendSession> current;
    int ensured = 0;

private:
    Completion<BackendSession> m_gate;
};

} // namespace

class ForumTransportTest : public NakamaServiceFixture {
public:
    void SetUp() override
    {
        NakamaServiceFixture::SetUp();
        start();
        // The fixture keeps ownership, so the deleter of this second pointer must do nothing.
        nakama = std::shared_ptr<NakamaService>(service.get(), [](NakamaService *) {});
        account = std::make_shared<FakeAccount>(service.get());
        sessions = std::make_shared<NakamaSessionPort>(nakama);
        transport = makeTransport(account, sessions);
    }

    // The deadline lies far beyond every wait here, so a guard that is
    // missing shows as a request that never ends rather than a late failure.
    std::unique_ptr<NativeForumTransport> makeTransport(std::shared_ptr<AccountPort> a, std::shared_ptr<SessionPort> s,
                                                       std::chrono::milliseconds timeout = 10min,
                                                       std::shared_ptr<Clock> deadlines = {})
    {
        ForumChannelOptions options;
        options.endpoint = forum.nativeEndpoint();
        options.timeout = timeout;
        options.deadlineClock = std::move(deadlines);
        return std::make_unique<NativeForumTransport>(std::move(a), std::move(s), options);
    }

    void signIn() { waitForTask(account->signIn()); }
    // Needs a current session, since the optional is dereferenced unchecked. The same holds for
    // ok(), which builds its answer for this user.
    QString userId() const { return service->currentSession()->userId; }
    Answer ok() const { return Answer::nativeEnvelope(QStringLiteral("scope.read"), scopeResult(), userId()); }

    // Runs one request on the fixture's transport to its end and gives its code, "ok" when nothing
    // was thrown.
    QString outcome(ForumJson request = scopeRead())
    {
        return forumCodeOf(failureOf(transport->forumRequest(std::move(request))));
    }

    FakeForumService forum;
    std::shared_ptr<NakamaService> nakama;
    std::shared_ptr<FakeAccount> account;
    std::shared_ptr<NakamaSessionPort> sessions;
    std::unique_ptr<NativeForumTransport> transport;
};

TEST_F(ForumTransportTest, SendsTheRequestUnchangedForTheSignedInAccountAndYieldsTheAnswer)
{
    signIn();
    // Copied before the request, so the header below is compared with the token held at the start.
    const BackendSession session = *service->currentSession();
    forum.pushNative(ok());
    const ForumJson request = commandOfSize(300);

    const ForumJson answer = waitForTask(transport->forumRequest(request));

    EXPECT_EQ(answer.at("result"), scopeResult());
    // The request was a topic.reply, yet the answer says scope.read: the transport hands back the
    // operation the forum named and does not match it against the request.
    EXPECT_EQ(answer.at("operation"), "scope.read");
    ASSERT_EQ(forum.requests().size(), 1);
    const RecordedRequest sent = forum.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path(), kNative);
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + session.token.toUtf8());
    EXPECT_EQ(sent.header("X-Tovel-App-Request"), "tamsel-native-v1");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_TRUE(sent.header("Cookie").isEmpty());
    // Compared byte for byte with the compact text, since the size limit is counted on that same
    // text.
    EXPECT_EQ(sent.body, QByteArray::fromStdString(compactJson(request)));
    EXPECT_EQ(transport->inFlightCount(), 0u);
}

TEST_F(ForumTransportTest, AnswersAreCheckedBeforeTheyAreHandedBack)
{
    signIn();
    const QByteArray user = userId().toUtf8();
    // Builds a fresh valid answer for each case, so a case changes only the detail it names and
    // the next one starts from a good answer again.
    const auto envelope = [&user]() {
        return Answer::nativeEnvelope(QStringLiteral("scope.read"), scopeResult(), QString::fromUtf8(user));
    };
    const auto refusal = [](int status, const QByteArray &body) { return Answer::json(status, body); };
    // Blanks after the object keep the JSON valid, so only the size can decide the case. The
    // object with native_read_refused takes 31 bytes, so 4065 blanks bring it to 4096, which is
    // accepted; one more is too many.
    const auto padded = [](const char *code, int bytes) {
        QByteArray body = QByteArray(R"({"error":")") + code + R"("})";
        return body + QByteArray(bytes - body.size(), ' ');
    };
    struct Case {
        const char *name;
        std::function<Answer()> answer;
        const char *code;
    };
    // The table fixes these rules. One JSON content type is needed, with UTF-8 as the only
    // charset, in any case. No-store must appear in some Cache-Control header. A success has
    // status 200 and names the signed-in account, else the code is session_changed. A refusal
    // needs no account id, and its code is passed on only if this channel knows it; anything else
    // becomes forum_unavailable. Sizes are limited to 4096 bytes for a refusal and 2 MiB for a
    // success, both as declared and as received.
    const QList<Case> cases{
        {"valid", envelope, "ok"},
        {"content type with a blank and the charset in capitals",
         [&] { return envelope().withoutHeader("Content-Type").header("Content-Type", "application/json; charset=UTF-8"); },
         "ok"},
        {"content type in capitals", [&] { return envelope().withoutHeader("Content-Type").header("Content-Type", "APPLICATION/JSON"); },
         "ok"},
        {"content type with another charset",
         [&] { return envelope().withoutHeader("Content-Type").header("Content-Type", "application/json; charset=latin1"); },
         "forum_unavailable"},
        {"text/json", [&] { return envelope().withoutHeader("Content-Type").header("Content-Type", "text/json"); },
         "forum_unavailable"},
        {"no content type", [&] { return envelope().withoutHeader("Content-Type"); }, "forum_unavailable"},
        {"content type twice", [&] { return envelope().header("Content-Type", "application/json"); }, "forum_unavailable"},
        {"cache control of only no-cache",
         [&] { return envelope().withoutHeader("Cache-Control").header("Cache-Control", "no-cache"); }, "forum_unavailable"},
        {"no cache control", [&] { return envelope().withoutHeader("Cache-Control"); }, "forum_unavailable"},
        {"no-store in a second cache control header",
         [&] { return envelope().withoutHeader("Cache-Control").header("Cache-Control", "private").header("Cache-Control", " No-Store "); },
         "ok"},
        {"success without an account id", [&] { return envelope().withoutHeader("X-Tovel-Account-Id"); }, "session_changed"},
        {"success for another account",
         [&] { return envelope().withoutHeader("X-Tovel-Account-Id").header("x-tovel-account-id", "another-user"); },
         "session_changed"},
        {"status 201 with an envelope", [&] { Answer a = envelope(); a.status = 201; return a; }, "forum_unavailable"},
        {"rate limit refusal", [&] { return refusal(429, R"({"error":"forum_rate_limited"})"); }, "forum_rate_limited"},
        {"refusal with a public code", [&] { return refusal(429, R"({"error":"public_read_disabled"})"); }, "forum_unavailable"},
        {"refusal whose code is no text", [&] { return refusal(403, R"({"error":7})"); }, "forum_unavailable"},
        {"refusal without an account id and with other members",
         [&] { return refusal(403, R"({"error":"actor_unavailable","detail":"x"})"); }, "actor_unavailable"},
        {"refusal of exactly 4096 bytes", [&] { return refusal(403, padded("native_read_refused", 4096)); },
         "native_read_refused"},
        {"refusal of 4097 bytes", [&] { return refusal(403, padded("native_read_refused", 4097)); }, "forum_unavailable"},
        {"refusal of 4097 bytes without a length",
         [&] { Answer a = refusal(403, padded("native_read_refused", 4097)); a.contentLength.reset(); return a; },
         "forum_unavailable"},
        {"refusal declaring 4097 bytes",
         [&] { Answer a = refusal(403, R"({"error":"native_read_refused"})"); a.contentLength = "4097"; return a; },
         "forum_unavailable"},
        {"success declaring more than 2 MiB", [&] { Answer a = envelope(); a.contentLength = "2097153"; return a; },
         "forum_unavailable"},
        {"success of more than 2 MiB without a length",
         [&] {
             Answer a = envelope();
             // 2097152 blanks are 2 MiB, and the envelope comes on top, so the total is over the
             // limit while the JSON stays valid. With the length removed, only counting the bytes
             // as they arrive can catch it.
             a.chunks.first().bytes += QByteArray(2097152, ' ');
             a.contentLength.reset();
             return a;
         },
         "forum_unavailable"},
        {"length longer than the body", [&] { Answer a = envelope(); a.contentLength = "4000"; return a; },
         "forum_unavailable"},
        {"length shorter than the body", [&] { Answer a = envelope(); a.contentLength = "20"; return a; },
         "forum_unavailable"},
        {"length that is no number", [&] { Answer a = envelope(); a.contentLength = "12ab"; return a; },
         "forum_unavailable"},
        {"body in many small chunks with no length",
         [&] {
             Answer a = envelope();
             const QByteArray body = a.chunks.first().bytes;
             a.chunks.clear();
             // Pieces of seven bytes cut through names and values, so the body can be parsed only
             // once it is joined. The last mid() returns just what is left.
             for (qsizetype i = 0; i < body.size(); i += 7)
                 a.chunks.append({body.mid(i, 7), 2});
             a.contentLength.reset();
             return a;
         },
         "ok"},
        {"body that is no JSON", [&] { return Answer::json(200, "{not json").header("X-Tovel-Account-Id", user); },
         "forum_unavailable"},
        {"body that is a list", [&] { return Answer::json(200, "[1,2]").header("X-Tovel-Account-Id", user); },
         "forum_unavailable"},
        {"body that is no UTF-8",
         [&] { return Answer::json(200, "{\"a\":\"\xff\xfe\"}").header("X-Tovel-Account-Id", user); },
         "forum_unavailable"},
        {"redirect", [&] { return refusal(302, "{}").header("Location", "https://elsewhere.invalid/"); },
         "forum_unavailable"},
    };
    // All cases run on one transport, so a refused answer must leave nothing behind that disturbs
    // the next request.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forum.pushNative(c.answer());
        EXPECT_EQ(outcome(), QString::fromLatin1(c.code));
        EXPECT_EQ(transport->inFlightCount(), 0u);
    }
    // One request for each case: a bad answer is not tried again.
    EXPECT_EQ(forum.requests().size(), cases.size());
}

TEST_F(ForumTransportTest, NothingIsSentWithoutASignedInAccount)
{
    EXPECT_EQ(outcome(), QStringLiteral("authentication_required")); // a guest

    signIn();
    account->set(Kind::recoverable, true); // a sign-in or sign-out running
    EXPECT_EQ(outcome(), QStringLiteral("authentication_required"));

    // The account is first put back to signed in and idle, so that dispose() is the only possible
    // cause of the next refusal.
    account->set(Kind::recoverable, false);
    transport->dispose();
    EXPECT_EQ(outcome(), QStringLiteral("authentication_required"));
    EXPECT_TRUE(forum.requests().isEmpty());
}

TEST_F(ForumTransportTest, ARequestOverTheLimitIsRefusedBeforeAnythingIsSent)
{
    signIn();
    // The limit is 24576 bytes, that is 24 times 1024. This request is one byte over and is
    // refused before sending, so no answer is queued for it; the second one meets the limit
    // exactly and goes out whole.
    EXPECT_EQ(outcome(commandOfSize(24577)), QStringLiteral("invalid_forum_request"));
    EXPECT_TRUE(forum.requests().isEmpty());

    forum.pushNative(ok());
    EXPECT_EQ(outcome(commandOfSize(24576)), QStringLiteral("ok"));
    ASSERT_EQ(forum.requests().size(), 1);
    EXPECT_EQ(forum.requests().first().body.size(), 24576);
}

TEST_F(ForumTransportTest, NoAnswerWithinTheDeadlineIsUnavailableAndEndsTheRequest)
{
    // A deadline shorter than any trip to the server, on a clock that stands
    // still until the server holds the request: only then may it pass.
    auto deadlines = std::make_shared<FixedDayClock>();
    // Held before the request starts, so the one millisecond cannot run out while the connection
    // is still being made.
    deadlines->hold();
    transport = makeTransport(account, sessions, 1ms, deadlines);
    signIn();
    Answer stalled = ok();
    // The head never arrives, so only the deadline can end this request.
    stalled.stallHead = true;
    forum.pushNative(stalled);

    Completion<ForumJson> request;
    // Starts the request without waiting for it and puts its outcome into the completion, which
    // lets the test ask whether it is done while the server holds it.
    completeFrom<ForumJson>(transport->forumRequest(scopeRead()), request);
    ASSERT_TRUE(spinUntil([this] { return forum.requestsTo(kNative).size() == 1; }));
    EXPECT_FALSE(request.isDone()) << "the deadline runs on the transport's clock";
    deadlines->release();

    EXPECT_EQ(forumCodeOf(failureOf(request.wait())), QStringLiteral("forum_unavailable"));
    // Giving up must also close the connection, not just report the failure.
    EXPECT_TRUE(spinUntil([this] { return forum.closedByClient() == 1; }));
    EXPECT_EQ(transport->inFlightCount(), 0u);
}

TEST_F(ForumTransportTest, AnAccountChangeWhileTheAnswerArrivesDropsItAndAbortsAtOnce)
{
    struct Case {
        const char *name;
        // Returns a task because a sign-in or sign-out may go on after its first step. The test
        // looks at the request while that task may still be unfinished.
        std::function<QCoro::Task<>(FakeAccount &)> change;
    };
    const QList<Case> cases{
        {"sign-out", [](FakeAccount &a) { return a.signOut(); }},
        {"a sign-in starting", [](FakeAccount &a) { return a.signIn(); }},
        {"the account kind changing",
         [](FakeAccount &a) -> QCoro::Task<> {
             a.set(Kind::guest, false);
             co_return;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the account signed out, so the next one needs a new sign-in before
        // it can send anything.
        if (!account->isSignedIn())
            signIn();
        // The service counts closed connections over the whole test, so each case looks for one
        // more than before.
        const int closedBefore = forum.closedByClient();
        forum.pushNative(heldAfterFirstChunk(userId()));
        Completion<ForumJson> request;
        completeFrom<ForumJson>(transport->forumRequest(scopeRead()), request);
        // One held answer means that the first piece was released for sending and the rest is kept
        // back, so the change falls in the middle of the exchange.
        ASSERT_TRUE(spinUntil([this] { return forum.holding() == 1; }));

        // The task is kept, not awaited: the change takes effect during this call, and waiting
        // here would let the event loop run and hide a late cancellation.
        QCoro::Task<> change = c.change(*account);
        // Cancelled by the change itself, before the event loop turns again.
        ASSERT_TRUE(request.isDone());
        EXPECT_EQ(forumCodeOf(failureOf(request.wait())), QStringLiteral("session_changed"));
        EXPECT_TRUE(spinUntil([&] { return forum.closedByClient() == closedBefore + 1; }));
        EXPECT_EQ(transport->inFlightCount(), 0u);
        // The change has to finish before the next case asks whether the account is signed in.
        waitForTask(std::move(change));
    }
}

// The account stamp moves without a notice while the answer is on its way:
// wherever the answer is, the next step that reads it drops it.
TEST_F(ForumTransportTest, AStampThatMovesWithoutNoticeDropsTheAnswerWhereverItIs)
{
    struct Case {
        const char *name;
        std::function<Answer(ForumTransportTest &)> answer;
        bool endsTheConnection; // the answer was still coming, so the client closes it
    };
    const QList<Case> cases{
        {"before the headers",
         [](ForumTransportTest &t) {
             Answer answer = t.ok();
             answer.holdHead = true;
             answer.chunks.first().held = true; // released: the head; the body stays held
             return answer;
         },
         true},
        {"between chunks",
         [](ForumTransportTest &t) { return heldAfterFirstChunk(t.userId()); }, // released: one more chunk
         true},
        {"after the last chunk",
         [](ForumTransportTest &t) {
             Answer answer = t.ok();
             answer.contentLength.reset(); // the body ends when the connection closes
             // The whole body is out, but the client cannot know that without a length. Releasing
             // this empty piece lets the server end the connection, so no close by the client is
             // expected in this case.
             answer.chunks.append({QByteArray(), 0, true});
             return answer;
         },
         false},
    };
    signIn();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The held pieces of the last case must be gone first, or the wait for holding() == 1
        // below could be met by the old connection.
        ASSERT_TRUE(spinUntil([this] { return forum.holding() == 0; }));
        const int closedBefore = forum.closedByClient();
        forum.pushNative(c.answer(*this));
        QCoro::Task<ForumJson> request = transport->forumRequest(scopeRead());
        ASSERT_TRUE(spinUntil([this] { return forum.holding() == 1; }));

        // The false argument moves the generation without a signal, so the transport is not told
        // and can find out only by comparing stamps when it next reads.
        account->bumpGeneration(false);
        forum.release();

        // The wait is limited because part of the answer may stay held and the transport's own
        // deadline is ten minutes away: a step that did not compare the stamp would leave the
        // request hanging.
        EXPECT_EQ(codeWithin(std::move(request)), QStringLiteral("session_changed"));
        if (c.endsTheConnection) {
            EXPECT_TRUE(spinUntil([&] { return forum.closedByClient() == closedBefore + 1; }));
        }
    }
}

TEST_F(ForumTransportTest, ANoticeThatChangesNothingKeepsTheExchangeAndIsPassedOn)
{
    signIn();
    QSignalSpy notified(transport.get(), &ForumTransport::changed);
    forum.pushNative(heldAfterFirstChunk(userId()));
    QCoro::Task<ForumJson> request = transport->forumRequest(scopeRead());
    ASSERT_TRUE(spinUntil([this] { return forum.holding() == 1; }));

    // touch() sends the signal while the stamp stays the same. The transport must compare before
    // it cancels, yet still pass the signal on to its own listeners.
    account->touch();
    EXPECT_EQ(notified.count(), 1);
    // Two calls, one for each held piece of the answer.
    forum.release();
    forum.release();

    EXPECT_EQ(forumCodeOf(failureOf(std::move(request))), QStringLiteral("ok"));
}

TEST_F(ForumTransportTest, ATokenRefreshOfTheSameUserWhileEnsuringDoesNotFailTheRequest)
{
    signIn();
    const BackendSession before = *service->currentSession();
    // This leaves 60 seconds of the token's life, less than the 120-second margin, so ensuring the
    // session refreshes it during the request.
    clock->advance(std::chrono::seconds(server.accessLifetime - 60)); // inside the 120-second margin
    forum.pushNative(ok());

    EXPECT_EQ(outcome(), QStringLiteral("ok"));
    EXPECT_EQ(refreshes(), 1);
    const BackendSession after = *service->currentSession();
    EXPECT_EQ(after.userId, before.userId);
    EXPECT_NE(after.token, before.token);
    // The header must carry the token that ensuring produced, not the one that was current when
    // the request began. Only the user has to stay the same.
    EXPECT_EQ(forum.requests().first().header("Authorization"), "Bearer " + after.token.toUtf8());
}

TEST_F(ForumTransportTest, WhatChangesWhileTheSessionIsEnsuredFailsTheRequest)
{
    const BackendSession a = ScriptedSessions::of(QStringLiteral("user-a"), QStringLiteral("token-a"));
    const BackendSession a2 = ScriptedSessions::of(QStringLiteral("user-a"), QStringLiteral("token-a2"));
    const BackendSession b = ScriptedSessions::of(QStringLiteral("user-b"), QStringLiteral("token-b"));
    struct Case {
        const char *name;
        std::optional<BackendSession> before;
        std::function<void(FakeAccount &, ScriptedSessions &, NativeForumTransport &)> meanwhile;
        BackendSession yielded;
        const char *code;
    };
    // A request goes out only if the account stamp is unchanged, the transport is not disposed,
    // and the current session after ensuring belongs to the ensured user. If a user was noted at
    // the start, it must be that one too: with user-a before and user-b after, the request fails
    // even though the ensured and current sessions agree. Having no session at the start is
    // allowed, and so is a new token for the same user.
    const QList<Case> cases{
        {"nothing", a, {}, a, "ok"},
        {"a token refresh of the same user",
         a, [&](FakeAccount &, ScriptedSessions &s, NativeForumTransport &) { s.current = a2; }, a2, "ok"},
        {"no session before, the ensured one after",
         std::nullopt, [&](FakeAccount &, ScriptedSessions &s, NativeForumTransport &) { s.current = a; }, a, "ok"},
        {"the account generation moved",
         a, [](FakeAccount &f, ScriptedSessions &, NativeForumTransport &) { f.bumpGeneration(false); }, a,
         "session_changed"},
        {"signed out", a, [](FakeAccount &f, ScriptedSessions &, NativeForumTransport &) { f.set(Kind::guest, false); },
         a, "session_changed"},
        {"disposed", a, [](FakeAccount &, ScriptedSessions &, NativeForumTransport &t) { t.dispose(); }, a,
         "session_changed"},
        {"ensured for another user than the one noted",
         a, [&](FakeAccount &, ScriptedSessions &s, NativeForumTransport &) { s.current = b; }, b, "session_changed"},
        {"no current session once ensured",
         a, [](FakeAccount &, ScriptedSessions &s, NativeForumTransport &) { s.current.reset(); }, a,
         "session_changed"},
        {"the current session is another user's",
         std::nullopt, [&](FakeAccount &, ScriptedSessions &s, NativeForumTransport &) { s.current = b; }, a,
         "session_changed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own account, sessions and transport, because a moved generation, a
        // settled gate or a disposed transport would carry over.
        auto scriptedAccount = std::make_shared<FakeAccount>();
        scriptedAccount->set(Kind::recoverable, false);
        auto scripted = std::make_shared<ScriptedSessions>();
        scripted->current = c.before;
        auto channel = makeTransport(scriptedAccount, scripted);
        const bool expectSent = QByteArray(c.code) == "ok";
        // An answer is queued only when a request will fetch it. One left over would be handed to
        // a later case.
        if (expectSent)
            forum.pushNative(Answer::nativeEnvelope(QStringLiteral("scope.read"), scopeResult(), c.yielded.userId));
        const qsizetype sentBefore = forum.requests().size();

        QCoro::Task<ForumJson> request = channel->forumRequest(scopeRead());
        // The call runs up to the session wait without the event loop, so what follows is certain
        // to happen while the session is being ensured.
        ASSERT_EQ(scripted->ensured, 1);
        // The first case has an empty function, and calling that would throw.
        if (c.meanwhile)
            c.meanwhile(*scriptedAccount, *scripted, *channel);
        scripted->yield(c.yielded);

        EXPECT_EQ(forumCodeOf(failureOf(std::move(request))), QString::fromLatin1(c.code));
        const bool sent = forum.requests().size() > sentBefore;
        EXPECT_EQ(sent, expectSent);
        if (sent) {
            // The token of the ensured session is the one sent, for example token-a2 after the
            // refresh, not the token-a noted before.
            EXPECT_EQ(forum.requests().last().header("Authorization"), "Bearer " + c.yielded.token.toUtf8());
        }
    }
}

TEST_F(ForumTransportTest, AFailureToEnsureTheSessionPassesThroughUnchanged)
{
    auto scriptedAccount = std::make_shared<FakeAccount>();
    scriptedAccount->set(Kind::recoverable, false);
    auto scripted = std::make_shared<ScriptedSessions>();
    auto channel = makeTransport(scriptedAccount, scripted);

    QCoro::Task<ForumJson> request = channel->forumRequest(scopeRead());
    // An error from the session port keeps its type and its text. It is not turned into a forum
    // code, so the caller can still show the message about the unfinished sign-out.
    scripted->fail(std::make_exception_ptr(
        NakamaConfigurationException(QStringLiteral("Secure sign-out is unfinished. Please retry sign-out."))));

    const auto failure = failureOf(std::move(request));
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(
        failure, QStringLiteral("Secure sign-out is unfinished. Please retry sign-out.")));
    EXPECT_TRUE(forum.requests().isEmpty());
}

// Calls exchangeForum() directly with a test that is false from the start, which shows that the
// check is made before the first byte is sent and not only while the answer is read. The set of
// running exchanges must be empty afterwards as well.
TEST_F(ForumTransportTest, AnExchangeWhoseTestFailsSendsNothing)
{
    ForumExchange exchange;
    exchange.accountId = QStringLiteral("user-a");
    exchange.inFlight = std::make_shared<ForumCancelSet>();
    exchange.client = std::make_shared<HttpClient>();
    exchange.endpoint = forum.nativeEndpoint();
    exchange.request = scopeRead();
    exchange.stillValid = [] { return false; };

    EXPECT_EQ(forumCodeOf(failureOf(exchangeForum(exchange))), QStringLiteral("session_changed"));
    EXPECT_TRUE(forum.requests().isEmpty());
    EXPECT_EQ(exchange.inFlight->size(), 0u);
}

TEST_F(ForumTransportTest, WithoutAPlatformServiceTheForumIsUnavailable)
{
    signIn();
    // Default options carry no endpoint. The account is signed in, so the missing service is the
    // only reason for the refusal, and its code differs from authentication_required.
    ForumChannelOptions none;
    auto channel = std::make_unique<NativeForumTransport>(account, sessions, none);
    EXPECT_EQ(forumCodeOf(failureOf(channel->forumRequest(scopeRead()))), QStringLiteral("forum_unavailable"));
    EXPECT_TRUE(forum.requests().isEmpty());
}

TEST_F(ForumTransportTest, DisposeEndsRunningExchangesAndStopsListening)
{
    signIn();
    QSignalSpy notified(transport.get(), &ForumTransport::changed);
    forum.pushNative(heldAfterFirstChunk(userId()));
    QCoro::Task<ForumJson> request = transport->forumRequest(scopeRead());
    ASSERT_TRUE(spinUntil([this] { return forum.holding() == 1; }));

    // At this point one piece has been released and two are held, so only dispose() can end the
    // exchange.
    transport->dispose();

    EXPECT_EQ(codeWithin(std::move(request)), QStringLiteral("session_changed"));
    EXPECT_TRUE(spinUntil([this] { return forum.closedByClient() == 1; }));
    // Both calls would normally signal a change; the count of 0 shows that the transport no longer
    // listens to the account.
    account->touch();
    account->bumpGeneration(true);
    EXPECT_EQ(notified.count(), 0);
}

TEST_F(ForumTransportTest, ReportsTheAccountAsTheForumSeesIt)
{
    EXPECT_FALSE(transport->isSignedIn());
    EXPECT_EQ(transport->forumAccountId(), std::nullopt);
    // Offered exactly when the build has an identity provider (the tests' default build has none).
    EXPECT_EQ(transport->canSignIn(), !std::string_view(BuildConfig::identityProviderOrigin).empty());
    EXPECT_EQ(transport->forumSignInIdentity(), 0);

    // Signing in through the transport gives the forum an account id and raises the sign-in
    // identity from 0 to 1.
    EXPECT_TRUE(waitForTask(transport->beginForumSignIn()));
    EXPECT_TRUE(transport->isSignedIn());
    EXPECT_EQ(transport->forumAccountId(), userId());
    EXPECT_EQ(transport->forumSignInIdentity(), 1);
    // The stamp joins generation, account kind, busy flag and user id. Transport code compares
    // such stamps to tell whether an answer still belongs to the account that asked.
    const AccountStamp stamp = transport->identity();
    EXPECT_EQ(stamp.generation, account->generation());
    EXPECT_EQ(stamp.kind, Kind::recoverable);
    EXPECT_FALSE(stamp.busy);
    EXPECT_EQ(stamp.userId, userId());

    // Only the busy flag is raised, yet the account id is withheld and the stamp no longer
    // matches. A request cannot start while a sign-in or sign-out is running.
    account->set(Kind::recoverable, true, false);
    EXPECT_EQ(transport->forumAccountId(), std::nullopt);
    EXPECT_FALSE(transport->identity() == stamp);

    waitForTask(transport->initialize());
    EXPECT_EQ(account->refreshCount, 1);
    // initialize() refreshes the account and lets a failure through with its type kept.
    account->refreshFailure = std::make_exception_ptr(NakamaConfigurationException(QStringLiteral("not configured")));
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failureOf(transport->initialize())));
}

TEST_F(ForumTransportTest, ThePublicChannelNeverCarriesTheSignedInCredentials)
{
    signIn();
    const BackendSession session = *service->currentSession();
    forum.setHandler(QString::fromLatin1(FakeForumService::kPublicPath), [](const RecordedRequest &) {
        return Answer::envelope(QStringLiteral("scope.read"),
                                forumJson(R"({"category_ids":[3],"operations":["scope.read"]})"));
    });
    PublicForumReaderOptions options;
    options.endpoint = forum.publicEndpoint();
    options.lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    options.clock = clock;
    PublicForumReader reader(options);

    forum.pushNative(ok());
    // Started but not awaited, so the first public refresh runs while the signed-in exchange is
    // open. The second refresh comes after that exchange has ended, to show that nothing from it
    // stays behind for the public channel.
    QCoro::Task<ForumJson> signedIn = transport->forumRequest(scopeRead());
    waitForTask(reader.refresh());
    waitForTask(std::move(signedIn));
    waitForTask(reader.refresh());

    const QList<RecordedRequest> anonymous = forum.requestsTo(QString::fromLatin1(FakeForumService::kPublicPath));
    ASSERT_EQ(anonymous.size(), 2);
    for (const RecordedRequest &request : anonymous) {
        EXPECT_TRUE(request.header("Authorization").isEmpty());
        EXPECT_TRUE(request.header("Cookie").isEmpty());
        EXPECT_FALSE(request.body.contains(session.userId.toUtf8()));
        // Looks through the value of each header, since a token under another name would get past
        // the check on Authorization.
        for (const auto &[name, value] : request.headers)
            EXPECT_FALSE(value.contains(session.token.toUtf8())) << name.constData();
    }
    ASSERT_EQ(forum.requestsTo(kNative).size(), 1);
    // The signed-in request did carry the token, so its absence from the public requests is not
    // due to a missing session.
    EXPECT_EQ(forum.requestsTo(kNative).first().header("Authorization"), "Bearer " + session.token.toUtf8());
}
