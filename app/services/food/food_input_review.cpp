#include "services/food/food_input_review.h"

#include "models/photo/observation_rules.h"

namespace {
constexpr qsizetype kMaxPhotoTextUnits = 8000;
}

FoodInputReviewController::FoodInputReviewController(QObject *parent)
    : FoodInputReviewController([] { return LocalRecipeMatcher(); }, parent)
{
}

FoodInputReviewController::FoodInputReviewController(const std::function<LocalRecipeMatcher()> &makeRecipeMatcher,
                                                     QObject *parent)
    : QObject(parent)
    , _recipeMatcher(makeRecipeMatcher())
    , _ownerToken(std::make_shared<const FoodInputOwnerToken>())
    , _draft(0, FoodInputKind::label)
{
}

bool FoodInputReviewController::hasImageSource() const
{
    if (_draft.provenance())
        return true;
    for (const IngredientEntry &entry : _draft.ingredients()) {
        if (entry.isFromPhoto())
            return true;
    }
    return false;
}

void FoodInputReviewController::clearPhotoSource()
{
    if (_disposed || !hasImageSource())
        return;
    QList<IngredientEntry> kept;
    for (const IngredientEntry &entry : _draft.ingredients()) {
        if (!entry.isFromPhoto())
            kept.append(entry);
    }
    _change(FoodInputDraft(_draft.revision() + 1, _draft.kind(), QString(), std::move(kept),
                           _draft.confirmedOptions()));
}

FridgeObservationBinding FoodInputReviewController::bindFridgeObservation() const
{
    return FridgeObservationBinding(_ownerToken, _generation, _draft.revision());
}

bool FoodInputReviewController::importFridgeObservation(const FridgeObservationBinding &binding,
                                                        const FridgeObservation &observation)
{
    if (_disposed || binding.owner() != _ownerToken || binding.generation() != _generation
        || binding.revision() != _draft.revision())
        return false;
    QList<IngredientEntry> entries;
    entries.reserve(observation.candidates().size());
    for (const FridgeIngredientCandidate &candidate : observation.candidates())
        entries.append(IngredientEntry(candidate.id(), candidate.name(), FridgeIngredientOrigin{}));
    _change(FoodInputDraft(_draft.revision() + 1, FoodInputKind::cooking, QString(), std::move(entries)));
    return true;
}

bool FoodInputReviewController::importPhotoText(qint64 revision, const PhotoTextProvenance &provenance,
                                                const QString &text)
{
    if (_disposed || revision != _draft.revision() || observation_rules::isBlank(text) || text.size() > kMaxPhotoTextUnits)
        return false;
    _change(FoodInputDraft(_draft.revision() + 1, FoodInputKind::label, text, {}, {},
                           FoodInputProvenance{ provenance }));
    return true;
}

void FoodInputReviewController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _invalidate();
    _draft = FoodInputDraft(_draft.revision() + 1, _draft.kind());
    disconnect(this, &FoodInputReviewController::changed, nullptr, nullptr);
}

void FoodInputReviewController::_change(FoodInputDraft draft)
{
    if (_disposed)
        return;
    _invalidate();
    _draft = std::move(draft);
    emit changed();
}

void FoodInputReviewController::_invalidate()
{
    ++_generation;
    _step = FoodReviewStep::editing;
}
