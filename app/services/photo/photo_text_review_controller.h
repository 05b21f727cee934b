#pragma once

#include "models/photo/photo_text_provenance.h"
#include "services/photo/photo_reading_review_controller.h"

#include <memory>
#include <optional>

// Throws std::invalid_argument("Photo text requires a bounded deadline and
// reviewed model policy.") unless the deadline is 1 ms to 30 s and a model is named.
class PhotoTextReviewPolicy : public PhotoReadingPolicy {
public:
    PhotoTextReviewPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline);
};

// One label photo reading at a time for a food input review: capture, read,
// offer the text found as a candidate the label scan imports into the draft.
class PhotoTextReviewController : public PhotoReadingReviewController {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // Both follow the status too: the candidate ends with its attempt.
    Q_PROPERTY(QString candidateText READ candidateText NOTIFY candidateChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY candidateChanged)
public:
    enum class Status {
        idle,
        unavailable,
        capturing,
        reading,
        candidate,
        noReadableText,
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

    using Ports = PhotoReadingPorts<TextObservationPort, PhotoTextReviewPolicy>;

    PhotoTextReviewController(bool enabled, FoodInputReviewController *review, FoodReviewGameplayErasure &erasure,
                              Ports ports, std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
                              QObject *parent = nullptr);
    ~PhotoTextReviewController() override;

    Status status() const { return Status(step()); }
    const QString &candidateText() const { return m_candidateText; }
    const std::optional<PhotoTextProvenance> &provenance() const { return m_provenance; }

    Q_INVOKABLE void invalidateSession();
    Q_INVOKABLE void editCandidate(const QString &text);
    bool canImport() const;
    Q_INVOKABLE bool importCandidate();

signals:
    void candidateChanged();

private:
    struct LabelAttempt : Attempt {
        qint64 sessionGeneration = 0;
        qint64 draftRevision = 0;
        qint64 attempt = 0;
    };

    bool canStart() const override;
    std::shared_ptr<Attempt> newAttempt(QString requestId) override;
    bool isStillBound(const Attempt &attempt) const override;
    Reading read(QByteArrayView answer, const std::shared_ptr<Attempt> &attempt,
                 const QList<TextObservationModel> &models, qint64 width, qint64 height) override;
    void clearCandidate() override;
    void onReviewChanged() override;
    void onGameplayErased() override;

    QString m_candidateText;
    std::optional<PhotoTextProvenance> m_provenance;
    qint64 m_sessionGeneration = 0;
    qint64 m_attempts = 0;
    bool m_importing = false;
};

QString toString(PhotoTextReviewController::Status status);
using PhotoTextReviewStatus = PhotoTextReviewController::Status;
