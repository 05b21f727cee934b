#include "utils/compact_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A request object whose compact text is exactly `bytes` long, its content
// made of three-byte characters wherever they fit.
OrderedJson requestOfSize(std::size_t bytes)
{
    OrderedJson request;
    request["mode"] = "command";
    request["operation"] = "topic.reply";
    request["body"]["content"] = "";
    const std::size_t base = compactJson(request).size();
    std::string content;
    std::size_t left = bytes - base;
    while (left % 3 != 0) {
        content += 'a';
        --left;
    }
    while (left > 0) {
        content += "\xE2\x82\xAC";
        left -= 3;
    }
    request["body"]["content"] = content;
    return request;
}

} // namespace

TEST(CompactJson, KeepsRawUtf8AndOrder)
{
    OrderedJson value;
    value["z"] = "caf\u00e9 \u20ac \U0001F331";
    value["a"] = OrderedJson::array({1, -2, 2.5, 1.0, true, nullptr});
    value["ctl"] = "q\"b\\t\tn\nu\x01";
    EXPECT_EQ(compactJson(value),
              "{\"z\":\"caf\u00e9 \u20ac \U0001F331\",\"a\":[1,-2,2.5,1.0,true,null],"
              "\"ctl\":\"q\\\"b\\\\t\\tn\\nu\\u0001\"}");
    EXPECT_EQ(compactJson(Json::parse(R"({"b":1,"a":2})")), R"({"a":2,"b":1})");
}

TEST(CompactJson, SizeIsTheUtf8ByteCount)
{
    for (const std::size_t limit : {std::size_t(4096), std::size_t(16384), std::size_t(24576), std::size_t(524288)}) {
        for (const std::size_t size : {limit, limit + 1}) {
            const OrderedJson request = requestOfSize(size);
            EXPECT_EQ(compactJson(request).size(), size);
            // The same text written with escapes would be far longer.
            EXPECT_GT(request.dump(-1, ' ', true).size(), size + 1000);
        }
    }
}

TEST(CompactJson, RefusesWhatJsonCannotHold)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        OrderedJson value;
        value["nested"] = OrderedJson::array({1, bad});
        EXPECT_THROW(compactJson(value), JsonFormatError);
    }
    EXPECT_THROW(compactJson(OrderedJson(std::string("\xC3"))), JsonFormatError);
    EXPECT_THROW(compactJson(Json(std::string("ok \xFF"))), JsonFormatError);
}

TEST(CompactJson, WritesNumbersInTheirShortestRoundTripForm)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {1e-7, "1e-7"}, {1e16, "10000000000000000.0"}, {1e21, "1e+21"}, {0.1, "0.1"}, {-2.0, "-2.0"},
        {1.5e-6, "0.0000015"}, {123456789.125, "123456789.125"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compactJson(OrderedJson::array({c.value})), std::string("[") + c.text + "]") << c.text;
}

TEST(CompactJson, WritesAKeptLoneSurrogateAsItsEscape)
{
    const auto value = json_util::tryParseOrdered(std::string_view(R"({"\ud800":"a\udfffb","\u00e9":"\ud83d\ude00"})"));
    ASSERT_TRUE(value);
    EXPECT_EQ(compactJson(*value), "{\"\\ud800\":\"a\\udfffb\",\"\u00e9\":\"\U0001F600\"}");
    EXPECT_EQ(compactJson(*json_util::tryParseOrdered(compactJson(*value))), compactJson(*value));
}
