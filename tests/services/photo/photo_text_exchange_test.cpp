/*
 * Checks the network side of a photo reading against a service on the loopback address. The wire
 * posts one request and accepts one bounded JSON answer, the reservation uses it to obtain a
 * ticket, and the transport uploads the photo with that ticket and returns the verified result.
 * Tests either replace the service's answer with chosen bytes or let the fake service grant and
 * check tickets itself. An exchange that cannot be used gives an empty optional, while a
 * recognised refusal of a reservation is thrown as PhotoAssistanceRefused. The service records its
 * requests, which shows both what was sent and that nothing was sent when a precondition failed.
 */
#include "services/photo/desktop_photo_capture.h"
#include "services/photo/photo_assistance_refusal.h"
#include "services/photo/photo_reservation.h"
#include "services/photo/photo_text_transport.h"
#include "services/photo/photo_text_wire.h"

#include "channel_names.h"
#include "config/build_config.h"
#include "message_channel.h"
#include "models/photo/text_observation.h"
#include "services/platform/app_lifecycle.h"
#include "support/fake_photo_reading_service.h"
#include "support/photo_fixtures.h"
#include "support/task_wait.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;
using Reply = LoopbackHttpServer::Reply;

namespace {

// One id serves both steps: it is the idempotency key of a reservation and the request_id of an
// upload.
const QString kRequestId = QStringLiteral("3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098");
const QString kReadPath = QStringLiteral("/photo-text/v1/read");
const QString kReservePath = QStringLiteral("/v2/rpc/tamsel_photo_text_reserve");
// The transport and TextObservationResult::parse get the same list.
const QList<TextObservationModel> kModels = {
    TextObservationModel(QStringLiteral("acme"), QStringLiteral("reader"), QStringLiteral("2024-05")),
};

// Answers as plain bytes, so the test can wait on them.
QCoro::Task<std::optional<QByteArray>> asBytes(QCoro::Task<std::optional<SecureBytes>> task)
{
    // The secure bytes belong to this coroutine and go when it ends, so they are copied into a
    // plain array before returning.
    std::optional<SecureBytes> answer = co_await std::move(task);
    if (!answer)
        co_return std::nullopt;
    co_return QByteArray(answer->data(), answer->size());
}

// Runs a task to its end from an ordinary test body. An exception from the task comes out here,
// which the tests that catch PhotoAssistanceRefused depend on.
std::optional<QByteArray> settle(QCoro::Task<std::optional<SecureBytes>> task)
{
    return waitForTask(asBytes(std::move(task)));
}

// Puts the response together byte by byte so that a test can send header sets a proper server
// would not, such as two lengths. It adds no length of its own; only Connection: close follows the
// given headers.
QByteArray rawAnswer(const QByteArray &status, const QList<QByteArray> &headers, const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray &header : headers)
        out += header + "\r\n";
    return out + "Connection: close\r\n\r\n" + body;
}

// The length is taken from the body, so the answer is well formed whatever body and status are
// passed.
QByteArray plainAnswer(const QByteArray &body, const QByteArray &status = "200 OK")
{
    return rawAnswer(status, {"Content-Type: application/json", "Content-Length: " + QByteArray::number(body.size())},
                     body);
}

class PhotoExchange : public ::testing::Test {
protected:
    // This is the bearer token that reservation sends by default; a token that was not registered
    // like this is refused by the service.
    PhotoExchange() { m_service.acceptToken(QStringLiteral("access-token"), QStringLiteral("player")); }

    std::optional<QByteArray> post(const QString &path, qsizetype bound = 64,
                                    std::chrono::milliseconds budget = 10s, TextObservationCancellation cancellation = {})
    {
        // The wire gets only a view of these bytes. That works because settle does not return
        // before the exchange has ended, while body still exists.
        const QByteArray body = "{\"x\":1}";
        return settle(createVerifiedPhotoTextWire()->post({QByteArrayView(body)}, cancellation, m_service.url(path),
                                                               {{"content-type", "application/json"}}, bound, budget));
    }

    void answerRaw(const QByteArray &raw)
    {
        // The handler runs after this method has returned, so it keeps its own copy of the bytes.
        m_service.setHandler([raw](const RecordedRequest &) {
            Reply reply;
            reply.raw = raw;
            return reply;
        });
    }

    // The defaults describe a signed-in player with a known token, so a test spoils one argument
    // to break one condition. Token and sign-in state are passed as callbacks that hold copies,
    // since the reservation outlives this call.
    std::shared_ptr<NativePhotoTextNakamaReserve> reservation(std::optional<QString> token = QStringLiteral("access-token"),
                                                              bool signedIn = true)
    {
        return NativePhotoTextNakamaReserve::reviewedLabel([token] { return token; }, [signedIn] { return signedIn; },
                                                           m_service.url(kReservePath), createVerifiedPhotoTextWire());
    }

    // The false selects the label reading; the fridge transport further down passes true with the
    // ingredient path. The random source supplies the multipart boundary, so a seeded one makes
    // the boundary predictable.
    std::shared_ptr<NativePhotoTextTransport> transport(qsizetype maxOutput = 262144,
                                                        std::shared_ptr<RandomSource> random = RandomSource::secure())
    {
        return std::make_shared<NativePhotoTextTransport>(false, m_service.url(kReadPath), createVerifiedPhotoTextWire(),
                                                          kModels, maxOutput, std::move(random));
    }

    // The default bytes are no PNG, and uploads with them still succeed: the transport sends the
    // bytes and the stated size without decoding them.
    static std::shared_ptr<CapturedTextImage> image(const QByteArray &bytes = QByteArray("not really a png"))
    {
        return std::make_shared<CapturedTextImage>(SecureBytes::copyOf(bytes), QStringLiteral("image/png"), 640, 480);
    }

    // Without a ticket: one freshly granted for a label reading.
    std::optional<QByteArray> upload(std::shared_ptr<NativePhotoTextTransport> port,
                                      std::optional<QString> ticket = std::nullopt,
                                      std::chrono::milliseconds remaining = 20s, QString requestId = kRequestId,
                                      std::shared_ptr<CapturedTextImage> photo = image())
    {
        // A ticket works only once, so each upload that names none gets a new one.
        const QString sent = ticket ? *ticket : m_service.grantTicket(false);
        return settle(port->upload(TextObservationRequest{requestId, photo, remaining}, sent, {}));
    }

    // Starts from a valid answer built out of the request's own id and image size, then applies
    // the edit. A row therefore spoils only what it edits. The edit is kept by value because the
    // service calls it later.
    void answerReading(const std::function<void(OrderedJson &)> &edit)
    {
        m_service.setReading([edit](bool fridge, const Json &metadata) {
            OrderedJson answer = FakePhotoReadingService::readingAnswer(
                fridge, metadata["request_id"].get<std::string>(), metadata["image"]["width"].get<qint64>(),
                metadata["image"]["height"].get<qint64>());
            edit(answer);
            return answer;
        });
    }

    FakePhotoReadingService m_service;
};

TEST_F(PhotoExchange, TheWireTakesOnlyAPlainBoundedJsonAnswer)
{
    const QByteArray ok = "{\"a\":1}";
    struct Row {
        const char *name;
        QByteArray raw;
        bool accepted;
    };
    // The 7 written in these rows is the size of the ok body, so the stated length is right
    // wherever another header is being tried. The 65 spaces are one byte more than the 64 that
    // post allows by default.
    const Row rows[] = {
        {"plain", plainAnswer(ok), true},
        {"a character set", rawAnswer("200 OK", {"Content-Type: application/json; charset=utf-8", "Content-Length: 7"}, ok),
         false},
        {"two content types",
         rawAnswer("200 OK", {"Content-Type: application/json", "Content-Type: application/json", "Content-Length: 7"}, ok),
         false},
        {"two content lengths",
         rawAnswer("200 OK", {"Content-Type: application/json", "Content-Length: 7", "Content-Length: 7"}, ok), false},
        {"gzip", rawAnswer("200 OK", {"Content-Type: application/json", "Content-Encoding: gzip", "Content-Length: 7"}, ok),
         false},
        {"chunked",
         rawAnswer("200 OK", {"Content-Type: application/json", "Transfer-Encoding: chunked"}, "7\r\n" + ok + "\r\n0\r\n\r\n"),
         false},
        {"no length", rawAnswer("200 OK", {"Content-Type: application/json"}, ok), false},
        {"length 0", rawAnswer("200 OK", {"Content-Type: application/json", "Content-Length: 0"}, {}), false},
        {"longer than the bound", plainAnswer(QByteArray(65, ' ')), false},
        {"shorter than announced", rawAnswer("200 OK", {"Content-Type: application/json", "Content-Length: 20"}, ok),
         false},
        {"a redirect", rawAnswer("302 Found", {"Location: /elsewhere", "Content-Type: application/json", "Content-Length: 7"}, ok),
         false},
        {"unauthorised upload", plainAnswer(ok, "401 Unauthorized"), false},
        {"too many uploads", plainAnswer(ok, "429 Too Many Requests"), false},
    };
    for (const Row &row : rows) {
        m_service.setHandler({});
        answerRaw(row.raw);
        // The service's record grows over the whole loop, so each row compares with the count
        // before it. One more request, also after the redirect, means no second attempt.
        const qsizetype before = m_service.requests().size();
        // On the read path a 401 or 429 is just an unusable answer; the same kinds of status on
        // the reserve path are turned into exceptions.
        const auto answer = post(kReadPath);
        EXPECT_EQ(answer.has_value(), row.accepted) << row.name;
        if (answer) {
            EXPECT_EQ(*answer, ok) << row.name;
        }
        // Nothing is followed or sent again.
        EXPECT_EQ(m_service.requests().size(), before + 1) << row.name;
    }
}

TEST_F(PhotoExchange, TheWireRefusesWhatItMustNotSend)
{
    // There are no body parts here, and the wire does not post an empty request.
    EXPECT_FALSE(settle(createVerifiedPhotoTextWire()->post({}, {}, QUrl(QStringLiteral("http://127.0.0.1:1/x")), {},
                                                                 64, 1s)));
    // A budget has to be above zero and at most 30 s, so 0 ms and 30001 ms fall just outside.
    EXPECT_FALSE(post(kReadPath, 64, 0ms));
    EXPECT_FALSE(post(kReadPath, 64, 30001ms));
    TextObservationCancellation cancelled;
    cancelled.cancel();
    EXPECT_FALSE(post(kReadPath, 64, 1s, cancelled));
    // An empty answer could also come from a failed exchange. The empty record shows that the
    // posts to this service were stopped before anything was sent.
    EXPECT_TRUE(m_service.requests().isEmpty());
}

TEST_F(PhotoExchange, AStalledAnswerEndsWithTheBudgetOrTheToken)
{
    m_service.setHandler([](const RecordedRequest &) { return LoopbackHttpServer::stalled(); });
    // The service holds back its answer, so only the 200 ms budget can end this exchange.
    EXPECT_FALSE(post(kReadPath, 64, 200ms));

    TextObservationCancellation cancellation;
    // The exchange has to run on while the test cancels it, so its end is collected here instead
    // of through settle, which would block until it finished.
    Completion<std::optional<QByteArray>> done;
    // The pending post holds a view of this array, so it must live until the exchange is done.
    const QByteArray body = "{}";
    completeFrom<std::optional<QByteArray>>(
        asBytes(createVerifiedPhotoTextWire()->post({QByteArrayView(body)}, cancellation, m_service.url(kReadPath), {}, 64, 20s)),
        done);
    // Its own request, known by its body: under load the first one may
    // never have reached the service within its 200 ms.
    ASSERT_TRUE(spinUntil([&] {
        const auto requests = m_service.requests();
        return std::any_of(requests.begin(), requests.end(), [&](const RecordedRequest &r) { return r.body == body; });
    }));
    // The request has reached the service by now, so the cancel hits an exchange under way. With a
    // budget of 20 s, the token is what ends it early.
    cancellation.cancel();
    ASSERT_TRUE(spinUntil([&] { return done.isDone(); }));
    EXPECT_FALSE(done.get());
}

TEST_F(PhotoExchange, ReservationRefusalsBecomePhotoAssistanceRefused)
{
    // The refusal is JSON inside JSON: the message member is a string whose text is itself an
    // object with a cause. Dumping the inner object first gives that text, and the outer dump
    // escapes it.
    auto message = [](const char *cause) {
        const std::string inner = Json{{"cause", cause}, {"detail", "x"}}.dump();
        return inner;
    };
    struct Row {
        const char *name;
        QByteArray raw;
        // An empty refusal means that the wire should return no answer and throw nothing.
        std::optional<PhotoAssistanceRefusal> refusal;
    };
    // A 401 is a refusal whatever its body holds, while the other statuses are told apart by the
    // nested cause: the 412, the 429 and the 400 each carry one. The gzip row shows that the
    // header rules come first, as even a 401 then counts as no answer.
    const Row rows[] = {
        {"401 whatever it says", plainAnswer("{\"nothing\":true}", "401 Unauthorized"), PhotoAssistanceRefusal::unauthenticated},
        {"allowance used up",
         plainAnswer(QByteArray::fromStdString(Json{{"code", 9}, {"error", Json::object()}, {"message", message("allowance_exhausted")}}.dump()),
                     "412 Precondition Failed"),
         PhotoAssistanceRefusal::allowanceExhausted},
        {"another reading running",
         plainAnswer(QByteArray::fromStdString(Json{{"code", 9}, {"message", message("reservation_active")}}.dump()),
                     "429 Too Many Requests"),
         PhotoAssistanceRefusal::reservationActive},
        {"signed out at the server",
         plainAnswer(QByteArray::fromStdString(Json{{"code", 16}, {"message", message("unauthenticated")}}.dump()),
                     "400 Bad Request"),
         PhotoAssistanceRefusal::unauthenticated},
        {"an unknown error", plainAnswer("{\"code\":13,\"message\":\"boom\"}", "500 Internal Server Error"), std::nullopt},
        {"a refusal in a gzip answer",
         rawAnswer("401 Unauthorized", {"Content-Type: application/json", "Content-Encoding: gzip", "Content-Length: 2"}, "{}"),
         std::nullopt},
    };
    for (const Row &row : rows) {
        answerRaw(row.raw);
        try {
            // The nested refusal bodies are longer than the default bound of 64 bytes and would be
            // dropped unread, so this call allows 8192.
            const auto answer = post(kReservePath, 8192);
            EXPECT_FALSE(answer.has_value()) << row.name;
            // Getting here without an exception is right only for the rows that expect no refusal.
            EXPECT_FALSE(row.refusal.has_value()) << row.name;
        } catch (const PhotoAssistanceRefused &refused) {
            ASSERT_TRUE(row.refusal.has_value()) << row.name;
            EXPECT_EQ(refused.refusal(), *row.refusal) << row.name;
        }
    }
}

TEST_F(PhotoExchange, AReservationPostsTheRpcPayloadAsAJsonString)
{
    const auto document = settle(reservation()->reserve(kRequestId, 20s, {}));
    ASSERT_TRUE(document.has_value());
    ASSERT_EQ(m_service.grantedTickets().size(), 1);
    // The caller gets the inner document, already taken out of the payload string of the RPC
    // answer.
    EXPECT_EQ(*document, QByteArray::fromStdString(
                             m_service.reservationDocument("label_text_read", m_service.grantedTickets().first())));
    ASSERT_EQ(m_service.requests().size(), 1);
    const RecordedRequest &sent = m_service.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, kReservePath.toUtf8());
    EXPECT_EQ(sent.header("authorization"), "Bearer access-token");
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("content-length"), QByteArray::number(sent.body.size()));
    // The body is a JSON string that holds the JSON text, so it starts and ends with a quote and
    // each inner quote has a backslash. Sent as a bare object it would fail this comparison, and
    // so would another order of members.
    EXPECT_EQ(sent.body, "\"{\\\"contract_version\\\":1,\\\"app_id\\\":\\\"tamsel\\\",\\\"feature\\\":\\\"label_text_read\\\","
                         "\\\"idempotency_key\\\":\\\"3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098\\\"}\"");
}

TEST_F(PhotoExchange, AReservationSendsNothingWhenAPreconditionFails)
{
    struct Row {
        const char *name;
        QString requestId;
        std::optional<QString> token;
        bool signedIn;
        std::chrono::milliseconds remaining;
    };
    const QString token = QStringLiteral("access-token");
    // The first id has 15 characters and is too short; the second is long enough at 18 but holds a
    // space. A line feed in the token would break the Authorization header in two. An empty token
    // and a missing one are separate rows because the callback can return either.
    const Row rows[] = {
        {"15 characters", QStringLiteral("abcdefghijklmno"), token, true, 20s},
        {"a space", QStringLiteral("abcdefgh ijklmnopq"), token, true, 20s},
        {"a line feed in the token", kRequestId, QStringLiteral("access\ntoken"), true, 20s},
        {"an empty token", kRequestId, QString(), true, 20s},
        {"no token", kRequestId, std::nullopt, true, 20s},
        {"signed out", kRequestId, token, false, 20s},
        {"no time left", kRequestId, token, true, 0ms},
        {"more than 30 seconds", kRequestId, token, true, 30001ms},
    };
    for (const Row &row : rows)
        EXPECT_FALSE(settle(reservation(row.token, row.signedIn)->reserve(row.requestId, row.remaining, {}))) << row.name;
    // Checked once after the loop: a single request from one of the rows would be enough to fail
    // it.
    EXPECT_TRUE(m_service.requests().isEmpty());
    TextObservationCancellation cancelled;
    cancelled.cancel();
    EXPECT_FALSE(settle(reservation()->reserve(kRequestId, 20s, cancelled)));
    EXPECT_TRUE(m_service.requests().isEmpty());
}

TEST_F(PhotoExchange, AReservationAnswerOfAnyOtherShapeIsNone)
{
    const std::string document = m_service.reservationDocument("label_text_read");
    struct Row {
        const char *name;
        Json answer;
    };
    // The first row carries a valid document and is refused for the extra key alone. In the last,
    // 8191 letters and two quotes make 8193 bytes, one more than 8192.
    const Row rows[] = {
        {"a second key", Json{{"payload", document}, {"extra", 1}}},
        {"a number", Json{{"payload", 7}}},
        {"not json inside", Json{{"payload", "{not json"}}},
        {"8,193 bytes inside", Json{{"payload", "\"" + std::string(8191, 'a') + "\""}}},
    };
    for (const Row &row : rows) {
        // The handler owns the body, since it is called only when the reservation posts.
        m_service.setHandler([body = QByteArray::fromStdString(row.answer.dump())](const RecordedRequest &) {
            return LoopbackHttpServer::json(200, body);
        });
        EXPECT_FALSE(settle(reservation()->reserve(kRequestId, 20s, {}))) << row.name;
    }
}

TEST_F(PhotoExchange, EndpointsAreCheckedWhenMade)
{
    auto wire = createVerifiedPhotoTextWire();
    auto token = [] { return std::optional<QString>(QStringLiteral("t")); };
    auto yes = [] { return true; };
    try {
        // The path is the proper reserve path, so the plain http scheme is what gets this refused.
        NativePhotoTextNakamaReserve::reviewedLabel(token, yes, QUrl(QStringLiteral("http://game.example/v2/rpc/tamsel_photo_text_reserve")), wire);
        // ADD_FAILURE records the failure and goes on, so the remaining endpoints are still
        // checked.
        ADD_FAILURE();
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "Reviewed HTTPS Nakama reserve endpoint required.");
    }
    try {
        // The scheme is right here, but the path is that of the label reservation, which the
        // ingredient one does not accept.
        NativePhotoTextNakamaReserve::reviewedIngredients(token, yes, QUrl(QStringLiteral("https://game.example/v2/rpc/tamsel_photo_text_reserve")), wire);
        ADD_FAILURE();
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "Reviewed HTTPS ingredient reserve endpoint required.");
    }
    try {
        // Scheme and path are right; the query string alone makes this endpoint unacceptable.
        NativePhotoTextTransport::reviewedLabel(kModels, QUrl(QStringLiteral("https://read.example/photo-text/v1/read?x=1")), 1000, wire, RandomSource::secure());
        ADD_FAILURE();
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "Reviewed HTTPS photo endpoint and model policy required.");
    }
    try {
        // This time the missing models are the cause. The message is the same for a bad endpoint
        // and a bad model list.
        NativePhotoTextTransport::reviewedIngredients({}, QUrl(QStringLiteral("https://read.example/ingredient-observation/v1/read")), 1000, wire, RandomSource::secure());
        ADD_FAILURE();
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "Reviewed HTTPS ingredient endpoint and model policy required.");
    }
    // The output bound may be at most 262144 bytes: one more throws, and the same endpoint with
    // exactly that many is accepted below.
    EXPECT_THROW(NativePhotoTextTransport::reviewedLabel(kModels, QUrl(QStringLiteral("https://read.example/photo-text/v1/read")), 262145, wire, RandomSource::secure()),
                 std::invalid_argument);
    EXPECT_TRUE(NativePhotoTextTransport::reviewedLabel(kModels, QUrl(QStringLiteral("https://read.example/photo-text/v1/read")), 262144, wire, RandomSource::secure()));
    // User information and a fragment are refused as well, even with the right scheme, host and
    // path.
    EXPECT_FALSE(isReviewedPhotoEndpoint(QUrl(QStringLiteral("https://user@read.example/photo-text/v1/read")), kReadPath));
    EXPECT_FALSE(isReviewedPhotoEndpoint(QUrl(QStringLiteral("https://read.example/photo-text/v1/read#top")), kReadPath));
    // The configured value is an origin only: a port and a closing slash are fine and the path is
    // joined on, but an origin with a path of its own, like /base, gives no endpoint.
    EXPECT_EQ(photoEndpointFrom(QStringLiteral("https://read.example:8443/"), kReadPath),
              QUrl(QStringLiteral("https://read.example:8443/photo-text/v1/read")));
    EXPECT_FALSE(photoEndpointFrom(QStringLiteral("https://read.example/base"), kReadPath));
    EXPECT_FALSE(photoEndpointFrom(QString(), kReadPath));
    // A build without a photo reading service has no endpoint to read photos at.
    if (QByteArrayView(BuildConfig::photoReadingOrigin).isEmpty())
        EXPECT_FALSE(photoReadingEndpointFromBuild(kReadPath));
    else
        EXPECT_EQ(photoReadingEndpointFromBuild(kReadPath)->path(), kReadPath);
}

TEST_F(PhotoExchange, AnUploadSendsTheseExactBytes)
{
    // The length is given explicitly: four bytes of signature and 17 of text make 21, the number
    // that must come back as encoded_bytes.
    const QByteArray photo("\x89PNG fake image bytes", 21);
    const QString ticket = m_service.grantTicket(false);
    const auto answer = upload(transport(), ticket, 20s, kRequestId, image(photo));
    ASSERT_TRUE(answer.has_value());
    const TextObservationResult result = TextObservationResult::parse(*answer, kModels, kRequestId, 640, 480);
    EXPECT_EQ(result.outcome(), TextObservationOutcome::completed);

    ASSERT_EQ(m_service.requests().size(), 1);
    const RecordedRequest &sent = m_service.requests().first();
    EXPECT_EQ(sent.target, kReadPath.toUtf8());
    EXPECT_EQ(sent.header("authorization"), "PhotoTextTicket " + ticket.toLatin1());
    const QByteArray type = sent.header("content-type");
    ASSERT_TRUE(type.startsWith("multipart/mixed; boundary="));
    // The text up to and including the equals sign is 26 characters long, so the rest is the
    // boundary: 32 lower-case hex digits.
    const QByteArray boundary = type.mid(26);
    ASSERT_EQ(boundary.size(), 32);
    for (char c : boundary)
        EXPECT_TRUE(QByteArray("0123456789abcdef").contains(c));
    const Json metadata = FakePhotoReadingService::uploadMetadata(sent);
    // The time sent is what is left of the 20 s when the metadata is written, so it differs from
    // run to run. The test allows up to a second of delay and puts the value received into the
    // expected body.
    const qint64 deadline = metadata["remaining_deadline_ms"].get<qint64>();
    EXPECT_GT(deadline, 19000);
    EXPECT_LE(deadline, 20000);
    // Only the boundary and the deadline are taken from the request; all else is fixed, including
    // line ends and the order of the JSON members. A change in how the metadata is written shows
    // up here.
    const QByteArray expected = "--" + boundary + "\r\n"
        "Content-Type: application/json\r\n"
        "Content-Disposition: form-data; name=\"metadata\"\r\n"
        "\r\n"
        "{\"kind\":\"request\",\"contract_version\":1,\"operation\":\"text_read\","
        "\"request_id\":\"3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098\",\"app_audience\":\"tamsel\",\"capability\":\"text_read\","
        "\"remaining_deadline_ms\":" + QByteArray::number(deadline) + ",\"image\":{\"media_type\":\"image/png\","
        "\"encoded_bytes\":21,\"width\":640,\"height\":480}}\r\n"
        "--" + boundary + "\r\n"
        "Content-Type: image/png\r\n"
        "Content-Disposition: form-data; name=\"image\"\r\n"
        "\r\n" + photo + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(sent.body, expected);
    EXPECT_EQ(sent.header("content-length"), QByteArray::number(expected.size()));
}

TEST_F(PhotoExchange, TheUsageRecordMustProveTheSettlement)
{
    struct Row {
        const char *name;
        std::function<void(OrderedJson &)> edit;
        bool accepted;
    };
    // A repeated settlement and a released one still count as settled; a held one does not. The
    // record must have exactly its eleven keys, and 1.0 is refused as a version although it equals
    // 1 as a number.
    const Row rows[] = {
        {"a duplicate", [](OrderedJson &a) { a["usage"]["duplicate"] = true; }, true},
        {"released", [](OrderedJson &a) { a["usage"]["accounting_state"] = "released"; }, true},
        {"held", [](OrderedJson &a) { a["usage"]["accounting_state"] = "held"; }, false},
        {"a compute hold", [](OrderedJson &a) { a["usage"]["compute_hold"] = true; }, false},
        {"a twelfth key", [](OrderedJson &a) { a["usage"]["note"] = "x"; }, false},
        {"the other feature", [](OrderedJson &a) { a["usage"]["feature"] = "fridge_ingredient_read"; }, false},
        {"an upper-case reservation id",
         [](OrderedJson &a) { a["usage"]["reservation_id"] = "0F8FAD5B-D9CB-469F-A165-70867728950E"; }, false},
        {"version 1.0", [](OrderedJson &a) { a["usage"]["contract_version"] = 1.0; }, false},
        {"an outcome that does not match",
         [](OrderedJson &a) { a["usage"]["extraction_outcome"] = "no_readable_text"; }, false},
        {"an unavailable reading",
         [](OrderedJson &a) {
             // The result now says unavailable while the usage record claims a completed
             // extraction, and two parts that contradict each other prove nothing.
             a["result"].erase("observation");
             a["result"]["outcome"] = "unavailable";
             a["usage"]["extraction_outcome"] = "completed";
         },
         false},
        {"a third member", [](OrderedJson &a) { a["extra"] = 1; }, false},
    };
    for (const Row &row : rows) {
        answerReading(row.edit);
        // Each row uploads with a new ticket, so no row can be refused because an earlier one had
        // used it.
        EXPECT_EQ(upload(transport()).has_value(), row.accepted) << row.name;
    }
}

TEST_F(PhotoExchange, AResultOverTheOutputBoundIsNone)
{
    // The edit changes nothing; it fixes the answer so that the three uploads get results of the
    // same size.
    answerReading([](OrderedJson &) {});
    const auto answer = upload(transport());
    ASSERT_TRUE(answer.has_value());
    // The first result serves as the measure. With a result of n bytes, a bound of n - 1 gives
    // nothing and a bound of n lets it through, so the bound itself is allowed.
    EXPECT_FALSE(upload(transport(answer->size() - 1)).has_value());
    EXPECT_TRUE(upload(transport(answer->size())).has_value());
}

// The reading service takes a ticket once, and only on its own feature's path.
TEST_F(PhotoExchange, AReadingNeedsAnUnusedTicketOfItsOwnFeature)
{
    const auto fridge = std::make_shared<NativePhotoTextTransport>(
        true, m_service.url(QStringLiteral("/ingredient-observation/v1/read")), createVerifiedPhotoTextWire(), kModels,
        262144, RandomSource::secure());
    const QString label = m_service.grantTicket(false);
    const QString fridgeTicket = m_service.grantTicket(true);
    // The fridge path needs a label ticket that has not been used yet; with the first one, the
    // refusal could be due to its earlier use.
    const QString unused = m_service.grantTicket(false);
    struct Row {
        const char *name;
        std::shared_ptr<NativePhotoTextTransport> port;
        QString ticket;
        bool accepted;
    };
    // The order matters: the second row repeats the ticket that the first used up. The fridge
    // ticket is turned away on the label path and still works in the last row, so a refusal does
    // not consume it.
    const Row rows[] = {
        {"a label ticket on the label path", transport(), label, true},
        {"the same ticket again", transport(), label, false},
        {"a fridge ticket on the label path", transport(), fridgeTicket, false},
        {"a ticket no reservation granted", transport(), QString::fromLatin1(FakePhotoReadingService::kTicket), false},
        {"a label ticket on the fridge path", fridge, unused, false},
        {"a fridge ticket on the fridge path", fridge, fridgeTicket, true},
    };
    for (const Row &row : rows) {
        const qsizetype before = m_service.refusals.size();
        EXPECT_EQ(upload(row.port, row.ticket).has_value(), row.accepted) << row.name;
        // One more refusal for each failed row shows that the service itself said no; had the
        // client held the upload back, the count would stay the same.
        EXPECT_EQ(m_service.refusals.size(), before + (row.accepted ? 0 : 1)) << row.name;
    }
    // The two readings name their tickets differently in the header: IngredientTicket here,
    // PhotoTextTicket for a label.
    EXPECT_EQ(m_service.requests().last().header("authorization"), "IngredientTicket " + fridgeTicket.toLatin1());
}

// A token the game server does not know is refused as a sign-in, before any ticket.
TEST_F(PhotoExchange, AReservationOfAnUnknownSessionIsRefusedAsUnauthenticated)
{
    try {
        // The token has an acceptable form, so the client does send it and the service has to
        // refuse it.
        settle(reservation(QStringLiteral("someone-elses-token"))->reserve(kRequestId, 20s, {}));
        ADD_FAILURE() << "reserved";
    } catch (const PhotoAssistanceRefused &refused) {
        EXPECT_EQ(refused.refusal(), PhotoAssistanceRefusal::unauthenticated);
    }
    EXPECT_TRUE(m_service.grantedTickets().isEmpty());
    // Comparing the whole list also proves that the service was asked once and not tried again.
    EXPECT_EQ(m_service.refusals, QStringList({QStringLiteral("/v2/rpc/tamsel_photo_text_reserve unknown bearer")}));
}

TEST_F(PhotoExchange, AnUploadSendsNothingWhenAPreconditionFails)
{
    // The service granted no such ticket, which does not matter here as none of these uploads may
    // reach it.
    const QString ticket = QString::fromLatin1(FakePhotoReadingService::kTicket);
    // Cut to 42 characters, the ticket is too short to be sent.
    EXPECT_FALSE(upload(transport(), ticket.left(42)));
    EXPECT_FALSE(upload(transport(), ticket, 0ms));
    // The id is long enough and has no odd characters, but it is not a UUID, and an upload asks
    // for one.
    EXPECT_FALSE(upload(transport(), ticket, 20s, QStringLiteral("abcdefghijklmnopqrstuvwxyz")));
    EXPECT_FALSE(upload(transport(), ticket, 20s, kRequestId,
                        std::make_shared<CapturedTextImage>(SecureBytes(), QStringLiteral("image/png"), 640, 480)));
    // A photo that holds the boundary line is not sent.
    const QByteArray boundary = [] {
        // Repeats the transport's own way of drawing a boundary, 32 hex digits from a generator
        // with seed 11, to know it in advance. If the transport drew its digits differently, the
        // photo below would not hold the boundary and would be sent.
        SeededRandom random(11);
        QByteArray out;
        for (int i = 0; i < 32; ++i)
            out += "0123456789abcdef"[random.nextInt(16)];
        return out;
    }();
    // A photo containing the boundary line would seem to end its part too early for the receiver,
    // so the upload gives up before sending.
    EXPECT_FALSE(upload(transport(262144, std::make_shared<SeededRandom>(11)), ticket, 20s, kRequestId,
                        image("png " + ("--" + boundary) + " png")));
    EXPECT_TRUE(m_service.requests().isEmpty());
}

TEST_F(PhotoExchange, NestedResultBytesAreTheResultAsItStands)
{
    // The strings hold braces, brackets and escaped quotes that must not be taken for structure,
    // and the result has a space before a colon. That space has to survive, which it would not if
    // the value were parsed and written anew.
    const QByteArray answer = R"({"usage" : {"a":"}{\"]"}, "result":{"k" : [1, {"s":"x\"}"}]}})";
    const SecureBytes result = nestedResultBytes(answer);
    EXPECT_EQ(result.view(), QByteArrayView(R"({"k" : [1, {"s":"x\"}"}]})"));
    // An answer without a result member is an error and not an empty result.
    EXPECT_THROW(nestedResultBytes(QByteArray(R"({"usage":{}})")), JsonFormatError);
    // The result may be any JSON value, and members before it are skipped whatever their type,
    // like the number here.
    EXPECT_EQ(nestedResultBytes(QByteArray(R"({"n":12,"result":true})")).view(), QByteArrayView("true"));
}

TEST_F(PhotoExchange, AnOrdinaryPhotoGoesFromTheDialogToAVerifiedReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.jpg"));
    {
        // The inner block closes the file, so its bytes are on disk before the capture opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Orientation 8 asks for a quarter turn, so a picture stored as 640 by 480 must come out
        // of the capture as 480 by 640.
        file.write(photo_fixtures::withExifOrientation(photo_fixtures::jpeg(photo_fixtures::photographic(640, 480), 85), 8));
    }
    auto channels = std::make_shared<ChannelRegistry>();
    // Takes the place of the file dialog and answers at once with the path of the photo.
    channels->setHandler(QString::fromLatin1(Channels::fileSelector), [path](QString, QVariant) -> QCoro::Task<QVariant> {
        co_return QVariantMap{{QStringLiteral("path"), path}};
    });
    auto capture = createNativePhotoTextCapture(channels, std::make_shared<AppLifecycle>(AppLifecycleState::resumed));
    TextObservationCancellation cancellation;
    const auto photo = waitForTask(capture->capture(cancellation));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 480);
    EXPECT_EQ(photo->height(), 640);

    const auto document = settle(reservation()->reserve(kRequestId, 20s, cancellation));
    ASSERT_TRUE(document.has_value());
    const Json reserved = Json::parse(document->toStdString());
    // The ticket comes out of the reservation document, so this upload works only if the service
    // granted it in the step before.
    const auto answer = settle(transport()->upload(
        TextObservationRequest{kRequestId, photo, 20s}, QString::fromStdString(reserved["ticket"].get<std::string>()),
        cancellation));
    ASSERT_TRUE(answer.has_value());

    const RecordedRequest &sent = m_service.requests().last();
    const Json metadata = FakePhotoReadingService::uploadMetadata(sent);
    EXPECT_EQ(metadata["image"]["width"], 480);
    EXPECT_EQ(metadata["image"]["height"], 640);
    // The stated size is that of the prepared image, not of the JPEG that was picked.
    EXPECT_EQ(metadata["image"]["encoded_bytes"], photo->bytes().size());
    // What arrived is the PNG that was prepared, and it decodes at that size.
    const qsizetype at = sent.body.indexOf("\x89PNG");
    // The metadata part comes first and is plain JSON, so the first PNG signature in the body
    // marks the start of the image.
    ASSERT_GE(at, 0);
    QByteArray png = sent.body.mid(at, photo->bytes().size());
    EXPECT_EQ(QByteArrayView(png), photo->bytes().view());
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    // Decoding proves that the pixels themselves were turned, and not only the width and height
    // reported with them.
    EXPECT_EQ(QImageReader(&buffer, "png").read().size(), QSize(480, 640));
    // The upload leaves the photo to its owner: its bytes were still there to compare above, and
    // release is what wipes them.
    photo->release();
    EXPECT_TRUE(photo->bytes().isWiped());
}

} // namespace
