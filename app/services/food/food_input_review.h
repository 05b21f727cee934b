#pragma once

#include "models/photo/ingredient_observation.h"
#include "models/photo/photo_text_provenance.h"
#include "services/food/local_recipe_matcher.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

enum class FoodInputKind { label, cooking };

// The review step; only editing is used.
enum class FoodReviewStep { editing };

// How complete a draft's information is; only unspecified is used.
enum class FoodInformationCompleteness { unspecified };

// Where a label text that came from a photo was read.
struct FoodInputProvenance {
    PhotoTextProvenance photoText;
};

// One ingredient of a cooking draft; an entry read from a fridge photo
// carries a FridgeIngredientOrigin.
class IngredientEntry {
public:
    IngredientEntry(QString id, QString name, std::optional<FridgeIngredientOrigin> origin = std::nullopt)
        : m_id(std::move(id)), m_name(std::move(name)), m_origin(origin)
    {
    }

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const std::optional<FridgeIngredientOrigin> &origin() const { return m_origin; }
    bool isFromPhoto() const { return m_origin.has_value(); }

private:
    QString m_id;
    QString m_name;
    std::optional<FridgeIngredientOrigin> m_origin;
};

// One immutable state of the food input under review; every change makes a
// new draft with the next revision.
class FoodInputDraft {
public:
    FoodInputDraft(qint64 revision, FoodInputKind kind, QString labelText = {}, QList<IngredientEntry> ingredients = {},
                   QSet<QString> confirmedOptions = {}, std::optional<FoodInputProvenance> provenance = std::nullopt,
                   FoodInformationCompleteness completeness = FoodInformationCompleteness::unspecified)
        : m_revision(revision)
        , m_kind(kind)
        , m_labelText(std::move(labelText))
        , m_ingredients(std::move(ingredients))
        , m_confirmedOptions(std::move(confirmedOptions))
        , m_provenance(std::move(provenance))
        , m_completeness(completeness)
    {
    }

    qint64 revision() const { return m_revision; }
    FoodInputKind kind() const { return m_kind; }
    const QString &labelText() const { return m_labelText; }
    const QList<IngredientEntry> &ingredients() const { return m_ingredients; }
    const QSet<QString> &confirmedOptions() const { return m_confirmedOptions; }
    const std::optional<FoodInputProvenance> &provenance() const { return m_provenance; }
    FoodInformationCompleteness completeness() const { return m_completeness; }

private:
    qint64 m_revision;
    FoodInputKind m_kind;
    QString m_labelText;
    QList<IngredientEntry> m_ingredients;
    QSet<QString> m_confirmedOptions;
    std::optional<FoodInputProvenance> m_provenance;
    FoodInformationCompleteness m_completeness;
};

// The food input that one scan screen reviews. Photo reads land only in the
// draft, generation and controller they were started for: every accepted
// change replaces the draft with the next revision and raises the
// generation, so an earlier read cannot import.
class FoodInputReviewController : public QObject {
    Q_OBJECT
public:
    // Throws AppError when the reviewed recipes fail their checks.
    explicit FoodInputReviewController(QObject *parent = nullptr);
    explicit FoodInputReviewController(const std::function<LocalRecipeMatcher()> &makeRecipeMatcher,
                                       QObject *parent = nullptr);

    const FoodInputDraft &draft() const { return m_draft; }
    FoodReviewStep step() const { return m_step; }
    qint64 generation() const { return _generation; }
    bool isDisposed() const { return _disposed; }
    const LocalRecipeMatcher &recipeMatcher() const { return m_recipeMatcher; }

    // The draft has a photo provenance or an ingredient from a fridge photo.
    bool hasImageSource() const;
    // Removes what came from photos.
    void clearPhotoSource();

    FridgeObservationBinding bindFridgeObservation() const;
    bool importFridgeObservation(const FridgeObservationBinding &binding, const FridgeObservation &observation);
    bool importPhotoText(qint64 revision, const PhotoTextProvenance &provenance, const QString &text);

    void dispose();

signals:
    void changed();

private:
    void _change(FoodInputDraft draft);
    void _invalidate();

    LocalRecipeMatcher m_recipeMatcher;
    std::shared_ptr<const FoodInputOwnerToken> m_ownerToken;
    FoodInputDraft m_draft;
    FoodReviewStep m_step = FoodReviewStep::editing;
    qint64 _generation = 0;
    bool _disposed = false;
};
