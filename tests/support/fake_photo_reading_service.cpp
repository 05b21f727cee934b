#include "support/fake_photo_reading_service.h"

#include "support/test_certificate_authority.h"

#include <QTimer>

#include <stdexcept>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 412: return "Precondition Failed";
    case 429: return "Too Many Requests";
    default: return "Status";
    }
}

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
    return OrderedJson::array({{{"x", 0.1}, {"y", 0.1}}, {{"x", 0.9}, {"y", 0.1}}, {{"x", 0.9}, {"y", 0.2}},
                               {{"x", 0.1}, {"y", 0.2}}});
}

} // namespace

FakePhotoReadingService::FakePhotoReadingService(QObject *parent) : QObject(parent)
{
    const auto &authority = TestCertificateAuthority::shared();
    authority.trustByDefault();
    m_server.setSslConfiguration(authority.issueForLoopback().serverConfiguration());
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &FakePhotoReadingService::onConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("fake photo service: cannot listen");
}

FakePhotoReadingService::~FakePhotoReadingService()
{
    for (QSslSocket *socket : m_buffers.keys())
        socket->abort();
}

QUrl FakePhotoReadingService::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

std::string FakePhotoReadingService::reservationDocument(const std::string &feature) const
{
    OrderedJson document;
    document["contract_version"] = 1;
    document["app_id"] = "tamsel";
    document["feature"] = feature;
    document["ticket"] = kTicket;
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
    const QByteArray marker = "name=\"metadata\"\r\n\r\n";
    const qsizetype start = request.body.indexOf(marker);
    if (start < 0)
        return nullptr;
    const qsizetype from = start + marker.size();
    const qsizetype end = request.body.indexOf("\r\n", from);
    return json_util::tryParse(request.body.mid(from, end - from)).value_or(Json());
}

LoopbackHttpServer::Reply FakePhotoReadingService::defaultAnswer(const RecordedRequest &request) const
{
    const QString path = request.path();
    if (path == QLatin1String("/v2/rpc/tamsel_photo_text_reserve")
        || path == QLatin1String("/v2/rpc/tamsel_ingredient_reserve")) {
        const bool fridge = path.endsWith(QLatin1String("ingredient_reserve"));
        const Json payload = Json{{"payload", reservationDocument(fridge ? "fridge_ingredient_read" : "label_text_read")}};
        return LoopbackHttpServer::json(200, QByteArray::fromStdString(payload.dump()));
    }
    if (path == QLatin1String("/photo-text/v1/read") || path == QLatin1String("/ingredient-observation/v1/read")) {
        const Json metadata = uploadMetadata(request);
        if (!metadata.is_object())
            return LoopbackHttpServer::json(400, R"({"error":"bad_request"})");
        const bool fridge = path.startsWith(QLatin1String("/ingredient"));
        const OrderedJson answer = readingAnswer(fridge, metadata["request_id"].get<std::string>(),
                                                 metadata["image"]["width"].get<qint64>(),
                                                 metadata["image"]["height"].get<qint64>());
        return LoopbackHttpServer::json(200, QByteArray::fromStdString(answer.dump()));
    }
    return LoopbackHttpServer::json(404, R"({"error":"not_found"})");
}

void FakePhotoReadingService::onConnection()
{
    while (QTcpSocket *raw = m_server.nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(raw);
        m_buffers.insert(socket, {});
        connect(socket, &QIODevice::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket]() {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void FakePhotoReadingService::onReadyRead(QSslSocket *socket)
{
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    m_raw.append(buffer.left(headerEnd + 4 + contentLength));
    buffer.clear();
    m_requests.append(request);
    const LoopbackHttpServer::Reply reply = m_handler ? m_handler(request) : defaultAnswer(request);
    if (reply.stall)
        return;
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    QByteArray out;
    if (!reply.raw.isEmpty()) {
        out = reply.raw;
    } else {
        out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n"
            + reply.body;
    }
    socket->write(out);
    socket->disconnectFromHost();
}
