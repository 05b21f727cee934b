/*
 * Picks a canned result by the request's operation name and wraps it in an envelope that repeats
 * that name.
 */
#pragma once

#include "support/forum_world.h"

// The day's discussion: topic 77 of the "daily_discussions" section (11).
inline FakeForumService::Answer dailyForum(const RecordedRequest &request)
{
    const ForumJson sent = ForumJson::parse(request.body.toStdString());
    const std::string operation = sent.at("operation").get<std::string>();
    // The operation is required, since at() throws without it. A missing body counts as an empty
    // object, which is enough for scope.read, but the other branches throw when the ids they look
    // up are absent.
    const ForumJson body = sent.contains("body") ? sent.at("body") : ForumJson::object();
    ForumJson result = ForumJson::object();
    if (operation == "scope.read") {
        result["category_ids"] = ForumJson::array({11, 12, 13, 14});
        result["operations"] = ForumJson::array({"scope.read", "category.read", "topic.read"});
    } else if (operation == "category.read") {
        result["category_id"] = body.at("category_id");
        result["name"] = "Daily discussions";
        result["topics"] = ForumJson::array();
        result["next_offset"] = nullptr;
    } else {
        // Any other operation lands here. The post is fixed to topic 77 and category 11 while the
        // outer ids echo the request, so they agree when the request names those two.
        ForumJson post = FakeForumWorld::post(1, 77, FakeForumWorld::author(FakeForumWorld::kOther, "Bea"),
                                              "<p>B12 comes from bacteria.</p>");
        post["category_id"] = 11;
        result["topic_id"] = body.at("topic_id");
        result["category_id"] = body.at("category_id");
        result["title"] = "Today's fact: B12";
        result["posts"] = ForumJson::array({post});
        result["next_offset"] = nullptr;
    }
    return FakeForumService::Answer::envelope(QString::fromStdString(operation), result);
}
