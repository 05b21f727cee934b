#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ArgumentCase {
    const char *name;
    std::vector<const char *> argv;
    std::vector<std::string> expected;
};

class CommandLineArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLineArgumentsTest, PassesEverythingAfterTheProgramNameAsUtf8)
{
    const ArgumentCase &c = GetParam();
    std::vector<const char *> argv = c.argv;
    argv.push_back(nullptr);
    EXPECT_EQ(CommandLineArguments(static_cast<int>(c.argv.size()), argv.data()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineArgumentsTest,
    ::testing::Values(
        ArgumentCase{"none", {"/opt/tamsel/tamsel"}, {}},
        ArgumentCase{"threeWithSpaceAndEmpty", {"tamsel", "--first", "two words", ""}, {"--first", "two words", ""}},
        ArgumentCase{"nonAscii", {"tamsel", "Gr\xC3\xBC\xC3\x9F" "e", "\xF0\x9F\x8C\xB1"}, {"Gr\xC3\xBC\xC3\x9F" "e", "\xF0\x9F\x8C\xB1"}},
        ArgumentCase{"invalidBecomesEmptyInPlace", {"tamsel", "a", "\xFF\xFE", "b"}, {"a", "", "b"}},
        ArgumentCase{"qtOptionsAreKept", {"tamsel", "-platform", "offscreen"}, {"-platform", "offscreen"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CommandLineArguments, NoArgumentVector)
{
    EXPECT_TRUE(CommandLineArguments(0, nullptr).empty());
}

struct Utf8Case {
    const char *name;
    const char *text;
    bool valid;
};

class ToUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ToUtf8Test, KeepsWellFormedTextAndEmptiesTheRest)
{
    const Utf8Case &c = GetParam();
    EXPECT_EQ(ToUtf8(c.text), c.valid ? std::string(c.text) : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToUtf8Test,
    ::testing::Values(Utf8Case{"ascii", "plain", true},
                      Utf8Case{"empty", "", true},
                      Utf8Case{"twoByte", "caf\xC3\xA9", true},
                      Utf8Case{"fourByteMax", "\xF4\x8F\xBF\xBF", true},
                      Utf8Case{"loneContinuation", "\x80", false},
                      Utf8Case{"truncatedSequence", "ab\xE2\x82", false},
                      Utf8Case{"overlongSlash", "\xC0\xAF", false},
                      Utf8Case{"overlongThreeByte", "\xE0\x80\xAF", false},
                      Utf8Case{"encodedSurrogate", "\xED\xA0\x80", false},
                      Utf8Case{"aboveUnicode", "\xF4\x90\x80\x80", false},
                      Utf8Case{"latin1", "caf\xE9", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ToUtf8, NoText)
{
    EXPECT_EQ(ToUtf8(nullptr), std::string());
}

} // namespace
