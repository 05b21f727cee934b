#include "services/photo/ingredient_review_controller.h"

#include "support/photo_review_fixture.h"

// What only the fridge reading does; what both readings share is in
// photo_reading_review_controller_test.cpp.

namespace {

using namespace photo_review;
using Status = IngredientReviewStatus;

class IngredientReviewControllerTest : public ReviewFixture<Fridge> { };

TEST_F(IngredientReviewControllerTest, OffersTheFoodsAndImportsThemIntoACookingDraft)
{
    reading();
    answer(bytesOf(Fridge::completed(controller->requestId())));
    ASSERT_EQ(controller->status(), Status::candidate);
    const auto offer = controller->offer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->observation().candidates().size(), 2);
    EXPECT_TRUE(controller->importCandidate(offer));
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_EQ(review.draft().kind(), FoodInputKind::cooking);
    EXPECT_EQ(review.draft().ingredients().size(), 2);
}

TEST_F(IngredientReviewControllerTest, AnOldOfferCannotBeImportedAfterANewStart)
{
    reading();
    answer(bytesOf(Fridge::completed(controller->requestId())));
    const auto old = controller->offer();
    ASSERT_TRUE(old);
    begin();
    capture->calls.last().answer.setValue(scripted_photo::image());
    ASSERT_TRUE(spinUntil([&] { return observation->calls.size() == 2; }));
    answer(bytesOf(Fridge::completed(controller->requestId())));
    ASSERT_EQ(controller->status(), Status::candidate);
    EXPECT_FALSE(controller->importCandidate(old));
    EXPECT_EQ(review.draft().kind(), FoodInputKind::label);
    EXPECT_TRUE(controller->importCandidate(controller->offer()));
}

TEST_F(IngredientReviewControllerTest, TheOfferLapsesWithTheDeadline)
{
    reading();
    answer(bytesOf(Fridge::completed(controller->requestId())));
    const auto offer = controller->offer();
    ASSERT_TRUE(offer);
    clock->advance(30s);
    EXPECT_FALSE(controller->offer());
    EXPECT_FALSE(controller->importCandidate(offer));
    EXPECT_EQ(review.draft().kind(), FoodInputKind::label);
}

} // namespace
