#include "services/food/food_input_review.h"
#include "utils/app_error.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const PhotoTextProvenance kReadAt{ QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::LocalTime) };

FridgeObservation fridge(std::initializer_list<std::pair<const char *, const char *>> foods)
{
    QList<FridgeIngredientCandidate> candidates;
    for (const auto &[id, name] : foods)
        candidates.append(FridgeIngredientCandidate(QString::fromUtf8(id), QString::fromUtf8(name)));
    return FridgeObservation(FridgeObservationProvenance(QStringLiteral("acme"), QStringLiteral("fridge-eye"),
                                                         QStringLiteral("3.1"),
                                                         QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC)),
                             candidates);
}

class FoodInputReviewTest : public testing::Test {
protected:
    FoodInputReviewController review;
    QSignalSpy changes{ &review, &FoodInputReviewController::changed };
};

TEST_F(FoodInputReviewTest, StartsWithAnEmptyLabelDraft)
{
    EXPECT_EQ(review.draft().revision(), 0);
    EXPECT_EQ(review.draft().kind(), FoodInputKind::label);
    EXPECT_TRUE(review.draft().labelText().isEmpty());
    EXPECT_FALSE(review.draft().provenance().has_value());
    EXPECT_FALSE(review.hasImageSource());
    EXPECT_EQ(review.generation(), 0);
    EXPECT_EQ(review.step(), FoodReviewStep::editing);
    EXPECT_EQ(review.draft().completeness(), FoodInformationCompleteness::unspecified);
}

TEST_F(FoodInputReviewTest, ImportsPhotoTextOnlyIntoTheRevisionItWasReadFor)
{
    ASSERT_TRUE(review.importPhotoText(0, kReadAt, QStringLiteral("  Sugar, salt\n")));
    EXPECT_EQ(review.draft().revision(), 1);
    EXPECT_EQ(review.draft().kind(), FoodInputKind::label);
    EXPECT_EQ(review.draft().labelText(), QStringLiteral("  Sugar, salt\n")); // not trimmed
    ASSERT_TRUE(review.draft().provenance().has_value());
    EXPECT_EQ(review.draft().provenance()->photoText.readAt, kReadAt.readAt);
    EXPECT_TRUE(review.hasImageSource());
    EXPECT_EQ(review.generation(), 1);
    EXPECT_EQ(changes.count(), 1);

    EXPECT_FALSE(review.importPhotoText(0, kReadAt, QStringLiteral("Oats")));
    EXPECT_EQ(review.draft().labelText(), QStringLiteral("  Sugar, salt\n"));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(FoodInputReviewTest, RefusesBlankAndOverlongPhotoText)
{
    struct Case {
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        { QString(), false },
        { QStringLiteral(" \t\n "), false },
        { QString(8001, QLatin1Char('a')), false },
        { QString(8000, QLatin1Char('a')), true },
    };
    for (const Case &c : cases) {
        const qint64 revision = review.draft().revision();
        EXPECT_EQ(review.importPhotoText(revision, kReadAt, c.text), c.accepted) << c.text.size();
        EXPECT_EQ(review.draft().revision(), c.accepted ? revision + 1 : revision);
    }
    // Length counts UTF-16 units: 4,001 characters outside the basic plane are 8,002 units.
    QString wide;
    for (int i = 0; i < 4001; ++i)
        wide += QString::fromUcs4(U"\U0001F955");
    EXPECT_FALSE(review.importPhotoText(review.draft().revision(), kReadAt, wide));
    wide.chop(2);
    EXPECT_TRUE(review.importPhotoText(review.draft().revision(), kReadAt, wide));
}

TEST_F(FoodInputReviewTest, ImportsAFridgeObservationOnceWithACurrentBinding)
{
    const FridgeObservationBinding binding = review.bindFridgeObservation();
    ASSERT_TRUE(review.importFridgeObservation(binding, fridge({ { "c1", "Tofu" }, { "c2", "Oat milk" } })));
    const FoodInputDraft &draft = review.draft();
    EXPECT_EQ(draft.kind(), FoodInputKind::cooking);
    EXPECT_EQ(draft.revision(), 1);
    ASSERT_EQ(draft.ingredients().size(), 2);
    EXPECT_EQ(draft.ingredients()[1].name(), QStringLiteral("Oat milk"));
    EXPECT_TRUE(draft.ingredients()[0].isFromPhoto());
    EXPECT_TRUE(draft.labelText().isEmpty());
    EXPECT_TRUE(review.hasImageSource());
    EXPECT_EQ(changes.count(), 1);

    // The same binding is stale now.
    EXPECT_FALSE(review.importFridgeObservation(binding, fridge({ { "c3", "Rice" } })));
    EXPECT_EQ(review.draft().ingredients().size(), 2);
}

TEST_F(FoodInputReviewTest, RefusesStaleAndForeignBindings)
{
    const FridgeObservationBinding before = review.bindFridgeObservation();
    ASSERT_TRUE(review.importPhotoText(0, kReadAt, QStringLiteral("Sugar")));
    EXPECT_FALSE(review.importFridgeObservation(before, fridge({ { "c1", "Tofu" } })));

    // Another review at the very same generation and revision.
    FoodInputReviewController other;
    ASSERT_TRUE(other.importPhotoText(0, kReadAt, QStringLiteral("Salt")));
    const FridgeObservationBinding foreign = other.bindFridgeObservation();
    ASSERT_EQ(foreign.generation(), review.generation());
    ASSERT_EQ(foreign.revision(), review.draft().revision());
    EXPECT_FALSE(review.importFridgeObservation(foreign, fridge({ { "c1", "Tofu" } })));
    EXPECT_EQ(review.draft().kind(), FoodInputKind::label);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(FoodInputReviewTest, ClearPhotoSourceDropsWhatCameFromPhotos)
{
    review.clearPhotoSource(); // nothing from a photo yet
    EXPECT_EQ(review.draft().revision(), 0);
    EXPECT_EQ(changes.count(), 0);

    ASSERT_TRUE(review.importPhotoText(0, kReadAt, QStringLiteral("Sugar, salt")));
    review.clearPhotoSource();
    EXPECT_EQ(review.draft().revision(), 2);
    EXPECT_EQ(review.draft().kind(), FoodInputKind::label);
    EXPECT_TRUE(review.draft().labelText().isEmpty());
    EXPECT_FALSE(review.draft().provenance().has_value());
    EXPECT_FALSE(review.hasImageSource());
    EXPECT_EQ(changes.count(), 2);

    ASSERT_TRUE(review.importFridgeObservation(review.bindFridgeObservation(), fridge({ { "c1", "Tofu" } })));
    review.clearPhotoSource();
    EXPECT_EQ(review.draft().kind(), FoodInputKind::cooking);
    EXPECT_TRUE(review.draft().ingredients().isEmpty());
    EXPECT_FALSE(review.hasImageSource());
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(FoodInputReviewTest, RefusesEverythingAfterDispose)
{
    const FridgeObservationBinding binding = review.bindFridgeObservation();
    ASSERT_TRUE(review.importPhotoText(0, kReadAt, QStringLiteral("Sugar")));
    const FridgeObservationBinding current = review.bindFridgeObservation();
    const qint64 revision = review.draft().revision();
    review.dispose();

    EXPECT_TRUE(review.isDisposed());
    EXPECT_EQ(review.draft().revision(), revision + 1);
    EXPECT_TRUE(review.draft().labelText().isEmpty());
    EXPECT_FALSE(review.importPhotoText(review.draft().revision(), kReadAt, QStringLiteral("Salt")));
    EXPECT_FALSE(review.importFridgeObservation(binding, fridge({ { "c1", "Tofu" } })));
    EXPECT_FALSE(review.importFridgeObservation(review.bindFridgeObservation(), fridge({ { "c1", "Tofu" } })));
    EXPECT_FALSE(review.importFridgeObservation(current, fridge({ { "c1", "Tofu" } })));
    review.clearPhotoSource();
    EXPECT_EQ(changes.count(), 1); // only the import before dispose
}

TEST(FoodInputReviewController, IsNotMadeWhenTheRecipesFailTheirChecks)
{
    static const std::string_view unknownRule[] = { "tomato", "basil" };
    std::vector<ReviewedFoodRecipe> recipes(reviewedFoodRecipes().begin(), reviewedFoodRecipes().end());
    ASSERT_FALSE(recipes.empty());
    recipes[0].ingredientRuleIds = unknownRule;
    EXPECT_THROW(FoodInputReviewController([&] { return LocalRecipeMatcher(LocalFoodInterpreter(), recipes); }),
                 AppError);
}

} // namespace
