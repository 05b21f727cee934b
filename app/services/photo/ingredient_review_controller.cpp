/*
 * Runs the fridge photo side of a food input review on top of the shared photo reading controller.
 * Each attempt carries the draft binding taken when it was made, and a parsed answer becomes an
 * offer under that same binding. The offer can be seen and imported only while its attempt is
 * live. A review change that breaks the attempt, or an erasure of gameplay data, cancels it.
 * Status and the base class's Step are converted by number, so their orders must match.
 */
#include "services/photo/ingredient_review_controller.h"

#include "services/food/food_input_review.h"

#include <QMetaEnum>

namespace {

// read() calls this when the result has no observation, so `completed` without one falls through
// to failed.
IngredientReviewStatus statusFor(IngredientObservationOutcome outcome)
{
    switch (outcome) {
    case IngredientObservationOutcome::noIngredients:
        return IngredientReviewStatus::noIngredients;
    case IngredientObservationOutcome::unavailable:
        return IngredientReviewStatus::unavailable;
    case IngredientObservationOutcome::inputRefused:
        return IngredientReviewStatus::inputRefused;
    case IngredientObservationOutcome::capacityRefused:
        return IngredientReviewStatus::capacityRefused;
    case IngredientObservationOutcome::cancelled:
        return IngredientReviewStatus::cancelled;
    case IngredientObservationOutcome::expired:
        return IngredientReviewStatus::expired;
    case IngredientObservationOutcome::completed:
        break;
    }
    return IngredientReviewStatus::failed;
}

} // namespace

IngredientReviewPolicy::IngredientReviewPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline)
    : PhotoReadingPolicy(std::move(models), deadline, "Ingredient recognition needs a bounded reviewed model policy.")
{
}

QString toString(IngredientReviewController::Status status)
{
    return QStringLiteral("IngredientReviewStatus.")
        + QString::fromLatin1(QMetaEnum::fromType<IngredientReviewStatus>().valueToKey(int(status)));
}

// A missing port is replaced by one that stands for unavailable recognition, so the base class is
// given a reader in either case.
IngredientReviewController::IngredientReviewController(bool enabled, FoodInputReviewController *review,
                                                       FoodReviewGameplayErasure &erasure, Ports ports,
                                                       std::shared_ptr<Clock> clock,
                                                       std::shared_ptr<RandomSource> random, QObject *parent)
    : PhotoReadingReviewController(
          enabled, review, erasure, std::move(ports.capture),
          readerOf<IngredientObservationPort>(ports.port ? std::move(ports.port)
                                                         : std::make_shared<UnavailableIngredientObservationPort>()),
          ports.policy, std::move(ports.isCurrentSession), std::move(clock), std::move(random),
          "IngredientReviewController needs a review, a clock and a random source.", parent)
{
    // status() and read() cast between the two enums. These checks pin positions 5 and 13; a swap
    // of other entries would still compile, so keep both lists in step by hand.
    static_assert(int(Status::noIngredients) == int(Step::nothingFound) && int(Status::expired) == int(Step::expired));
}

// Disposed here because a virtual call made from the base destructor no longer reaches the
// overrides of this class.
IngredientReviewController::~IngredientReviewController() { dispose(); }

// The binding is taken now, so later checks compare against the draft as it was when the attempt
// began.
std::shared_ptr<PhotoReadingReviewController::Attempt> IngredientReviewController::newAttempt(QString requestId)
{
    auto attempt = std::make_shared<FridgeAttempt>(review()->bindFridgeObservation());
    attempt->requestId = std::move(requestId);
    return attempt;
}

// Binds afresh and compares with the attempt's binding. If the attempt was bound at revision 4 and
// the draft is now at 5, it no longer holds, even with the same owner and generation. The cast
// relies on newAttempt() making every attempt a FridgeAttempt.
bool IngredientReviewController::isStillBound(const Attempt &attempt) const
{
    if (review()->isDisposed())
        return false;
    const FridgeObservationBinding &bound = static_cast<const FridgeAttempt &>(attempt).binding;
    const FridgeObservationBinding now = review()->bindFridgeObservation();
    return bound.owner() == now.owner() && bound.generation() == now.generation()
        && bound.revision() == now.revision();
}

PhotoReadingReviewController::Reading IngredientReviewController::read(QByteArrayView answer,
                                                                       const std::shared_ptr<Attempt> &attempt,
                                                                       const QList<TextObservationModel> &models,
                                                                       qint64 width, qint64 height)
{
    const IngredientObservationResult result
        = IngredientObservationResult::parse(answer, models, attempt->requestId, width, height);
    if (!result.observation())
        return { {}, Step(statusFor(result.outcome())) };
    // Nothing is stored yet: m_offer is set when the returned action is run. The action holds its
    // own copy of the observation, because `result` ends with this call.
    return { [this, attempt, observation = *result.observation()] {
                m_offer = std::make_shared<const FridgeImportOffer>(
                    static_cast<const FridgeAttempt &>(*attempt).binding, observation);
            },
             Step::candidate };
}

void IngredientReviewController::clearCandidate() { m_offer.reset(); }

// Liveness is asked on each call, so an offer whose attempt has ended is hidden even before
// m_offer is reset.
std::shared_ptr<const FridgeImportOffer> IngredientReviewController::offer() const
{
    return isLive(attempt()) ? m_offer : nullptr;
}

bool IngredientReviewController::canImport() const { return offer() && status() == Status::candidate; }

// Offers are compared by pointer, so one with equal contents from another reading is turned down.
// A null `seen` accepts whatever offer is current.
bool IngredientReviewController::importCandidate(const std::shared_ptr<const FridgeImportOffer> &seen)
{
    const std::shared_ptr<const FridgeImportOffer> current = offer();
    if (!canImport() || !current || (seen && seen != current))
        return false;
    // `current` keeps the offer alive after m_offer is reset. Clearing comes before the import, so
    // the offer is spent even when the import returns false.
    clear(Step::idle);
    const bool imported = review()->importFridgeObservation(current->binding(), current->observation());
    emit statusChanged();
    return imported;
}

// A change that leaves the attempt live does not disturb the reading.
void IngredientReviewController::onReviewChanged()
{
    if (attempt() && !isLive(attempt()))
        cancel();
}

void IngredientReviewController::onGameplayErased() { cancel(); }
