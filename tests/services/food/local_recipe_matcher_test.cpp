/*
 * Checks that LocalRecipeMatcher can be built from the built-in recipes and that construction
 * fails with AppError when recipes or rules are damaged. For recipe faults, each case alters a
 * copy of the built-in list through its breakIt function, then compares the exception's text with
 * the expected message. A fault in the rules is tested apart, by building the interpreter from a
 * list with a repeated rule.
 */
#include "services/food/local_recipe_matcher.h"
#include "utils/app_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(LocalRecipeMatcher, BuiltInRecipesPassTheirChecks)
{
    const LocalRecipeMatcher matcher;
    ASSERT_EQ(matcher.recipes().size(), 3u);
    EXPECT_NE(matcher.interpreter().ruleForId("cooked_chickpeas"), nullptr);
}

// These arrays have static lifetime because a recipe assigned from one may go on referring to it
// after the lambda returns.
constexpr std::string_view kWithEgg[] = { "cucumber", "egg" };
constexpr std::string_view kWithRennet[] = { "rennet", "water" };
constexpr std::string_view kChickpeasTwice[] = { "chickpeas", "tomato", "chickpeas" };
constexpr std::string_view kUnknownRule[] = { "tomato", "basil" };
constexpr std::string_view kUnknownSource[] = { "nparks_tomato", "who_salt" };

struct BrokenCase {
    const char *label;
    std::function<void(std::vector<ReviewedFoodRecipe> &)> breakIt;
    const char *message;
};

class BrokenRecipeTest : public testing::TestWithParam<BrokenCase> { };

TEST_P(BrokenRecipeTest, StopsConstructionWithItsMessage)
{
    // Each case damages its own copy, so the shared built-in recipes stay intact for the next one.
    std::vector<ReviewedFoodRecipe> recipes(reviewedFoodRecipes().begin(), reviewedFoodRecipes().end());
    GetParam().breakIt(recipes);
    try {
        LocalRecipeMatcher matcher(LocalFoodInterpreter(), recipes);
        FAIL() << "accepted a broken recipe";
    } catch (const AppError &error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// The cases that use this text damage r[1], so they depend on tomato_chickpea_mash being second in
// the built-in list. Ten different faults give this same message, so only the case label tells
// them apart.
constexpr const char *kMash
    = "Recipe tomato_chickpea_mash needs unique reviewed identity, known ingredients and checked sources.";

INSTANTIATE_TEST_SUITE_P(Cases, BrokenRecipeTest,
    testing::Values(BrokenCase { "animal rule", [](auto &r) { r[1].ingredientRuleIds = kWithEgg; }, kMash },
        BrokenCase { "ambiguous rule", [](auto &r) { r[1].ingredientRuleIds = kWithRennet; }, kMash },
        BrokenCase { "rule twice", [](auto &r) { r[1].ingredientRuleIds = kChickpeasTwice; }, kMash },
        BrokenCase { "unknown rule", [](auto &r) { r[1].ingredientRuleIds = kUnknownRule; }, kMash },
        BrokenCase { "no ingredients", [](auto &r) { r[1].ingredientRuleIds = {}; }, kMash },
        BrokenCase { "no steps", [](auto &r) { r[1].steps = {}; }, kMash },
        BrokenCase { "impossible date", [](auto &r) { r[1].reviewedOn = "2026-02-30"; }, kMash },
        BrokenCase { "blank reviewer", [](auto &r) { r[1].reviewer = "   "; }, kMash },
        BrokenCase { "no sources", [](auto &r) { r[1].sourceIds = {}; }, kMash },
        BrokenCase { "unknown source", [](auto &r) { r[1].sourceIds = kUnknownSource; }, kMash },
        BrokenCase { "repeated id", [](auto &r) { r.push_back(r[0]); },
            "Recipe chickpea_cucumber_bowl needs unique reviewed identity, known ingredients and checked sources." }),
    [](const testing::TestParamInfo<BrokenCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so "rule twice"
        // becomes "rule_twice".
        std::string name = info.param.label;
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST(LocalRecipeMatcher, ABrokenRuleBaseStopsTheMatcher)
{
    std::vector<ReviewedFoodRule> rules(reviewedFoodRules().begin(), reviewedFoodRules().end());
    rules.push_back(rules.front());
    // Either constructor may throw here, since both run inside the checked expression.
    EXPECT_THROW(LocalRecipeMatcher(LocalFoodInterpreter(rules), reviewedFoodRecipes()), AppError);
}

} // namespace
