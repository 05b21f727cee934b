/*
 * Plays both halves of the photo flow for tests: a reservation request trades a session's bearer
 * token for a ticket, and a reading request spends that ticket for an answer. `m_sessions` decides
 * which bearer tokens count, so a test calls `acceptSessionsOf` or `acceptToken` before its first
 * reservation, or calls `grantTicket` itself and skips that step. `m_tickets` links the two
 * halves: what a reservation puts there, a reading looks up and marks as used. A handler set by
 * the test replaces all of these checks.
 */
#include "support/fake_photo_reading_service.h"

#include "support/fake_game_server.h"

#include <QCryptographicHash>

namespace {

const QString kLabelReserve = QStringLiteral("/v2/rpc/tamsel_photo_text_reserve");
const QString kFridgeReserve = QStringLiteral("/v2/rpc/tamsel_ingredient_reserve");
const QString kLabelRead = QStringLiteral("/photo-text/v1/read");
const QString kFridgeRead = QStringLiteral("/ingredient-observation/v1/read");

// The one value that is stored in a ticket, expected in a reservation payload and compared again
// at the reading, so the three have to agree.
const char *featureOf(bool fridge)
{
    return fridge ? "fridge_ingredient_read" : "label_text_read";
}

// Nakama's answer to an RPC it refuses.
LoopbackHttpServer::Reply rpcRefusal(int status, int code, const char *message)
{
    OrderedJson body;
    body["error"] = message;
    body["message"] = message;
    body["code"] = code;
    return LoopbackHttpServer::json(status, QByteArray::fromStdString(body.dump()));
}

// The ids are constants, so two readings cannot be told apart by their usage record. Only the
// feature and the outcome vary.
OrderedJson usage(bool fridge, const char *extraction)
{
    OrderedJson record;
    record["contract_version"] = 1;
    record["app_id"] = "tamsel";
    record["feature"] = fridge ? "fridge_ingredient_read" : "label_text_read";
    record["settlement_status"] = "recorded";
    record["reservation_id"] = "0f8fad5b-d9cb-469f-a165-70867728950e";
    record["attempt_id"] = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    record["extraction_outcome"] = extraction;
    record["accounting_state"] = "consumed";
    record["compute_state"] = "completed";
    record["compute_hold"] = false;
    record["duplicate"] = false;
    return record;
}

OrderedJson box()
{
    // Four corners in order round the rectangle, not a minimum and maximum pair. Each inner list
    // of name and value pairs becomes a JSON object.
    return OrderedJson::array({{{"x", 0.1}, {"y", 0.1}}, {{"x", 0.9}, {"y", 0.1}}, {{"x", 0.9}, {"y", 0.2}},
                               {{"x", 0.1}, {"y", 0.2}}});
}

} // namespace

FakePhotoReadingService::FakePhotoReadingService(QObject *parent) : HttpsFakeServer("fake photo service", parent) { }

void FakePhotoReadingService::acceptSessionsOf(const FakeGameServer &server)
{
    // Asks the game server at each reservation, so a session opened after this call counts too.
    // The server is held by reference and has to outlive the requests.
    m_sessions = [&server](const QString &token) -> std::optional<QString> {
        const auto owner = server.ownerOfAccessToken(token);
        return owner ? std::optional<QString>(owner->userId) : std::nullopt;
    };
}

void FakePhotoReadingService::acceptToken(const QString &token, const QString &userId)
{
    // Replaces whatever source was set before: from here on this one token is accepted and tokens
    // of a game server are not.
    m_sessions = [token, userId](const QString &sent) {
        return sent == token ? std::optional<QString>(userId) : std::nullopt;
    };
}

// The seed joins the running number of the grant and the port: the first ticket on port 40000 is
// the hash of "ticket-1-40000". The number keeps tickets of one server apart, the port those of
// servers running side by side.
QString FakePhotoReadingService::grantTicket(bool fridge, const QString &userId)
{
    // 32 bytes in unpadded base64url: 43 characters of the ticket alphabet.
    const QByteArray seed = "ticket-" + QByteArray::number(m_granted.size() + 1) + '-' + QByteArray::number(port());
    const QString ticket = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256)
                                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    m_tickets.insert(ticket, Ticket{QString::fromLatin1(featureOf(fridge)), userId});
    m_granted.append(ticket);
    return ticket;
}

std::string FakePhotoReadingService::reservationDocument(const std::string &feature, const QString &ticket) const
{
    // Returned as text because the RPC answer carries it as a string inside its own JSON. The
    // expiry is a constant that `read` does not look at; a ticket ends by being used.
    OrderedJson document;
    document["contract_version"] = 1;
    document["app_id"] = "tamsel";
    document["feature"] = feature;
    document["ticket"] = ticket.toStdString();
    document["expires_at"] = "2030-01-01T00:00:00Z";
    document["policy_revision"] = policyRevision.toStdString();
    return document.dump();
}

OrderedJson FakePhotoReadingService::readingAnswer(bool fridge, const std::string &requestId, qint64 width,
                                                   qint64 height)
{
    OrderedJson result;
    result["kind"] = "result";
    result["contract_version"] = 1;
    result["operation"] = fridge ? "ingredient_observation" : "text_read";
    result["request_id"] = requestId;
    result["outcome"] = fridge ? "no_ingredients" : "completed";
    // A fridge answer stays without an observation and says "no_ingredients" instead. A label
    // answer repeats the size from the upload's metadata.
    if (!fridge) {
        result["observation"] = {
            {"provider", "acme"},
            {"model", "reader"},
            {"model_version", "2024-05"},
            {"image", {{"width", width}, {"height", height}}},
            {"completeness", "complete"},
            {"truncation", "none"},
            {"geometry", "complete"},
            {"lines", {{{"id", "l1"}, {"text", "INGREDIENTS: oats, sugar"}, {"box", box()}}}},
        };
    }
    OrderedJson answer;
    answer["result"] = std::move(result);
    answer["usage"] = usage(fridge, fridge ? "no_ingredients" : "completed");
    return answer;
}

Json FakePhotoReadingService::uploadMetadata(const RecordedRequest &request)
{
    // The blank line has to follow the name directly, so a part with a further header after it is
    // not found. The marker is 19 bytes long: found at 100, the value starts at 119 and runs to
    // the next line break, which means the JSON must be on one line.
    const QByteArray marker = "name=\"metadata\"\r\n\r\n";
    const qsizetype start = request.body.indexOf(marker);
    if (start < 0)
        return nullptr;
    const qsizetype from = start + marker.size();
    const qsizetype end = request.body.indexOf("\r\n", from);
    return json_util::tryParse(request.body.mid(from, end - from)).value_or(Json());
}

LoopbackHttpServer::Reply FakePhotoReadingService::refuse(const RecordedRequest &request, const QString &why,
                                                          const LoopbackHttpServer::Reply &reply)
{
    // The reply passes through unchanged, so a caller can log and answer in one return statement.
    refusals.append(request.path() + QLatin1Char(' ') + why);
    return reply;
}

LoopbackHttpServer::Reply FakePhotoReadingService::reserve(const RecordedRequest &request, bool fridge)
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer "))
        return refuse(request, QStringLiteral("no bearer"), rpcRefusal(401, 16, "Auth token or HTTP key required"));
    const QString token = QString::fromLatin1(authorization.mid(7));
    // With no session source set, every bearer token is unknown and gets the 401.
    const std::optional<QString> user = m_sessions ? m_sessions(token) : std::nullopt;
    if (!user)
        return refuse(request, QStringLiteral("unknown bearer"), rpcRefusal(401, 16, "Auth token invalid"));
    // The RPC's body is a JSON string holding the payload object.
    const std::optional<Json> body = json_util::tryParse(request.body);
    // Parsed twice: the first pass yields a string, the second the object in it. A payload sent as
    // a bare object fails `is_string` and ends in the 400 below.
    const std::optional<Json> payload =
        body && body->is_string() ? json_util::tryParse(QByteArray::fromStdString(body->get<std::string>())) : std::nullopt;
    if (!payload || !payload->is_object() || !payload->contains("feature")
        || payload->at("feature") != featureOf(fridge) || !payload->contains("idempotency_key")
        || !payload->at("idempotency_key").is_string())
        return refuse(request, QStringLiteral("bad payload"), rpcRefusal(400, 3, "invalid reservation"));
    // The same key of the same account is the same reservation.
    const QString key = *user + QLatin1Char(' ') + QString::fromStdString(payload->at("idempotency_key").get<std::string>())
                        + QLatin1Char(' ') + QLatin1String(featureOf(fridge));
    // The key looks like "photo-user k1 label_text_read". A retry with it gets the same ticket
    // back, even one already spent; a new idempotency key is needed for a fresh one. Granted
    // tickets are never empty, so empty means not reserved yet.
    QString ticket = m_reservations.value(key);
    if (ticket.isEmpty()) {
        ticket = grantTicket(fridge, *user);
        m_reservations.insert(key, ticket);
    }
    const Json answer = Json{{"payload", reservationDocument(featureOf(fridge), ticket)}};
    return LoopbackHttpServer::json(200, QByteArray::fromStdString(answer.dump()));
}

LoopbackHttpServer::Reply FakePhotoReadingService::read(const RecordedRequest &request, bool fridge)
{
    // The space at the end belongs to the scheme, so cutting off its length leaves the bare
    // ticket.
    const QByteArray scheme = fridge ? "IngredientTicket " : "PhotoTextTicket ";
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith(scheme))
        return refuse(request, QStringLiteral("no ticket"), LoopbackHttpServer::json(401, R"({"error":"ticket_required"})"));
    const auto ticket = m_tickets.find(QString::fromLatin1(authorization.mid(scheme.size())));
    // A ticket for the other feature gets the same answer as one that was never granted.
    if (ticket == m_tickets.end() || ticket->feature != QLatin1String(featureOf(fridge)))
        return refuse(request, QStringLiteral("unknown ticket"), LoopbackHttpServer::json(401, R"({"error":"ticket_invalid"})"));
    if (ticket->used)
        return refuse(request, QStringLiteral("used ticket"), LoopbackHttpServer::json(401, R"({"error":"ticket_used"})"));
    const Json metadata = uploadMetadata(request);
    if (!metadata.is_object())
        return LoopbackHttpServer::json(400, R"({"error":"bad_request"})");
    // Spent only after the metadata was readable: an upload answered with 400 leaves the ticket
    // good for another try.
    ticket->used = true;
    const OrderedJson answer = m_reading
        ? m_reading(fridge, metadata)
        : readingAnswer(fridge, metadata["request_id"].get<std::string>(), metadata["image"]["width"].get<qint64>(),
                        metadata["image"]["height"].get<qint64>());
    return LoopbackHttpServer::json(200, QByteArray::fromStdString(answer.dump()));
}

LoopbackHttpServer::Reply FakePhotoReadingService::checkedAnswer(const RecordedRequest &request)
{
    const QString path = request.path();
    if (path == kLabelReserve || path == kFridgeReserve)
        return reserve(request, path == kFridgeReserve);
    if (path == kLabelRead || path == kFridgeRead)
        return read(request, path == kFridgeRead);
    return LoopbackHttpServer::json(404, R"({"error":"not_found"})");
}

void FakePhotoReadingService::onRequest(QSslSocket *socket, const RecordedRequest &request)
{
    // With a handler set, no ticket is checked or spent and nothing is added to `refusals`.
    answer(socket, m_handler ? m_handler(request) : checkedAnswer(request));
}
