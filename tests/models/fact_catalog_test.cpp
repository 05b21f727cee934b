#include "models/fact_catalog.h"

#include <gtest/gtest.h>

TEST(FactReviewState, WireNamesRoundTrip)
{
    for (auto state : { FactReviewState::draft, FactReviewState::reviewed, FactReviewState::withdrawn }) {
        EXPECT_EQ(factReviewStateFromName(factReviewStateName(state)), state);
    }
    EXPECT_EQ(factReviewStateName(FactReviewState::reviewed), QStringLiteral("reviewed"));
    EXPECT_EQ(factReviewStateFromName(QStringLiteral("Reviewed")), std::nullopt);
}
