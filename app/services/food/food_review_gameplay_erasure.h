#pragma once

#include <QObject>

// Tells the food-review flows that the player's gameplay data is being
// deleted, so running photo reads stop and the photo disclosure is asked
// again. Listeners connect to `changed`, in the order they want to run, and
// disconnect (or are destroyed) when they go away. One instance per process.
class FoodReviewGameplayErasure : public QObject {
    Q_OBJECT
public:
    // Runs every listener synchronously, in registration order.
    void notifyListeners() { emit changed(); }

signals:
    void changed();

private:
    FoodReviewGameplayErasure() = default;
    friend FoodReviewGameplayErasure &foodReviewGameplayErasure();
};

// The process-wide notifier, made on first use and never destroyed.
FoodReviewGameplayErasure &foodReviewGameplayErasure();
