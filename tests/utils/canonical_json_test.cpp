#include "utils/canonical_json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
    const char *name;
    Json value;
    std::string expected;
};

Json parse(const char *text)
{
    return Json::parse(text);
}

} // namespace

TEST(CanonicalJson, WritesTheCanonicalForm)
{
    const Case cases[] = {
        {"empty object", Json::object(), "{}"},
        {"empty list", Json::array(), "[]"},
        {"bare string", "x", "\"x\""},
        {"bare integer", 42, "42"},
        {"negative integer", -7, "-7"},
        {"bare true", true, "true"},
        {"bare null", nullptr, "null"},
        {"upper case sorts first", parse(R"({"b":1,"a":2,"B":3})"), R"({"B":3,"a":2,"b":1})"},
        {"prefix key first", parse(R"({"ab":1,"a":2})"), R"({"a":2,"ab":1})"},
        {"list keeps order, inner keys sorted", parse(R"([2,1,{"z":0,"y":1}])"), R"([2,1,{"y":1,"z":0}])"},
        {"nested objects sorted", parse(R"({"o":{"d":[],"c":{}}})"), R"({"o":{"c":{},"d":[]}})"},
        {"latin letters escaped", "\u00e9\u00ff", R"("\u00e9\u00ff")"},
        {"astral character as two escapes", "\U0001F600", R"("\ud83d\ude00")"},
        {"newline", "a\nb", R"("a\nb")"},
        {"short escapes", "\b\t\f\r", R"("\b\t\f\r")"},
        {"other control", std::string("\x01", 1), R"("\u0001")"},
        {"quote and backslash", "\"\\", R"("\"\\")"},
        {"solidus and DEL unchanged", "/\x7f", "\"/\x7f\""},
        {"double keeps .0", 3.0, "3.0"},
        {"integer stays plain", 3, "3"},
        {"escaped key", parse(R"({"\u00e9":1})"), R"({"\u00e9":1})"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(canonicalJson(c.value), c.expected) << c.name;
    }
}

TEST(CanonicalJson, SortsKeysByUtf16CodeUnits)
{
    // U+FF21 (one unit, 0xFF21) sorts after U+1F600 (lead unit 0xD83D) in
    // UTF-16 order, although its UTF-8 bytes sort first.
    Json value = Json::object();
    value["\xEF\xBC\xA1"] = 1;       // U+FF21
    value["\xF0\x9F\x98\x80"] = 2;   // U+1F600
    value["z"] = 3;
    EXPECT_EQ(canonicalJson(value), R"({"z":3,"\ud83d\ude00":2,"\uff21":1})");
}

TEST(CanonicalJson, MemberOrderDoesNotMatter)
{
    const OrderedJson first = OrderedJson::parse(R"({"id":7,"text":"Tofu","tags":["a","b"],"meta":{"y":1,"x":2}})");
    const OrderedJson second = OrderedJson::parse(R"({"meta":{"x":2,"y":1},"tags":["a","b"],"text":"Tofu","id":7})");
    EXPECT_EQ(canonicalJson(first), canonicalJson(second));
    EXPECT_EQ(canonicalJson(first), R"({"id":7,"meta":{"x":2,"y":1},"tags":["a","b"],"text":"Tofu"})");
    EXPECT_EQ(contentDigest(canonicalJson(first)), contentDigest(canonicalJson(second)));
    EXPECT_EQ(canonicalJson(first), canonicalJson(Json::parse(first.dump())));
}

TEST(CanonicalJson, NumbersRoundTrip)
{
    struct NumberCase {
        double value;
        const char *expected;
    };
    const NumberCase cases[] = {
        {0.1, "0.1"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000.0"},
        {1e-7, "1e-7"},
        {1e-6, "0.000001"},
        {123456789.125, "123456789.125"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {2.5, "2.5"},
        {-1.5e300, "-1.5e+300"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const NumberCase &c : cases) {
        const std::string text = canonicalJson(Json(c.value));
        EXPECT_EQ(text, c.expected) << c.value;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    }
    EXPECT_EQ(canonicalJson(Json(std::int64_t(9007199254740992))), "9007199254740992");
    EXPECT_EQ(canonicalJson(Json::parse("3.0")), "3.0");
    EXPECT_EQ(canonicalJson(Json::parse("3")), "3");
    EXPECT_NE(contentDigest(canonicalJson(Json::parse("3.0"))), contentDigest(canonicalJson(Json::parse("3"))));
}

TEST(CanonicalJson, RefusesNonFiniteNumbers)
{
    EXPECT_THROW(canonicalJson(Json(std::nan(""))), std::invalid_argument);
    EXPECT_THROW(canonicalJson(Json(INFINITY)), std::invalid_argument);
}

TEST(ContentDigest, IsLowerCaseSha256OfUtf8)
{
    EXPECT_EQ(contentDigest(std::string_view("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(contentDigest(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const QString digest = contentDigest(QStringLiteral("h\u00e9llo"));
    EXPECT_EQ(digest.size(), 64);
    EXPECT_EQ(digest, digest.toLower());
    EXPECT_EQ(digest, contentDigest(std::string_view("h\xc3\xa9llo")));
}

TEST(CanonicalJson, LeadingByteOrderMarkSortsAsTheCharacterItIs)
{
    // U+FEFF at the start of a key is a character, not a marker to skip.
    const Json value = *json_util::tryParse(std::string_view(R"({"\ufeff":1,"a":2,"\ufeffb":"\ufeff"})"));
    EXPECT_EQ(canonicalJson(value), R"({"a":2,"\ufeff":1,"\ufeffb":"\ufeff"})");
    const OrderedJson ordered = *json_util::tryParseOrdered(std::string_view(R"({"\ufeff":1,"a":2})"));
    EXPECT_EQ(canonicalJson(ordered), R"({"a":2,"\ufeff":1})");
    EXPECT_NE(contentDigest(canonicalJson(ordered)), contentDigest(std::string_view(R"({"\ufeff":1,"a":2})")));
}

TEST(CanonicalJson, KeptLoneSurrogatesAreWrittenAsEscapesInUtf16Order)
{
    // A lone low surrogate (0xDC00) sorts after the lead unit of U+10000
    // (0xD800) and before U+E000.
    const Json value = *json_util::tryParse(
        std::string_view(R"({"\ue000":1,"\udc00":2,"\ud800\udc00":3,"\ud800":"x\ud800y"})"));
    EXPECT_EQ(canonicalJson(value), R"({"\ud800":"x\ud800y","\ud800\udc00":3,"\udc00":2,"\ue000":1})");
}
