#pragma once

#include "models/photo/ingredient_observation.h"
#include "models/photo/text_observation.h"
#include "services/photo/photo_text_ports.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FoodInputReviewController;
class FoodReviewGameplayErasure;
class QTimer;

// Throws std::invalid_argument("Ingredient recognition needs a bounded
// reviewed model policy.") unless the deadline is 1 ms to 30 s and a model is named.
class IngredientReviewPolicy {
public:
    IngredientReviewPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline);
    const QList<TextObservationModel> &models() const { return m_models; }
    std::chrono::milliseconds deadline() const { return m_deadline; }

private:
    QList<TextObservationModel> m_models;
    std::chrono::milliseconds m_deadline;
};

// One fridge or pantry photo reading at a time for a food input review; the
// foods found are offered for import into the draft the read was bound to.
class IngredientReviewController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool canImport READ canImport NOTIFY changed)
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

    struct Ports {
        std::shared_ptr<PhotoTextCapturePort> capture;
        std::shared_ptr<IngredientObservationPort> port;
        std::optional<IngredientReviewPolicy> policy;
        std::function<bool()> isCurrentSession;
    };

    // Unset ports are never available; an unset session check always holds.
    IngredientReviewController(bool enabled, FoodInputReviewController *review, FoodReviewGameplayErasure &erasure,
                               Ports ports, std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
                               QObject *parent = nullptr);
    ~IngredientReviewController() override;

    bool isAvailable() const;
    Status status() const { return m_status; }
    // The request id of the current attempt (empty without one).
    QString requestId() const;

    QCoro::Task<> start();
    // The current offer while its attempt is live, else none.
    std::shared_ptr<const FridgeImportOffer> offer() const;
    bool canImport() const;
    // Imports only the offer the caller saw, while it is still the current one.
    bool importCandidate(const std::shared_ptr<const FridgeImportOffer> &seen);
    Q_INVOKABLE void cancel();
    void dispose();

signals:
    void changed();

private:
    struct _IngredientAttempt {
        QString requestId;
        FridgeObservationBinding binding;
        // Set when the capture returns an image: time in the file dialog does not count.
        std::optional<qint64> deadline;
        TextObservationCancellation cancellation;
    };
    using Attempt = std::shared_ptr<_IngredientAttempt>;

    QCoro::Task<> run(Attempt attempt);
    void _clear(Status status);
    bool _live(const Attempt &attempt) const;
    void _finish(const Attempt &attempt, Status status);
    void _abandonCapture(const Attempt &attempt);
    void _reviewChanged();

    bool m_enabled;
    QPointer<FoodInputReviewController> m_review;
    std::shared_ptr<PhotoTextCapturePort> m_capture;
    std::shared_ptr<IngredientObservationPort> m_port;
    std::optional<IngredientReviewPolicy> m_policy;
    std::function<bool()> m_isCurrentSession;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<RandomSource> m_random;
    QMetaObject::Connection m_reviewConnection;
    QMetaObject::Connection m_erasureConnection;

    Status m_status = Status::idle;
    Attempt m_attempt;
    std::shared_ptr<const FridgeImportOffer> m_offer;
    std::shared_ptr<CapturedTextImage> m_image;
    QTimer *m_timer = nullptr;
    bool m_disposed = false;
};

using IngredientReviewStatus = IngredientReviewController::Status;

QString toString(IngredientReviewController::Status status);
