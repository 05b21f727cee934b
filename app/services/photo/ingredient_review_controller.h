#pragma once

#include "models/photo/ingredient_observation.h"
#include "services/photo/photo_reading_review_controller.h"

#include <memory>
#include <optional>

// Throws std::invalid_argument("Ingredient recognition needs a bounded
// reviewed model policy.") unless the deadline is 1 ms to 30 s and a model is named.
class IngredientReviewPolicy : public PhotoReadingPolicy {
public:
    IngredientReviewPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline);
};

// One fridge or pantry photo reading at a time for a food input review; the
// foods found are offered for import into the draft the read was bound to.
class IngredientReviewController : public PhotoReadingReviewController {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY statusChanged)
public:
    enum class Status {
        idle,
        unavailable,
        capturing,
        reading,
        candidate,
        noIngredients,
        signInRequired,
        dailyLimit,
        busy,
        inputRefused,
        capacityRefused,
        failed,
        cancelled,
        expired
    };
    Q_ENUM(Status)

    using Ports = PhotoReadingPorts<IngredientObservationPort, IngredientReviewPolicy>;

    IngredientReviewController(bool enabled, FoodInputReviewController *review, FoodReviewGameplayErasure &erasure,
                               Ports ports, std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
                               QObject *parent = nullptr);
    ~IngredientReviewController() override;

    Status status() const { return Status(step()); }

    // The current offer while its attempt is live, else none.
    std::shared_ptr<const FridgeImportOffer> offer() const;
    bool canImport() const;
    // Imports only the offer the caller saw, while it is still the current one.
    bool importCandidate(const std::shared_ptr<const FridgeImportOffer> &seen);

private:
    struct FridgeAttempt : Attempt {
        explicit FridgeAttempt(FridgeObservationBinding binding) : binding(std::move(binding)) {}
        FridgeObservationBinding binding;
    };

    std::shared_ptr<Attempt> newAttempt(QString requestId) override;
    bool isStillBound(const Attempt &attempt) const override;
    Reading read(QByteArrayView answer, const std::shared_ptr<Attempt> &attempt,
                 const QList<TextObservationModel> &models, qint64 width, qint64 height) override;
    void clearCandidate() override;
    void onReviewChanged() override;
    void onGameplayErased() override;

    std::shared_ptr<const FridgeImportOffer> m_offer;
};

using IngredientReviewStatus = IngredientReviewController::Status;

QString toString(IngredientReviewController::Status status);
