#pragma once

// Learning releases the Discover tab, the fact and story pages and fact
// practice are tested with: one with an editorial collection of every kind
// the pages treat apart, one without, and an older one the server keeps.

#include "support/learning_release_fixture.h"

namespace discover_releases {

// Version "2.0.0": facts "b12" (rev 1), "iron" (rev 1 and 2) and "kale"
// (no questions); stories "welcome" (announcement), "market" (event, its
// summary says plant-based, a block citing two sources), "green_plate"
// (restaurant listing), "green_plate_review" (restaurant review), "dal"
// (recipe of three ingredients, cited only by "Harvest almanac (2021)."),
// "soil_talk" (interview), "pick" (poll), "chat" (discussion, revision 2
// with a correction) and "b12_feature" (a feature of fact "b12").
LearningReleaseFixture withStories(const std::string &version = "2.0.0");
// Version "3.0.0": facts "b12" and "iron", no editorial collection.
LearningReleaseFixture factsOnly(const std::string &version = "3.0.0");
// Version "1.0.0", published earlier: the same "welcome" and "b12" as the
// current ones, and "old_news", gone from the current release.
LearningReleaseFixture older(const std::string &version = "1.0.0");
// A collection whose stories are all restaurant listings and reviews.
LearningReleaseFixture restaurantsOnly(const std::string &version = "4.0.0");

// Version "1.2.3" whose daily binding pins fact "b12" (question 101) with
// its feature "b12_feature", as `dailyLearning(date)` of it names them.
LearningReleaseFixture daily(const std::string &version = "1.2.3");
// The "daily_learning" object binding `release`'s fact "b12" and "b12_feature".
OrderedJson dailyLearning(const LearningReleaseFixture &release, const std::string &date);

} // namespace discover_releases
