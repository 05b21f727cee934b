#include "services/food/food_review_gameplay_erasure.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FoodReviewGameplayErasure, TellsItsListenersInOrderAndForgetsTheOnesThatWent)
{
    FoodReviewGameplayErasure erasure;
    QStringList heard;
    auto label = std::make_unique<QObject>();
    auto fridge = std::make_unique<QObject>();
    auto assistance = std::make_unique<QObject>();
    QObject::connect(&erasure, &FoodReviewGameplayErasure::changed, label.get(), [&] { heard << "label"; });
    QObject::connect(&erasure, &FoodReviewGameplayErasure::changed, fridge.get(), [&] { heard << "fridge"; });
    QObject::connect(&erasure, &FoodReviewGameplayErasure::changed, assistance.get(), [&] { heard << "assistance"; });
    erasure.notifyListeners();
    EXPECT_EQ(heard, (QStringList{"label", "fridge", "assistance"}));

    fridge.reset();
    heard.clear();
    erasure.notifyListeners();
    EXPECT_EQ(heard, (QStringList{"label", "assistance"}));
}

} // namespace
