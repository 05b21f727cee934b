#pragma once

#include "models/photo/text_observation.h"
#include "services/food/food_input_review.h"
#include "services/photo/photo_text_ports.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FoodReviewGameplayErasure;
class QTimer;
enum class PhotoAssistanceRefusal;

// Longest answer a photo reading may give.
inline constexpr qsizetype kPhotoReadingAnswerBound = 262144;

// The reviewed models a photo reading may come from and its time budget.
// Throws std::invalid_argument with the reading's own refusal unless the
// deadline is 1 ms to 30 s and a model is named.
class PhotoReadingPolicy {
public:
    const QList<TextObservationModel> &models() const { return m_models; }
    std::chrono::milliseconds deadline() const { return m_deadline; }

protected:
    PhotoReadingPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline, const char *refusal);

private:
    QList<TextObservationModel> m_models;
    std::chrono::milliseconds m_deadline;
};

// What a reading is built from. Unset ports are never available; an unset
// session check always holds.
template<typename Port, typename Policy>
struct PhotoReadingPorts {
    std::shared_ptr<PhotoTextCapturePort> capture;
    std::shared_ptr<Port> port;
    std::optional<Policy> policy;
    std::function<bool()> isCurrentSession;
};

// One photo reading at a time for a food input review: capture, read, and
// hold what was found as a candidate for the review. Every step after a wait
// first proves the attempt is still the live one. The label and fridge
// readings differ only in what binds an attempt, what an answer holds and
// how a candidate reaches the draft.
class PhotoReadingReviewController : public QObject {
    Q_OBJECT
public:
    ~PhotoReadingReviewController() override;

    bool isAvailable() const;
    // The request id of the current attempt (empty without one).
    QString requestId() const;

    QCoro::Task<> start();
    Q_INVOKABLE void cancel();
    void dispose();

signals:
    void statusChanged();

protected:
    // The statuses every reading has, in the order of the readings' own
    // enumerations; `nothingFound` is the reading's empty outcome.
    enum class Step {
        idle,
        unavailable,
        capturing,
        reading,
        candidate,
        nothingFound,
        signInRequired,
        dailyLimit,
        busy,
        inputRefused,
        capacityRefused,
        failed,
        cancelled,
        expired
    };

    // A reading extends this with what binds it to the review.
    struct Attempt {
        virtual ~Attempt() = default;
        QString requestId;
        // Set when the capture returns an image: time in the file dialog does not count.
        std::optional<qint64> deadline;
        TextObservationCancellation cancellation;
    };

    // The reading port; each copy keeps the port alive.
    struct Reader {
        std::function<bool()> isAvailable;
        std::function<QCoro::Task<std::optional<SecureBytes>>(TextObservationRequest, TextObservationCancellation)>
            observe;
    };
    template<typename Port>
    static Reader readerOf(std::shared_ptr<Port> port)
    {
        return { [port] { return port->isAvailable(); },
                 [port](TextObservationRequest request, TextObservationCancellation cancellation) {
                     return port->observe(std::move(request), std::move(cancellation));
                 } };
    }

    // What an answer held: a candidate, taken only once the attempt has
    // proved still live, or else the status the attempt ends in.
    struct Reading {
        std::function<void()> takeCandidate;
        Step ending = Step::failed;
    };

    // Unset ports are never available; an unset session check always holds.
    PhotoReadingReviewController(bool enabled, FoodInputReviewController *review, FoodReviewGameplayErasure &erasure,
                                 std::shared_ptr<PhotoTextCapturePort> capture, Reader reader,
                                 std::optional<PhotoReadingPolicy> policy, std::function<bool()> isCurrentSession,
                                 std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
                                 const char *refusal, QObject *parent);

    // Whether an attempt may start on the review as it is now.
    virtual bool canStart() const { return true; }
    virtual std::shared_ptr<Attempt> newAttempt(QString requestId) = 0;
    // Whether the review still holds what the attempt was bound to.
    virtual bool isStillBound(const Attempt &attempt) const = 0;
    // Parses an answer from one of `models` (throws on one the contract refuses).
    virtual Reading read(QByteArrayView answer, const std::shared_ptr<Attempt> &attempt,
                         const QList<TextObservationModel> &models, qint64 width, qint64 height) = 0;
    // Drops the held candidate; runs whenever the attempt ends.
    virtual void clearCandidate() = 0;
    virtual void onReviewChanged() = 0;
    virtual void onGameplayErased() = 0;

    Step step() const { return m_step; }
    bool isDisposed() const { return m_disposed; }
    FoodInputReviewController *review() const { return m_review; }
    const Clock &clock() const { return *m_clock; }
    const std::shared_ptr<Attempt> &attempt() const { return m_attempt; }

    bool isLive(const std::shared_ptr<Attempt> &attempt) const;
    // Ends every attempt and sets the status without announcing it.
    void clear(Step step);
    // Ends a live attempt with `step`.
    void finish(const std::shared_ptr<Attempt> &attempt, Step step);
    // Ends the current attempt as out of time, live or not.
    void expire(const std::shared_ptr<Attempt> &attempt);

private:
    static Step stepFor(PhotoAssistanceRefusal refusal);
    QCoro::Task<> run(std::shared_ptr<Attempt> attempt);
    void abandonCapture(const std::shared_ptr<Attempt> &attempt);

    bool m_enabled;
    QPointer<FoodInputReviewController> m_review;
    std::shared_ptr<PhotoTextCapturePort> m_capture;
    Reader m_reader;
    std::optional<PhotoReadingPolicy> m_policy;
    std::function<bool()> m_isCurrentSession;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<RandomSource> m_random;
    QMetaObject::Connection m_reviewConnection;
    QMetaObject::Connection m_erasureConnection;

    Step m_step = Step::idle;
    std::shared_ptr<Attempt> m_attempt;
    std::shared_ptr<CapturedTextImage> m_image;
    QTimer *m_timer = nullptr;
    bool m_disposed = false;
};
