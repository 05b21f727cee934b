#include "support/fake_photo_reading_service.h"

namespace {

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

FakePhotoReadingService::FakePhotoReadingService(QObject *parent) : HttpsFakeServer("fake photo service", parent) { }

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

void FakePhotoReadingService::onRequest(QSslSocket *socket, const RecordedRequest &request)
{
    answer(socket, m_handler ? m_handler(request) : defaultAnswer(request));
}
