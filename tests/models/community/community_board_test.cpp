#include "models/community/community_board.h"

#include <gtest/gtest.h>

namespace {

Json item(const char *kind, Json payload)
{
    Json value = {{"kind", kind}, {"event_id", "e1"}, {"starts_on", "2026-12-01"}};
    if (!payload.is_null())
        value["payload"] = std::move(payload);
    return value;
}

Json poll(Json extra = Json::object())
{
    Json payload = {{"question", "Best bean?"}, {"options", {"Lentil", "Chickpea"}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        payload[it.key()] = it.value();
    return item("poll", payload);
}

struct ItemCase {
    const char *name;
    Json value;
    bool accepted;
};

} // namespace

TEST(CommunityEvent, EveryKindIsReadOrRefusedByItsRules)
{
    const Json results = {{"total", 7}, {"counts", {3, 4}}};
    const std::vector<ItemCase> cases = {
        {"not an object", Json::array({1}), false},
        {"unknown kind", item("quiz", Json()), false},
        {"blank id", Json{{"kind", "milestone"}, {"event_id", "  "}}, false},
        {"numeric id", Json{{"kind", "milestone"}, {"event_id", 4}}, false},
        {"array payload", item("announcement", Json::array()), false},
        {"null payload", item("milestone", nullptr), true},
        {"no payload", item("challenge", Json()), true},
        {"announcement without title or body", item("announcement", Json::object()), true},
        {"announcement with numeric title", item("announcement", {{"title", 5}}), false},
        {"announcement with text", item("announcement", {{"title", "Hi"}, {"body", "There"}, {"extra", 1}}), true},
        {"poll", poll(), true},
        {"poll with one option", item("poll", {{"question", "?"}, {"options", {"only"}}}), false},
        {"poll with a numeric option", item("poll", {{"question", "?"}, {"options", {"a", 2}}}), false},
        {"poll without question", item("poll", {{"options", {"a", "b"}}}), false},
        {"poll with empty question", item("poll", {{"question", ""}, {"options", {"a", "b"}}}), true},
        {"vote out of range", poll({{"your_vote", 2}, {"results", results}}), false},
        {"vote without results", poll({{"your_vote", 1}}), false},
        {"vote as a real number", poll({{"your_vote", 1.0}, {"results", results}}), false},
        {"counts not summing to total", poll({{"results", {{"total", 8}, {"counts", {3, 4}}}}}), false},
        {"counts of the wrong length", poll({{"results", {{"total", 3}, {"counts", {3}}}}}), false},
        {"negative count", poll({{"results", {{"total", 3}, {"counts", {4, -1}}}}}), false},
        {"results without vote", poll({{"results", results}}), true},
        {"vote with results", poll({{"your_vote", 1}, {"results", results}}), true},
        {"partners with no places", item("local_partners", {{"places", Json::array()}}), true},
        {"partners without places", item("local_partners", Json::object()), false},
        {"partner with numeric name", item("local_partners", {{"places", {{{"name", 3}}}}}), false},
        {"partner place that is not an object", item("local_partners", {{"places", {"x"}}}), false},
        {"partners", item("local_partners", {{"city_label", "Ghent"}, {"places", {{{"name", "Greenway"}, {"fully_plant_based", true}}}}}), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommunityEvent::tryParse(c.value).has_value(), c.accepted) << c.name;
}

TEST(CommunityEvent, KeepsTheIdAsReceivedAndOnlyTextDates)
{
    Json value = item("milestone", {{"title", "100 days"}});
    value["event_id"] = " m-1 ";
    value["ends_on"] = 20261231;
    const auto event = CommunityEvent::tryParse(value);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventId, QStringLiteral(" m-1 "));
    EXPECT_EQ(event->startsOn, QStringLiteral("2026-12-01"));
    EXPECT_FALSE(event->endsOn);
    EXPECT_EQ(event->payload.at("title"), "100 days");

    value["starts_on"] = nullptr;
    value["ends_on"] = "2026-12-31";
    const auto second = CommunityEvent::tryParse(value);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->startsOn.isEmpty());
    EXPECT_EQ(second->endsOn, QStringLiteral("2026-12-31"));
}

TEST(CommunityAction, RouteOrHttpsLinkWithATrimmedLabel)
{
    struct Case {
        const char *name;
        Json value;
        std::optional<QString> label;
    };
    const std::vector<Case> cases = {
        {"route", {{"label", "  Play today  "}, {"route", "/daily"}}, QStringLiteral("Play today")},
        {"home route", {{"label", "Home"}, {"route", "/"}}, QStringLiteral("Home")},
        {"link", {{"label", "Read"}, {"url", "https://example.org/news"}}, QStringLiteral("Read")},
        {"80 units", {{"label", std::string(80, 'a')}, {"route", "/"}}, QString(80, QLatin1Char('a'))},
        {"81 units", {{"label", std::string(81, 'a')}, {"route", "/"}}, std::nullopt},
        {"blank label", {{"label", "   "}, {"route", "/"}}, std::nullopt},
        {"other route", {{"label", "Go"}, {"route", "/settings"}}, std::nullopt},
        {"route and url", {{"label", "Go"}, {"route", "/"}, {"url", "https://example.org"}}, std::nullopt},
        {"neither", {{"label", "Go"}}, std::nullopt},
        {"http link", {{"label", "Go"}, {"url", "http://example.org"}}, std::nullopt},
        {"link with port", {{"label", "Go"}, {"url", "https://example.org:8443/"}}, std::nullopt},
        {"link with user", {{"label", "Go"}, {"url", "https://me@example.org/"}}, std::nullopt},
        {"link without host", {{"label", "Go"}, {"url", "https:///path"}}, std::nullopt},
        {"not an object", "Go", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto action = CommunityAction::tryParse(c.value);
        ASSERT_EQ(action.has_value(), c.label.has_value()) << c.name;
        if (action) {
            EXPECT_EQ(action->label, *c.label) << c.name;
            EXPECT_NE(action->route.has_value(), action->url.has_value()) << c.name;
        }
    }
}
