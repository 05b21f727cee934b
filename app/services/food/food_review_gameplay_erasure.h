#pragma once

#include <QObject>

// Tells the food-review flows that the player's gameplay data is being
// deleted, so running photo reads stop and the photo disclosure is asked
// again. Listeners connect to `changed`, in the order they want to run, and
// disconnect (or are destroyed) when they go away. The composition root makes
// one and hands it to the service that deletes and to the photo flows.
class FoodReviewGameplayErasure : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Runs every listener synchronously, in registration order.
    void notifyListeners() { emit changed(); }

signals:
    void changed();
};
