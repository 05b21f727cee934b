/*
 * Checks the strict JSON decoder that stands in front of the observation results: which byte
 * sequences it takes and which it refuses. Bodies go in as raw bytes with a byte limit, and
 * accepted() reduces the outcome to a bool while checking that a refusal carries the one fixed
 * message. A table of bodies covers size, encoding, framing, nesting, keys, strings and numbers.
 * The remaining tests look at the decoded value and at a limit chosen by the caller.
 */
#include "models/photo/text_observation_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps inner in the given number of lists: nested(2, "1") gives [[1]]. An empty inner leaves the
// innermost list empty.
std::string nested(int lists, const std::string &inner)
{
    return std::string(std::size_t(lists), '[') + inner + std::string(std::size_t(lists), ']');
}

// Without a second argument the decoder's default limit applies. Only JsonFormatError counts as a
// refusal; another exception escapes and fails the test instead of passing as refused.
bool accepted(const std::string &body, qsizetype maxBytes = kTextObservationDefaultMaxBytes)
{
    try {
        decodeTextObservationJson(QByteArrayView(body.data(), qsizetype(body.size())), maxBytes);
        return true;
    } catch (const JsonFormatError &error) {
        EXPECT_STREQ(error.what(), "Invalid text observation result.");
        return false;
    }
}

// A JSON string padded so that the whole body is exactly `size` bytes.
std::string bodyOfSize(std::size_t size)
{
    // Two bytes go to the quotes, so 8192 gives 8190 letters. size must be at least 2, since the
    // unsigned subtraction would wrap below that.
    return "\"" + std::string(size - 2, 'a') + "\"";
}

struct Case {
    const char *label;
    std::string body;
    bool accepted;
};

class StrictJsonTest : public testing::TestWithParam<Case> { };

TEST_P(StrictJsonTest, AcceptsOrRefusesWithItsOneMessage)
{
    // Cut to 120 bytes because the size cases hold more than 262000.
    EXPECT_EQ(accepted(GetParam().body), GetParam().accepted) << GetParam().body.substr(0, 120);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, StrictJsonTest,
    testing::Values(
        // Size, byte order mark, encoding.
        Case{ "exactly_the_bound", bodyOfSize(262144), true },
        Case{ "one_byte_over", bodyOfSize(262145), false },
        Case{ "empty", "", false },
        Case{ "whitespace_only", " \t\r\n", false },
        Case{ "byte_order_mark", "\xEF\xBB\xBF{}", false },
        Case{ "bom_like_prefix_alone", "\xEF\xBB", false },
        Case{ "malformed_utf8", "\"\xC3\x28\"", false },
        Case{ "overlong_utf8", "\"\xC0\xAF\"", false },
        Case{ "encoded_surrogate", "\"\xED\xA0\x80\"", false },
        Case{ "above_unicode", "\"\xF4\x90\x80\x80\"", false },
        Case{ "raw_utf8_text", "\"caf\xC3\xA9 \xF0\x9F\x8C\xB1\"", true },
        // Framing of the whole text.
        Case{ "surrounding_whitespace", " \t\n{\"a\":[1, 2]}\r\n ", true },
        Case{ "second_value", "{} {}", false },
        Case{ "trailing_comma_after_top", "{},", false },
        Case{ "vertical_tab_is_not_whitespace", "\v{}", false },
        // Lists and objects.
        Case{ "empty_list", "[]", true },
        Case{ "empty_object", "{}", true },
        Case{ "list_trailing_comma", "[1,2,]", false },
        Case{ "object_trailing_comma", "{\"a\":1,}", false },
        Case{ "list_leading_comma", "[,1]", false },
        Case{ "missing_colon", "{\"a\" 1}", false },
        Case{ "non_string_key", "{1:1}", false },
        Case{ "unclosed_list", "[1", false },
        Case{ "unclosed_object", "{\"a\":1", false },
        Case{ "mismatched_close", "[1}", false },
        // Nesting depth.
        Case{ "depth_32_value", nested(32, "1"), true },
        Case{ "33_lists_innermost_empty", nested(33, ""), true },
        Case{ "depth_33_value", nested(33, "1"), false },
        Case{ "34_lists", nested(34, ""), false },
        Case{ "object_depth_33", nested(32, "{\"a\":1}"), false },
        Case{ "object_depth_32_empty", nested(32, "{}"), true },
        // Duplicate keys.
        Case{ "duplicate_key", "{\"a\":1,\"a\":1}", false },
        Case{ "nested_duplicate_key", "{\"a\":{\"b\":1,\"c\":2,\"b\":3}}", false },
        Case{ "escaped_duplicate_key", "{\"a\":1,\"\\u0061\":2}", false },
        Case{ "same_key_in_two_objects", "{\"a\":{\"a\":1},\"b\":{\"a\":2}}", true },
        // Strings.
        Case{ "lone_high_surrogate_escape", "\"\\ud800\"", false },
        Case{ "lone_low_surrogate_escape", "\"\\udc00\"", false },
        Case{ "high_then_other_escape", "\"\\ud83c\\u0041\"", false },
        Case{ "high_then_raw_char", "\"\\ud83cx\"", false },
        Case{ "surrogate_pair_escape", "\"\\ud83c\\udf31\"", true },
        Case{ "raw_tab_in_string", "\"a\tb\"", false },
        Case{ "raw_newline_in_string", "\"a\nb\"", false },
        Case{ "escaped_controls", "\"\\t\\n\\r\\b\\f\\/\\\\\\\"\\u0000\"", true },
        Case{ "invalid_escape", "\"\\x41\"", false },
        Case{ "short_unicode_escape", "\"\\u12\"", false },
        Case{ "backslash_at_end", "\"\\", false },
        Case{ "unclosed_string", "\"abc", false },
        // Scalars.
        Case{ "integer", "1", true },
        Case{ "decimal", "1.0", true },
        Case{ "negative_zero", "-0", true },
        Case{ "exponent", "1.5e3", true },
        Case{ "capital_exponent", "2E-3", true },
        Case{ "literals", "[true,false,null]", true },
        Case{ "huge_integer", "123456789012345678901234567890", true },
        Case{ "underflow_to_zero", "1e-400", true },
        Case{ "overflow", "1e400", false },
        Case{ "negative_overflow", "-1e400", false },
        Case{ "overflow_by_digits", "1" + std::string(400, '0'), false },
        Case{ "overflow_in_list", "[0,1e309]", false },
        Case{ "leading_zero", "01", false },
        Case{ "leading_plus", "+1", false },
        Case{ "bare_fraction", ".5", false },
        Case{ "trailing_dot", "1.", false },
        Case{ "empty_exponent", "1e", false },
        Case{ "nan", "NaN", false },
        Case{ "infinity", "Infinity", false },
        Case{ "capitalised_literal", "True", false },
        Case{ "glued_values", "[1\"a\"]", false },
        Case{ "glued_list", "[1[2]]", false }),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.label); });

TEST(StrictJson, ReturnsTheDecodedValue)
{
    const std::string body = R"( {"a":[1,1.0,-0,"\ud83c\udf31",null],"b":{"c":true}} )";
    const Json value = decodeTextObservationJson(QByteArrayView(body.data(), qsizetype(body.size())));
    // 1 and 1.0 stay different kinds of number; the result readers depend on this to refuse a
    // contract_version of 1.0.
    EXPECT_TRUE(value.at("a")[0].is_number_integer());
    EXPECT_TRUE(value.at("a")[1].is_number_float());
    EXPECT_EQ(value.at("a")[3].get<std::string>(), "\xF0\x9F\x8C\xB1");
    EXPECT_TRUE(value.at("a")[4].is_null());
    EXPECT_TRUE(value.at("b").at("c").get<bool>());
}

TEST(StrictJson, HonoursACallersSmallerBound)
{
    // The limit is inclusive and may be lower than the default; both of these bodies would pass
    // with the default one.
    EXPECT_TRUE(accepted(bodyOfSize(8192), 8192));
    EXPECT_FALSE(accepted(bodyOfSize(8193), 8192));
}

} // namespace
