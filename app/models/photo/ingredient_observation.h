#pragma once

#include "models/photo/text_observation.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The "ingredient_observation" contract's own refusal; a body that the strict
// reader refuses keeps the reader's message instead.
inline constexpr char kInvalidIngredientObservation[] = "Invalid ingredient observation.";

// One food seen on a fridge photo. Throws std::invalid_argument unless the
// id is 1 to 80 of A-Z, a-z, 0-9, "_", "-" and the name is not blank and has
// at most 200 code points.
class FridgeIngredientCandidate {
public:
    FridgeIngredientCandidate(QString id, QString name);

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }

private:
    QString m_id;
    QString m_name;
};

// Which model saw the foods, and when (UTC). Throws std::invalid_argument
// unless each text is not blank with at most 120 code points and the time is
// a valid UTC time.
class FridgeObservationProvenance {
public:
    FridgeObservationProvenance(QString provider, QString model, QString modelVersion, QDateTime observedAt);

    const QString &provider() const { return m_provider; }
    const QString &model() const { return m_model; }
    const QString &modelVersion() const { return m_modelVersion; }
    const QDateTime &observedAt() const { return m_observedAt; }

private:
    QString m_provider;
    QString m_model;
    QString m_modelVersion;
    QDateTime m_observedAt;
};

// The foods of one fridge photo, in the order read: 1 to 40 with pairwise
// different ids, else std::invalid_argument.
class FridgeObservation {
public:
    FridgeObservation(FridgeObservationProvenance provenance, QList<FridgeIngredientCandidate> candidates);

    const FridgeObservationProvenance &provenance() const { return m_provenance; }
    const QList<FridgeIngredientCandidate> &candidates() const { return m_candidates; }

private:
    FridgeObservationProvenance m_provenance;
    QList<FridgeIngredientCandidate> m_candidates;
};

enum class IngredientObservationOutcome { completed, noIngredients, unavailable, inputRefused, capacityRefused, cancelled, expired };

QString wireName(IngredientObservationOutcome value);
std::optional<IngredientObservationOutcome> ingredientObservationOutcomeFromWire(std::string_view name);
QString toString(IngredientObservationOutcome value);

// The result of a fridge photo read.
class IngredientObservationResult {
public:
    // Throws JsonFormatError: kInvalidIngredientObservation for a contract
    // violation, kInvalidTextObservationResult for a body the strict reader refuses.
    static IngredientObservationResult parse(QByteArrayView body, const QList<TextObservationModel> &allowedModels,
                                             const QString &expectedRequestId, qint64 imageWidth,
                                             qint64 imageHeight);

    IngredientObservationOutcome outcome() const { return m_outcome; }
    // Present exactly when the outcome is completed.
    const std::optional<FridgeObservation> &observation() const { return m_observation; }

private:
    IngredientObservationResult(IngredientObservationOutcome outcome, std::optional<FridgeObservation> observation)
        : m_outcome(outcome), m_observation(std::move(observation))
    {
    }

    IngredientObservationOutcome m_outcome;
    std::optional<FridgeObservation> m_observation;
};

// Identifies one food input review; compared by identity only.
struct FoodInputOwnerToken { };

// The food input review's owner, generation and draft revision when a fridge
// read started; the read's foods are imported only while all three still hold.
class FridgeObservationBinding {
public:
    FridgeObservationBinding(std::shared_ptr<const FoodInputOwnerToken> owner, qint64 generation, qint64 revision)
        : m_owner(std::move(owner)), m_generation(generation), m_revision(revision)
    {
    }

    const std::shared_ptr<const FoodInputOwnerToken> &owner() const { return m_owner; }
    qint64 generation() const { return m_generation; }
    qint64 revision() const { return m_revision; }

private:
    std::shared_ptr<const FoodInputOwnerToken> m_owner;
    qint64 m_generation;
    qint64 m_revision;
};

// A completed fridge read offered for import into the review it was bound to.
// Offers are told apart by identity (hold them by pointer).
class FridgeImportOffer {
public:
    FridgeImportOffer(FridgeObservationBinding binding, FridgeObservation observation)
        : m_binding(std::move(binding)), m_observation(std::move(observation))
    {
    }
    FridgeImportOffer(const FridgeImportOffer &) = delete;
    FridgeImportOffer &operator=(const FridgeImportOffer &) = delete;

    const FridgeObservationBinding &binding() const { return m_binding; }
    const FridgeObservation &observation() const { return m_observation; }

private:
    FridgeObservationBinding m_binding;
    FridgeObservation m_observation;
};

// Marks an ingredient entry that came from a fridge photo.
struct FridgeIngredientOrigin { };
