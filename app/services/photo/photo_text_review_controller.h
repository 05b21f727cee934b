#pragma once

#include "models/photo/photo_text_provenance.h"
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

// Longest answer a photo reading may give.
inline constexpr qsizetype kPhotoReadingAnswerBound = 262144;

// Throws std::invalid_argument("Photo text requires a bounded deadline and
// reviewed model policy.") unless the deadline is 1 ms to 30 s and a model is named.
class PhotoTextReviewPolicy {
public:
    PhotoTextReviewPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline);
    const QList<TextObservationModel> &models() const { return m_models; }
    std::chrono::milliseconds deadline() const { return m_deadline; }

private:
    QList<TextObservationModel> m_models;
    std::chrono::milliseconds m_deadline;
};

// One label photo reading at a time for a food input review: capture, read,
// offer the text found as a candidate the label scan imports into the draft.
// Every step after a wait first proves the attempt is still the live one.
class PhotoTextReviewController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString candidateText READ candidateText NOTIFY changed)
    Q_PROPERTY(bool canImport READ canImport NOTIFY changed)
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

    struct Ports {
        std::shared_ptr<PhotoTextCapturePort> capture;
        std::shared_ptr<TextObservationPort> port;
        std::optional<PhotoTextReviewPolicy> policy;
        std::function<bool()> isCurrentSession;
    };

    // Unset ports are never available; an unset session check always holds.
    PhotoTextReviewController(bool enabled, FoodInputReviewController *review, FoodReviewGameplayErasure &erasure,
                              Ports ports, std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
                              QObject *parent = nullptr);
    ~PhotoTextReviewController() override;

    bool isAvailable() const;
    Status status() const { return m_status; }
    const QString &candidateText() const { return m_candidateText; }
    const std::optional<PhotoTextProvenance> &provenance() const { return m_provenance; }
    // The request id of the current attempt (empty without one).
    QString requestId() const;

    QCoro::Task<> start();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void invalidateSession();
    Q_INVOKABLE void editCandidate(const QString &text);
    bool canImport() const;
    Q_INVOKABLE bool importCandidate();
    void dispose();

signals:
    void changed();

private:
    struct Binding {
        QString requestId;
        qint64 sessionGeneration = 0;
        qint64 draftRevision = 0;
        qint64 attempt = 0;
        // Set when the capture returns an image: time in the file dialog does not count.
        std::optional<qint64> deadline;
        TextObservationCancellation cancellation;
    };

    QCoro::Task<> run(std::shared_ptr<Binding> binding);
    void _clear(Status status);
    bool _live(const std::shared_ptr<Binding> &binding) const;
    void _finish(const std::shared_ptr<Binding> &binding, Status status);
    void _expire(const std::shared_ptr<Binding> &binding);
    void _abandonCapture(const std::shared_ptr<Binding> &binding);
    void _draftChanged();
    void _gameplayErased();

    bool m_enabled;
    QPointer<FoodInputReviewController> m_review;
    std::shared_ptr<PhotoTextCapturePort> m_capture;
    std::shared_ptr<TextObservationPort> m_port;
    std::optional<PhotoTextReviewPolicy> m_policy;
    std::function<bool()> m_isCurrentSession;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<RandomSource> m_random;
    QMetaObject::Connection m_reviewConnection;
    QMetaObject::Connection m_erasureConnection;

    Status m_status = Status::idle;
    QString m_candidateText;
    std::optional<PhotoTextProvenance> m_provenance;
    std::shared_ptr<Binding> m_binding;
    QTimer *m_timer = nullptr;
    std::shared_ptr<CapturedTextImage> m_image;
    qint64 m_sessionGeneration = 0;
    qint64 m_attempts = 0;
    bool m_disposed = false;
    bool m_importing = false;
};

QString toString(PhotoTextReviewController::Status status);
using PhotoTextReviewStatus = PhotoTextReviewController::Status;
