#include "services/food/food_review_gameplay_erasure.h"

FoodReviewGameplayErasure &foodReviewGameplayErasure()
{
    // Never destroyed: listeners may still unregister while the process ends.
    static FoodReviewGameplayErasure *const instance = new FoodReviewGameplayErasure;
    return *instance;
}
