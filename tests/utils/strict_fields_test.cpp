#include "utils/strict_fields.h"

#include "support/refusal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

std::string repeat(const std::string &unit, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += unit;
    return s;
}

} // namespace

TEST(StrictExactKeys, RequiredAndOptionalKeys)
{
    struct Case {
        const char *json;
        bool passes;
    } cases[] = {
        {R"({"a":1,"b":2})", true},
        {R"({"a":1,"b":2,"c":3})", true},
        {R"({"a":1,"b":2,"d":3})", false},
        {R"({"a":1})", false},
        {R"({"a":1,"c":null})", false},
        {R"([])", false},
    };
    for (const auto &c : cases) {
        const auto message = refusal([&] { strictExactKeys(OrderedJson::parse(c.json), {"a", "b"}, {"c"}); });
        EXPECT_EQ(message, c.passes ? "" : "Unexpected fields.") << c.json;
    }
}

TEST(StrictText, Rules)
{
    const std::string e3 = "\xE2\x82\xAC"; // three UTF-8 bytes, one character
    struct Case {
        OrderedJson value;
        std::size_t limit;
        StrictTextOptions options;
        std::string refusal;
    } cases[] = {
        {"hello", 512, {}, ""},
        {repeat("a", 512), 512, {}, ""},
        {repeat("a", 513), 512, {}, "Invalid text."},
        {repeat(e3, 170) + "aa", 512, {}, ""},
        {repeat(e3, 171), 512, {}, "Invalid text."}, // 513 bytes in 171 characters
        {"", 512, {}, "Invalid text."},
        {" \t\n ", 512, {}, "Invalid text."},
        {"", 512, {.allowEmpty = true}, ""},
        {" \t ", 512, {.allowEmpty = true}, ""},
        {42, 512, {.allowEmpty = true}, "Invalid text."},
        {nullptr, 512, {.allowEmpty = true}, "Invalid text."},
        {"tab\tline\nreturn\r", 512, {}, ""},
        {"bell\x07", 512, {}, "Invalid text."},
        {"vt\x0B", 512, {}, "Invalid text."},
        {"ff\x0C", 512, {}, "Invalid text."},
        {"esc\x1B", 512, {}, "Invalid text."},
        {"del\x7F", 512, {}, "Invalid text."},
        {"del\x7F", 512, {.plain = true}, "Invalid text."},
        {"\xC3\x28", 512, {}, "Invalid text."},          // broken sequence
        {"\xED\xA0\x80", 512, {}, "Invalid text."},      // encoded surrogate
        {"\xC0\xAF", 512, {}, "Invalid text."},          // overlong
        {"a <b> c", 512, {}, ""},
        {"a\xE2\x80\x8D" "b", 512, {}, ""},                    // zero-width joiner in content
        {"Plain name", 512, {.plain = true}, ""},
        {" lead", 512, {.plain = true}, "Invalid plain text."},
        {"trail ", 512, {.plain = true}, "Invalid plain text."},
        {"tab\there", 512, {.plain = true}, "Invalid plain text."},
        {"line\nbreak", 512, {.plain = true}, "Invalid plain text."},
        {"a\xE2\x80\x8D" "b", 512, {.plain = true}, "Invalid plain text."},
        {"a<b", 512, {.plain = true}, "Invalid plain text."},
        {"a>b", 512, {.plain = true}, "Invalid plain text."},
        {"nbsp\xC2\xA0", 512, {.plain = true}, "Invalid plain text."},
        {"c1\xC2\x85x", 512, {.plain = true}, "Invalid plain text."},
        {"", 512, {.allowEmpty = true, .plain = true}, ""},
    };
    for (const auto &c : cases) {
        QString result;
        const auto message = refusal([&] { result = strictText(c.value, c.limit, c.options); });
        EXPECT_EQ(message, c.refusal) << c.value.dump();
        if (c.refusal.empty()) {
            EXPECT_EQ(result.toStdString(), c.value.get<std::string>());
        }
    }
}

TEST(StrictText, RefusesWithTheGivenMessages)
{
    const StrictTextRefusals refusals{"text", "plain"};
    EXPECT_EQ(refusal([&] { strictText(42, 512, {}, refusals); }), "text");
    EXPECT_EQ(refusal([&] { strictText(" lead", 512, {.plain = true}, refusals); }), "plain");
    EXPECT_EQ(refusal([] { strictExactKeys(OrderedJson::array(), {}, {}, "fields"); }), "fields");
}

TEST(LowerHex64, SixtyFourLowerCaseHexDigits)
{
    const std::string code = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    std::string upper = code;
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        Json value;
        bool valid;
    } cases[] = {
        {code, true},
        {std::string(64, 'f'), true},
        {upper, false},
        {code.substr(0, 63), false},
        {code + "0", false},
        {code.substr(0, 63) + "g", false},
        {code.substr(0, 63) + "\n", false},
        {code + "\n", false},
        {" " + code.substr(1), false},
        {"", false},
        {12345, false},
        {nullptr, false},
        {Json::array({code}), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isLowerHex64(c.value), c.valid) << c.value.dump();
        EXPECT_EQ(isLowerHex64(OrderedJson(c.value)), c.valid) << c.value.dump();
        if (c.value.is_string()) {
            EXPECT_EQ(isLowerHex64(QString::fromStdString(c.value.get<std::string>())), c.valid);
        }
    }
}
