#include "models/community/community_board.h"

#include <QStringList>

namespace {

const QStringList &kinds()
{
    static const QStringList list{QStringLiteral("poll"), QStringLiteral("announcement"), QStringLiteral("challenge"),
                                  QStringLiteral("milestone"), QStringLiteral("local_partners")};
    return list;
}

// Absent and null count alike.
bool absent(const OrderedJson &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null();
}

bool absentOrText(const OrderedJson &object, const char *key)
{
    return absent(object, key) || object.at(key).is_string();
}

bool nonNegativeInteger(const OrderedJson &value)
{
    return json_util::isInteger(value) && value.get<std::int64_t>() >= 0;
}

bool validPoll(const OrderedJson &payload)
{
    const auto question = payload.find("question");
    if (question == payload.end() || !question->is_string())
        return false;
    const auto options = payload.find("options");
    if (options == payload.end() || !options->is_array() || options->size() < 2)
        return false;
    for (const auto &option : *options) {
        if (!option.is_string())
            return false;
    }
    const auto optionCount = std::int64_t(options->size());
    const bool voted = !absent(payload, "your_vote");
    if (voted) {
        const auto &vote = payload.at("your_vote");
        if (!json_util::isInteger(vote) || vote.get<std::int64_t>() < 0 || vote.get<std::int64_t>() >= optionCount)
            return false;
    }
    if (absent(payload, "results"))
        return !voted;
    const auto &results = payload.at("results");
    if (!results.is_object())
        return false;
    const auto total = results.find("total");
    if (total == results.end() || !nonNegativeInteger(*total))
        return false;
    const auto counts = results.find("counts");
    if (counts == results.end() || !counts->is_array() || std::int64_t(counts->size()) != optionCount)
        return false;
    // Counts are checked one by one before summing, so the sum cannot overflow
    // on anything but absurd inputs; a sum beyond 64 bits is no match anyway.
    unsigned __int128 sum = 0;
    for (const auto &count : *counts) {
        if (!nonNegativeInteger(count))
            return false;
        sum += std::uint64_t(count.get<std::int64_t>());
    }
    return sum == std::uint64_t(total->get<std::int64_t>());
}

bool validPartners(const OrderedJson &payload)
{
    if (!absentOrText(payload, "city_label"))
        return false;
    const auto places = payload.find("places");
    if (places == payload.end() || !places->is_array())
        return false;
    for (const auto &place : *places) {
        if (!place.is_object())
            return false;
        for (const char *key : {"name", "kind", "blurb", "address"}) {
            if (!absentOrText(place, key))
                return false;
        }
    }
    return true;
}

template<typename J>
std::optional<CommunityAction> parseAction(const J &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto label = value.find("label");
    if (label == value.end() || !label->is_string())
        return std::nullopt;
    const QString trimmed = json_util::toQString(label->template get<std::string>()).trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 80)
        return std::nullopt;
    const auto route = value.find("route");
    const auto url = value.find("url");
    if (url == value.end() && route != value.end() && route->is_string()) {
        const QString path = json_util::toQString(route->template get<std::string>());
        if (path == QLatin1String("/daily") || path == QLatin1String("/"))
            return CommunityAction{trimmed, path, std::nullopt};
        return std::nullopt;
    }
    if (route == value.end() && url != value.end() && url->is_string()) {
        const QUrl parsed(json_util::toQString(url->template get<std::string>()), QUrl::StrictMode);
        if (parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty() &&
            parsed.userInfo().isEmpty() && parsed.port() == -1)
            return CommunityAction{trimmed, std::nullopt, parsed};
    }
    return std::nullopt;
}

} // namespace

bool CommunityEvent::_validPayload(const QString &kind, const OrderedJson &payload)
{
    if (kind == QLatin1String("poll"))
        return validPoll(payload);
    if (kind == QLatin1String("local_partners"))
        return validPartners(payload);
    return absentOrText(payload, "title") && absentOrText(payload, "body");
}

std::optional<CommunityEvent> CommunityEvent::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto kind = json_util::optQString(value, "kind");
    const auto eventId = json_util::optQString(value, "event_id");
    if (!kind || !eventId || eventId->trimmed().isEmpty() || !kinds().contains(*kind))
        return std::nullopt;
    OrderedJson payload = OrderedJson::object();
    const auto given = value.find("payload");
    if (given != value.end() && !given->is_null()) {
        if (!given->is_object())
            return std::nullopt;
        payload = OrderedJson(*given);
    }
    if (!_validPayload(*kind, payload))
        return std::nullopt;
    CommunityEvent event;
    event.kind = *kind;
    event.eventId = *eventId;
    event.startsOn = json_util::optQString(value, "starts_on").value_or(QString());
    event.endsOn = json_util::optQString(value, "ends_on");
    event.payload = std::move(payload);
    return event;
}

std::optional<CommunityAction> CommunityAction::tryParse(const Json &value)
{
    return parseAction(value);
}

std::optional<CommunityAction> CommunityAction::tryParse(const OrderedJson &value)
{
    return parseAction(value);
}
