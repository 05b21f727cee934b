/*
 * Runs a literal JSON document through the model's own parser, so callers get sections that parser
 * accepted.
 */
#pragma once

#include "models/learning/daily_learning.h"

#include <gtest/gtest.h>

// The day's forum sections with category 7 as the daily discussions and 9 as
// nutrition.
inline DailyForumSections forumDaySections()
{
    const auto parsed = DailyForumSections::tryParse(OrderedJson::parse(R"({"state":"available","schema_version":1,
        "app_id":"tamsel","scope_sha256":"0000000000000000000000000000000000000000000000000000000000000000",
        "sections":[{"key":"daily_discussions","name":"Today","category_id":7},
                    {"key":"recipes","name":"R","category_id":11},
                    {"key":"eating_out_reviews","name":"E","category_id":12},
                    {"key":"nutrition_health","name":"N","category_id":9}]})"));
    // A fatal ASSERT needs a void function, so this only records the failure; value() below then
    // throws std::bad_optional_access when parsing gave nothing.
    EXPECT_TRUE(parsed.has_value());
    return parsed.value();
}
