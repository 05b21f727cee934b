/*
 * Follows a label reading from its request to the draft, and through the events that end it early.
 * `reading` brings an attempt to the point where the observation port waits, `answer` hands it a
 * reply, and the tests then edit or import the candidate. Results show up in the controller's
 * status and, after an import, in the shared `review` draft.
 */
#include "services/photo/photo_text_review_controller.h"

#include "support/photo_review_fixture.h"

// What only the label reading does; what both readings share is in
// photo_reading_review_controller_test.cpp.

namespace {

using namespace photo_review;
using Status = PhotoTextReviewStatus;

class PhotoTextReviewControllerTest : public ReviewFixture<Label> { };

TEST_F(PhotoTextReviewControllerTest, UnavailableOnACookingDraft)
{
    review.importFridgeObservation(
        review.bindFridgeObservation(),
        FridgeObservation(FridgeObservationProvenance(QStringLiteral("acme"), QStringLiteral("eye"), QStringLiteral("1"),
                                                      QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC)),
                          { FridgeIngredientCandidate(QStringLiteral("tofu"), QStringLiteral("Tofu")) }));
    // Cleared after the fridge import, so that the count of 1 below covers the refused attempt
    // alone. The refusal comes before the capture port is asked.
    spy->clear();
    begin();
    settle();
    EXPECT_EQ(controller->status(), Status::unavailable);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_TRUE(capture->calls.isEmpty());
}

TEST_F(PhotoTextReviewControllerTest, ReadsACandidateAndImportsTheEditedTextIntoTheDraft)
{
    reading();
    answer(bytesOf(Label::completed(controller->requestId())));
    EXPECT_EQ(controller->status(), Status::candidate);
    EXPECT_EQ(controller->candidateText(), QStringLiteral("INGREDIENTS: oats,\nsugar"));
    ASSERT_TRUE(controller->provenance());
    EXPECT_EQ(controller->provenance()->readAt, clock->nowLocal());

    QSignalSpy candidate(controller.get(), &PhotoTextReviewController::candidateChanged);
    spy->clear();
    controller->editCandidate(QStringLiteral("Oats, sugar"));
    EXPECT_EQ(controller->candidateText(), QStringLiteral("Oats, sugar"));
    EXPECT_EQ(candidate.count(), 1);
    // An edit is announced through `candidateChanged` alone. The second `candidateChanged` further
    // down comes from the import, which empties the candidate.
    EXPECT_EQ(spy->count(), 0);
    // Importing makes a new draft revision; that must not count as an edit under the attempt.
    EXPECT_TRUE(controller->importCandidate());
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_TRUE(controller->candidateText().isEmpty());
    EXPECT_EQ(candidate.count(), 2);
    EXPECT_EQ(review.draft().labelText(), QStringLiteral("Oats, sugar"));
    EXPECT_TRUE(review.draft().provenance().has_value());
}

TEST_F(PhotoTextReviewControllerTest, CandidateOver8000CharactersCannotBeImportedUntilShortened)
{
    reading();
    // The lines are joined with a newline, so 4000 + 1 + 4000 gives 8001 characters, one over the
    // limit. The candidate stays in place so that it can still be shortened; a text of spaces
    // cannot be imported either.
    answer(bytesOf(Label::completed(controller->requestId(), { std::string(4000, 'a'), std::string(4000, 'a') })));
    ASSERT_EQ(controller->status(), Status::candidate);
    EXPECT_FALSE(controller->canImport());
    EXPECT_FALSE(controller->importCandidate());
    EXPECT_EQ(controller->status(), Status::candidate);
    controller->editCandidate(QString(8000, QLatin1Char('a')));
    EXPECT_TRUE(controller->canImport());
    controller->editCandidate(QStringLiteral("   "));
    EXPECT_FALSE(controller->canImport());
}

TEST_F(PhotoTextReviewControllerTest, AnInvalidatedSessionDropsTheReading)
{
    const auto photo = reading();
    const TextObservationCancellation token = observation->calls.last().cancellation;
    controller->invalidateSession();
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_TRUE(token.isCancelled());
    // The id comes from the recorded call, as the attempt itself is over. Even a reply with the
    // right id must change nothing.
    answer(bytesOf(Label::completed(observation->calls.last().request.requestId)));
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_TRUE(controller->candidateText().isEmpty());
    EXPECT_TRUE(photo->bytes().isWiped());
}

TEST_F(PhotoTextReviewControllerTest, GameplayErasureDropsThePhotoTextFromTheDraft)
{
    // The text goes straight into the draft with no attempt open, so it is the erasure notice that
    // has to clear it.
    ASSERT_TRUE(review.importPhotoText(0, PhotoTextProvenance{ clock->nowLocal() }, QStringLiteral("Oats")));
    ASSERT_TRUE(review.hasImageSource());
    erasure.notifyListeners();
    EXPECT_FALSE(review.hasImageSource());
    EXPECT_EQ(controller->status(), Status::idle);
}

TEST_F(PhotoTextReviewControllerTest, AnImportPastTheDeadlineExpiresTheAttempt)
{
    reading();
    answer(bytesOf(Label::completed(controller->requestId())));
    ASSERT_EQ(controller->status(), Status::candidate);
    clock->advance(30s);
    // Passing time alone changes no status here; the import attempt is what notices the deadline
    // and turns the candidate into an expired attempt.
    EXPECT_EQ(controller->status(), Status::candidate);
    EXPECT_FALSE(controller->importCandidate());
    EXPECT_EQ(controller->status(), Status::expired);
}

} // namespace
