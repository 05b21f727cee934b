#include "services/food/local_food_interpreter.h"
#include "utils/app_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(LocalFoodInterpreter, BuiltInRulesBuild)
{
    const LocalFoodInterpreter interpreter;
    EXPECT_EQ(interpreter.sources().size(), 14u);
    const ReviewedFoodRule *peanutButter = interpreter.ruleForId("peanut_butter");
    ASSERT_NE(peanutButter, nullptr);
    EXPECT_TRUE(peanutButter->compound);
    ASSERT_EQ(peanutButter->componentIds.size(), 1u);
    EXPECT_EQ(peanutButter->componentIds[0], "peanut");
    EXPECT_EQ(interpreter.ruleForId("butter"), nullptr); // an alias, not an id
    ASSERT_NE(interpreter.source("fda_water"), nullptr);
    EXPECT_EQ(interpreter.source("fda_water")->title, "FDA, 21 CFR 165.110. Bottled water.");
}

struct NameCase {
    const char *input;
    const char *expected;
};

class NormalizeNameTest : public testing::TestWithParam<NameCase> { };

TEST_P(NormalizeNameTest, KeepsApostrophesAndPunctuation)
{
    EXPECT_EQ(LocalFoodInterpreter::normalizeName(QString::fromUtf8(GetParam().input)),
        QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Names, NormalizeNameTest,
    testing::Values(NameCase { "  Cow’s   Milk ", "cow's milk" }, NameCase { "mono-diglycerides", "mono diglycerides" },
        NameCase { "Mono‐and‑di–glycerides—x", "mono and di glycerides x" },
        NameCase { "‘Natural’ flavour, (added)", "'natural' flavour, (added)" }, NameCase { " - ", "" }));

TEST(IsPlainCalendarDate, AcceptsOnlyRealPlainDates)
{
    for (const char *good : { "2026-10-22", "2024-02-29", "2000-02-29", "0001-01-01" }) {
        EXPECT_TRUE(LocalFoodInterpreter::isPlainCalendarDate(good)) << good;
    }
    for (const char *bad : { "2026-02-30", "2026-10-22T10:00", "1900-02-29", "2026-13-01", "2026-00-10", "2026-1-22",
             "20261022", "2026/10/22", " 2026-10-22", "" })
        EXPECT_FALSE(LocalFoodInterpreter::isPlainCalendarDate(bad)) << bad;
}

// A copy of the built-in tables that one case breaks.
struct RuleBase {
    std::vector<ReviewedFoodRule> rules { reviewedFoodRules().begin(), reviewedFoodRules().end() };
    std::vector<FoodSourceReference> sources { foodSourceReferences().begin(), foodSourceReferences().end() };

    ReviewedFoodRule &rule(std::string_view id)
    {
        for (ReviewedFoodRule &r : rules) {
            if (r.id == id)
                return r;
        }
        throw std::logic_error("no rule " + std::string(id));
    }
    FoodSourceReference &source(std::string_view id)
    {
        for (FoodSourceReference &s : sources) {
            if (s.id == id)
                return s;
        }
        throw std::logic_error("no source " + std::string(id));
    }
    ReviewedFoodRule &addRule(std::string_view id, std::span<const std::string_view> aliases)
    {
        ReviewedFoodRule copy = rule("water");
        copy.id = id;
        copy.aliases = aliases;
        rules.push_back(copy);
        return rules.back();
    }
};

constexpr std::string_view kCowsMilk[] = { "Cow’s milk" };
constexpr std::string_view kDash[] = { "oat drink", " – " };
constexpr std::string_view kOatDrink[] = { "oat drink" };
constexpr std::string_view kCrossContact[] = { "fda_cross_contact" };
constexpr std::string_view kUnknownSource[] = { "fda_cross_contact", "who_salt" };
constexpr std::string_view kUnknownComponent[] = { "oat" };

struct BrokenCase {
    const char *label;
    std::function<void(RuleBase &)> breakIt;
    const char *message; // nullptr: builds
};

class BrokenRuleBaseTest : public testing::TestWithParam<BrokenCase> { };

TEST_P(BrokenRuleBaseTest, StopsConstructionWithItsMessage)
{
    RuleBase base;
    GetParam().breakIt(base);
    if (!GetParam().message) {
        EXPECT_NO_THROW(LocalFoodInterpreter(base.rules, base.sources));
        return;
    }
    try {
        LocalFoodInterpreter interpreter(base.rules, base.sources);
        FAIL() << "built a broken rule base";
    } catch (const AppError &error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenRuleBaseTest,
    testing::Values(BrokenCase { "conflicting alias", [](RuleBase &b) { b.addRule("cow_milk", kCowsMilk); },
                        "Food rule cow_milk has an empty or conflicting alias." },
        BrokenCase { "empty alias", [](RuleBase &b) { b.addRule("oat_drink", kDash); },
            "Food rule oat_drink has an empty or conflicting alias." },
        BrokenCase { "repeated id", [](RuleBase &b) { b.addRule("salt", kOatDrink); },
            "Food rule salt lacks unique identity or checked source evidence." },
        BrokenCase { "no aliases", [](RuleBase &b) { b.rule("fish").aliases = {}; },
            "Food rule fish lacks unique identity or checked source evidence." },
        BrokenCase { "blank rationale", [](RuleBase &b) { b.rule("fish").rationale = " \t "; },
            "Food rule fish lacks unique identity or checked source evidence." },
        BrokenCase { "no sources", [](RuleBase &b) { b.rule("fish").sourceIds = {}; },
            "Food rule fish lacks unique identity or checked source evidence." },
        BrokenCase { "unknown source", [](RuleBase &b) { b.rule("fish").sourceIds = kUnknownSource; },
            "Food rule fish lacks unique identity or checked source evidence." },
        BrokenCase { "unused source cited", [](RuleBase &b) { b.rule("fish").sourceIds = kCrossContact; }, nullptr },
        BrokenCase { "unreviewed component",
            [](RuleBase &b) { b.rule("almond_milk").componentIds = kUnknownComponent; },
            "Food rule almond_milk references an unreviewed component." },
        BrokenCase { "impossible date", [](RuleBase &b) { b.source("usda_butter").reviewedOn = "2026-02-30"; },
            "Food source usda_butter lacks valid identity, evidence or review date." },
        BrokenCase { "date with time", [](RuleBase &b) { b.source("usda_butter").reviewedOn = "2026-10-22T10:00"; },
            "Food source usda_butter lacks valid identity, evidence or review date." },
        BrokenCase { "plain http", [](RuleBase &b) { b.source("fda_water").url = "http://www.fda.gov/water"; },
            "Food source fda_water lacks valid identity, evidence or review date." },
        BrokenCase { "user information",
            [](RuleBase &b) { b.source("fda_water").url = "https://reviewer:secret@www.fda.gov/water"; },
            "Food source fda_water lacks valid identity, evidence or review date." },
        BrokenCase { "no host", [](RuleBase &b) { b.source("fda_water").url = "https:///water"; },
            "Food source fda_water lacks valid identity, evidence or review date." },
        BrokenCase { "blank title", [](RuleBase &b) { b.source("kew_chickpea").title = "  "; },
            "Food source kew_chickpea lacks valid identity, evidence or review date." },
        BrokenCase { "blank locator", [](RuleBase &b) { b.source("kew_chickpea").locator = ""; },
            "Food source kew_chickpea lacks valid identity, evidence or review date." },
        BrokenCase { "empty id", [](RuleBase &b) { b.source("kew_chickpea").id = ""; },
            "Food source  lacks valid identity, evidence or review date." },
        BrokenCase { "repeated source id",
            [](RuleBase &b) {
                FoodSourceReference copy = b.source("fda_water");
                copy.title = "Another water page.";
                b.sources.push_back(copy);
            },
            "Food source fda_water lacks valid identity, evidence or review date." }),
    [](const testing::TestParamInfo<BrokenCase> &info) {
        std::string name = info.param.label;
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

} // namespace
