/*
 * Checks how an access token is exchanged for a short-lived sign-in ticket, from the pure parts up
 * to the HTTP client. The parser and the endpoint check run on literal tables, while the client
 * talks to a fake identity provider whose knobs script the answer. Client and provider share one
 * fixed clock, so expiry limits can be tested to the second. Failures are turned into their
 * messages, with "<accepted>" standing for success, so a table needs a single outcome column.
 * Knobs have to be set before the exchange starts.
 */
#include "services/account/nakama_ticket_client.h"

#include "services/backend/nakama_exceptions.h"
#include "support/fake_identity_provider.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

// The provider stamps its tickets on the clock the client checks them with.
std::shared_ptr<Clock> fixedNow()
{
    return std::make_shared<FakeClock>(kNow);
}

// The extra text lands just before the closing brace, so it must begin with a comma to keep the
// JSON valid. The three-argument arg() replaces all places in one pass, so a percent sign in a
// value is not taken for another place.
QByteArray body(const QString &ticket, const QString &expiresAt, const char *extra = "")
{
    return QStringLiteral(R"({"ticket":"%1","app_id":"tamsel","expires_at":"%2"%3})")
        .arg(ticket, expiresAt, QString::fromLatin1(extra))
        .toUtf8();
}

// Gives a UTC time relative to kNow: at(30) is "2026-01-15T12:00:30Z", and a negative offset lies
// in the past.
QString at(int seconds)
{
    return kNow.addSecs(seconds).toString(Qt::ISODate);
}

// Drops the parsed ticket, since only acceptance or the message matters here. An exception of
// another type escapes and fails the test.
QString parseFailure(int status, const QByteArray &bytes)
{
    try {
        parseNakamaTicketResponse(status, bytes, kNow);
    } catch (const NakamaProtocolException &error) {
        return error.message();
    }
    return QStringLiteral("<accepted>");
}

const QString kTicket40 = QString(40, QLatin1Char('a'));
const QString kNotIssued = QStringLiteral("The account service did not issue a sign-in ticket.");
const QString kInvalid = QStringLiteral("The account service returned an invalid sign-in ticket.");
const QString kExpiry = QStringLiteral("The account service returned an invalid sign-in ticket expiry.");

} // namespace

TEST(ParseNakamaTicketResponse, TableOfAnswers)
{
    QByteArray padded = body(kTicket40, at(30));
    // The spaces go in before the closing brace and bring the total to exactly 8193 bytes. The
    // JSON stays valid, so only its size can cause the refusal.
    padded.insert(padded.size() - 1, QByteArray(8193 - padded.size(), ' '));
    // Rows sit on both sides of each limit: 40 to 96 characters pass while 39 and 97 fail, and an
    // expiry must lie after now and at most 65 seconds ahead, so 0 and 66 fail.
    const struct {
        const char *name;
        int status;
        QByteArray bytes;
        QString outcome;
    } cases[] = {
        {"40 characters", 201, body(kTicket40, at(30)), QStringLiteral("<accepted>")},
        {"96 characters", 201, body(QString(96, QLatin1Char('Z')), at(30)), QStringLiteral("<accepted>")},
        {"status 200", 200, body(kTicket40, at(30)), kNotIssued},
        {"8193 bytes", 201, padded, kNotIssued},
        {"39 characters", 201, body(QString(39, QLatin1Char('a')), at(30)), kInvalid},
        {"97 characters", 201, body(QString(97, QLatin1Char('a')), at(30)), kInvalid},
        {"with =", 201, body(kTicket40.left(39) + QLatin1Char('='), at(30)), kInvalid},
        {"with +", 201, body(kTicket40.left(39) + QLatin1Char('+'), at(30)), kInvalid},
        {"fourth member", 201, body(kTicket40, at(30), R"(,"more":1)"), kInvalid},
        {"other app", 201, QStringLiteral(R"({"ticket":"%1","app_id":"other","expires_at":"%2"})").arg(kTicket40, at(30)).toUtf8(), kInvalid},
        {"not JSON", 201, "ticket", kInvalid},
        {"array", 201, "[]", kInvalid},
        {"not UTF-8", 201, "{\"ticket\":\"\xff\"}", kInvalid},
        {"expiry 65 s", 201, body(kTicket40, at(65)), QStringLiteral("<accepted>")},
        {"expiry 66 s", 201, body(kTicket40, at(66)), kExpiry},
        {"expiry past", 201, body(kTicket40, at(-1)), kExpiry},
        {"expiry now", 201, body(kTicket40, at(0)), kExpiry},
        {"expiry unreadable", 201, body(kTicket40, QStringLiteral("soon")), kExpiry},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseFailure(c.status, c.bytes), c.outcome) << c.name;
}

TEST(ValidOidcTicketEndpoint, OnlyTheTicketPathOnTheOrigin)
{
    // Port 443 is the https default, so writing it out keeps the same origin, while 8443 makes
    // another. A final slash on the origin is tolerated, but the endpoint path must match exactly,
    // so a doubled slash fails.
    const struct {
        const char *endpoint;
        const char *origin;
        bool valid;
    } cases[] = {
        {"https://idp.example/nakama/ticket", "https://idp.example", true},
        {"https://idp.example:443/nakama/ticket", "https://idp.example", true},
        {"https://idp.example:8443/nakama/ticket", "https://idp.example", false},
        {"http://idp.example/nakama/ticket", "http://idp.example", false},
        {"https://other.example/nakama/ticket", "https://idp.example", false},
        {"https://idp.example/nakama/ticket?x=1", "https://idp.example", false},
        {"https://u@idp.example/nakama/ticket", "https://idp.example", false},
        {"https://idp.example/nakama/ticket/", "https://idp.example", false},
        {"https://idp.example/nakama/ticket", "https://idp.example/", true},
        {"https://idp.example//nakama/ticket", "https://idp.example/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validOidcTicketEndpoint(QString::fromLatin1(c.endpoint), QString::fromLatin1(c.origin)), c.valid)
            << c.endpoint;
}

namespace {

// Reports the message meant for the user, where parseFailure() reads the protocol exception's own
// text.
QString exchangeFailure(HttpNakamaTicketClient &client, const QString &token)
{
    try {
        waitForTask(client.exchange(token));
    } catch (const AppError &error) {
        return error.userMessage();
    }
    return QStringLiteral("<accepted>");
}

} // namespace

TEST(HttpNakamaTicketClient, ExchangesTheAccessTokenForATicket)
{
    // An issuer setting may end in "/"; the ticket path is on its origin either way.
    for (const bool withSlash : {false, true}) {
        const auto clock = fixedNow();
        FakeIdentityProvider idp(clock);
        idp.knobs.issuerWithSlash = withSlash;
        HttpNakamaTicketClient client(idp.issuer(), clock);
        const QString token = idp.issueAccessToken();
        EXPECT_EQ(waitForTask(client.exchange(token)), idp.knobs.ticket) << withSlash;
        const auto sent = idp.requestsTo(QStringLiteral("/nakama/ticket"));
        // Exactly one request may arrive; a silent retry would show up here.
        ASSERT_EQ(sent.size(), 1) << withSlash;
        EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toLatin1());
        EXPECT_EQ(sent[0].header("Accept"), "application/json");
        EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
        EXPECT_EQ(sent[0].body, R"({"app_id":"tamsel"})");
    }
}

TEST(HttpNakamaTicketClient, RefusedAnswers)
{
    const QByteArray valid = body(QString(48, QLatin1Char('t')), at(30));
    const QByteArray big = QByteArray(8193, ' ');
    // "Undeclared" answers carry no Content-Length, so their size is known only by reading until
    // the connection closes, and passing the limit has its own message. The redirect row shows
    // that a 302 counts as a ticket not issued and is not followed.
    const struct {
        const char *name;
        std::function<void(FakeIdentityProvider::Knobs &)> script;
        QString outcome;
    } cases[] = {
        {"status 200", [&](auto &k) { k.ticketStatus = 200; k.ticketBody = valid; }, kNotIssued},
        {"redirect", [](auto &k) { k.ticketRaw = "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:1/nakama/ticket\r\nContent-Length: 0\r\n\r\n"; }, kNotIssued},
        {"declared above 8192", [&](auto &k) { k.ticketBody = big; }, kNotIssued},
        {"8193 bytes undeclared", [&](auto &k) { k.ticketRaw = "HTTP/1.1 201 Created\r\nConnection: close\r\n\r\n" + big; },
         QStringLiteral("The account service returned an oversized sign-in ticket.")},
        {"8192 bytes undeclared", [&](auto &k) {
             QByteArray padded = valid;
             // Pads to exactly 8192 bytes, the largest size accepted, one below the row before it.
             padded.insert(padded.size() - 1, QByteArray(8192 - padded.size(), ' '));
             k.ticketRaw = "HTTP/1.1 201 Created\r\nConnection: close\r\n\r\n" + padded;
         }, QStringLiteral("<accepted>")},
        {"expiry 66 s ahead", [](auto &k) { k.ticketExpiresInSeconds = 66; }, kExpiry},
    };
    for (const auto &c : cases) {
        const auto clock = fixedNow();
        FakeIdentityProvider idp(clock);
        c.script(idp.knobs);
        HttpNakamaTicketClient client(idp.issuer(), clock);
        EXPECT_EQ(exchangeFailure(client, idp.issueAccessToken()), c.outcome) << c.name;
    }
}

TEST(HttpNakamaTicketClient, MisuseAndSettingsAreRefusedWithoutSending)
{
    const auto clock = fixedNow();
    FakeIdentityProvider idp(clock);
    {
        // The constructor takes the http address without complaint; the setting is refused when
        // exchange() is called.
        HttpNakamaTicketClient client(idp.issuer().replace(QStringLiteral("https"), QStringLiteral("http")), clock);
        EXPECT_EQ(exchangeFailure(client, idp.issueAccessToken()), QStringLiteral("The account ticket build setting is invalid."));
    }
    HttpNakamaTicketClient client(idp.issuer(), clock);
    EXPECT_EQ(exchangeFailure(client, QStringLiteral("two words")), QStringLiteral("The account service did not return an access token."));
    // A line break in the token would start a new header line in the request, so it must be
    // refused before anything is sent.
    EXPECT_EQ(exchangeFailure(client, QStringLiteral("line\r\nX-Evil: 1")), QStringLiteral("The account service did not return an access token."));
    // Covers the three refusals above, as they share this provider: the bad setting and both bad
    // tokens.
    EXPECT_TRUE(idp.requestsTo(QStringLiteral("/nakama/ticket")).isEmpty());
    // Closing is final, so even a valid token is refused afterwards.
    client.close();
    EXPECT_EQ(exchangeFailure(client, idp.issueAccessToken()), QStringLiteral("The account ticket client is closed."));
}

TEST(HttpNakamaTicketClient, CloseAbortsAnExchangeInFlight)
{
    const auto clock = fixedNow();
    FakeIdentityProvider idp(clock);
    idp.knobs.ticketStall = true;
    HttpNakamaTicketClient client(idp.issuer(), clock);
    Completion<QString> outcome;
    completeFrom(client.exchange(idp.issueAccessToken()), outcome);
    // Waits until the request has reached the stalled provider; closing earlier would test a
    // client that had not sent anything yet.
    ASSERT_TRUE(spinUntil([&] { return !idp.requestsTo(QStringLiteral("/nakama/ticket")).isEmpty(); }));
    client.close();
    try {
        waitForTask(outcome.wait());
        ADD_FAILURE() << "the exchange went on";
    } catch (const HttpError &error) {
        // The kind separates a deliberate close from a time-out, which the same stalled provider
        // causes in the next test.
        EXPECT_EQ(error.kind(), HttpError::Kind::Aborted);
    }
}

TEST(HttpNakamaTicketClient, SlowAnswerTimesOut)
{
    const auto clock = fixedNow();
    FakeIdentityProvider idp(clock);
    idp.knobs.ticketStall = true;
    // The last argument shortens the time limit to 200 ms, so the stalled answer fails quickly
    // instead of after the default limit.
    HttpNakamaTicketClient client(idp.issuer(), clock, {}, std::chrono::milliseconds(200));
    try {
        waitForTask(client.exchange(idp.issueAccessToken()));
        ADD_FAILURE() << "no time-out";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Timeout);
    }
}
