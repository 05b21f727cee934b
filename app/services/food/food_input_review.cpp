/*
 * Holds the draft of the food input under review and decides whether a finished photo read may
 * still replace it. Accepted changes go through one path that raises the generation, stores a
 * draft with the next revision and then signals. A read that started from an older state no longer
 * matches and is refused. Disposal ends all changes.
 */
#include "services/food/food_input_review.h"

#include "models/photo/observation_rules.h"

namespace {
// Counted in UTF-16 units, as QString::size does; a longer text is refused, not cut.
constexpr qsizetype kMaxPhotoTextUnits = 8000;
}

FoodInputReviewController::FoodInputReviewController(QObject *parent)
    : FoodInputReviewController([] { return LocalRecipeMatcher(); }, parent)
{
}

// The factory runs once, here, and an exception from it leaves the constructor. The new owner
// token tells this controller's bindings from those of another.
FoodInputReviewController::FoodInputReviewController(const std::function<LocalRecipeMatcher()> &makeRecipeMatcher,
                                                     QObject *parent)
    : QObject(parent)
    , m_recipeMatcher(makeRecipeMatcher())
    , m_ownerToken(std::make_shared<const FoodInputOwnerToken>())
    , m_draft(0, FoodInputKind::label)
{
}

bool FoodInputReviewController::hasImageSource() const
{
    if (m_draft.provenance())
        return true;
    for (const IngredientEntry &entry : m_draft.ingredients()) {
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
    for (const IngredientEntry &entry : m_draft.ingredients()) {
        if (!entry.isFromPhoto())
            kept.append(entry);
    }
    // Keeps the kind, the other ingredients and the confirmed options. The label text is emptied
    // and the provenance falls back to none.
    _change(FoodInputDraft(m_draft.revision() + 1, m_draft.kind(), QString(), std::move(kept),
                           m_draft.confirmedOptions()));
}

FridgeObservationBinding FoodInputReviewController::bindFridgeObservation() const
{
    // Taken when a read starts, so that the import can compare it with the state at its end.
    return FridgeObservationBinding(m_ownerToken, _generation, m_draft.revision());
}

bool FoodInputReviewController::importFridgeObservation(const FridgeObservationBinding &binding,
                                                        const FridgeObservation &observation)
{
    // A binding made at revision 0 fails once another import has moved the draft to revision 1.
    if (_disposed || binding.owner() != m_ownerToken || binding.generation() != _generation
        || binding.revision() != m_draft.revision())
        return false;
    QList<IngredientEntry> entries;
    entries.reserve(observation.candidates().size());
    for (const FridgeIngredientCandidate &candidate : observation.candidates())
        entries.append(IngredientEntry(candidate.id(), candidate.name(), FridgeIngredientOrigin{}));
    // Replaces the draft as a whole: earlier ingredients, label text and confirmed options are not
    // carried over.
    _change(FoodInputDraft(m_draft.revision() + 1, FoodInputKind::cooking, QString(), std::move(entries)));
    return true;
}

bool FoodInputReviewController::importPhotoText(qint64 revision, const PhotoTextProvenance &provenance,
                                                const QString &text)
{
    if (_disposed || revision != m_draft.revision() || observation_rules::isBlank(text) || text.size() > kMaxPhotoTextUnits)
        return false;
    _change(FoodInputDraft(m_draft.revision() + 1, FoodInputKind::label, text, {}, {},
                           FoodInputProvenance{ provenance }));
    return true;
}

void FoodInputReviewController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _invalidate();
    // Set directly because _change does nothing once _disposed is true; no signal is sent for this
    // last draft.
    m_draft = FoodInputDraft(m_draft.revision() + 1, m_draft.kind());
    disconnect(this, &FoodInputReviewController::changed, nullptr, nullptr);
}

void FoodInputReviewController::_change(FoodInputDraft draft)
{
    if (_disposed)
        return;
    // The signal comes last, so receivers see the new draft and generation together.
    _invalidate();
    m_draft = std::move(draft);
    emit changed();
}

void FoodInputReviewController::_invalidate()
{
    ++_generation;
    m_step = FoodReviewStep::editing;
}
