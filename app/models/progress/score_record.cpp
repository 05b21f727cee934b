/*
 * Reads and writes one quiz score, where reading stops with an exception at the first absent or
 * mistyped member, so no partly filled record gets out.
 */
#include "models/progress/score_record.h"

ScoreRecord ScoreRecord::fromJson(const OrderedJson &json, const LocalZone &zone)
{
    const json_util::Strict<OrderedJson> object(json, "Invalid score record.");
    ScoreRecord record;
    record.category = object.qstring("category");
    record.score = object.integer("score");
    record.total = object.integer("total");
    const auto playedAt = parseIsoDateTime(object.qstring("playedAt"), zone);
    // fail() leaves by throwing, which keeps the dereference below from meeting an empty optional.
    if (!playedAt)
        object.fail();
    record.playedAt = *playedAt;
    return record;
}

OrderedJson ScoreRecord::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["category"] = json_util::toStd(category);
    json["score"] = score;
    json["total"] = total;
    json["playedAt"] = writeLocalDateTime(playedAt).toStdString();
    return json;
}
