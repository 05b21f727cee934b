#pragma once

#include "utils/app_error.h"
#include "utils/completion.h"
#include "utils/secure_bytes.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// A prepared photo. Its bytes live in one move-only buffer that is
// zero-filled by `release` and when the image goes away.
class CapturedTextImage {
public:
    CapturedTextImage(SecureBytes bytes, QString mediaType, qint64 width, qint64 height)
        : m_bytes(std::move(bytes)), m_mediaType(std::move(mediaType)), m_width(width), m_height(height)
    {
    }
    CapturedTextImage(CapturedTextImage &&) noexcept = default;
    CapturedTextImage &operator=(CapturedTextImage &&) noexcept = default;
    CapturedTextImage(const CapturedTextImage &) = delete;
    CapturedTextImage &operator=(const CapturedTextImage &) = delete;

    const SecureBytes &bytes() const { return m_bytes; }
    const QString &mediaType() const { return m_mediaType; }
    qint64 width() const { return m_width; }
    qint64 height() const { return m_height; }

    // 1 to 2,097,152 bytes, sides of 1 to 8,192 pixels, at most 16,777,216 pixels.
    bool isWithinSourceLimits() const;

    // Zero-fills the bytes; size and media type stay. Safe to call again.
    void release() noexcept { m_bytes.wipe(); }

private:
    SecureBytes m_bytes;
    QString m_mediaType;
    qint64 m_width;
    qint64 m_height;
};

// A one-shot cancellation for one photo from capture to result. Copies share
// one state; `cancel` completes it the first time only.
class TextObservationCancellation {
public:
    void cancel() { m_done.setValue(); }
    bool isCancelled() const { return m_done.isDone(); }
    // Shared by every copy of one token; keys what a session keeps per token.
    const void *identity() const { return m_identity.get(); }
    // Resolves once cancelled (at once when it already is).
    QCoro::Task<> wait() const { return m_done.wait(); }
    // Runs `callback` once cancelled (at once when it already is), unless
    // `context` went first.
    template<typename F>
    void whenCancelled(const QObject *context, F callback) const
    {
        m_done.whenDone(context, std::move(callback));
    }

private:
    Completion<void> m_done;
    std::shared_ptr<const char> m_identity = std::make_shared<const char>('\0');
};

// One reading request: the request id (a lower-case UUID version 4, sent as
// the reservation's idempotency key and the upload's "request_id"), the very
// image the caller holds and will release, and the time left of the budget.
struct TextObservationRequest {
    QString requestId;
    std::shared_ptr<CapturedTextImage> image;
    std::chrono::milliseconds remaining{ 0 };
};

// Zero-fills a buffer that held a photo or a photo-reading answer; none is
// ignored. A shared QByteArray is filled in place, so every sharer sees zeros
// and no unwiped copy is made.
void wipeTextObservationBuffer(SecureBytes *buffer) noexcept;
void wipeTextObservationBuffer(QByteArray *buffer) noexcept;
void wipeTextObservationBuffer(std::string *buffer) noexcept;

// A picked photo that preparation refused (too large, not a plain PNG or
// baseline JPEG, trailing data, over the pixel bounds). Unlike "no file
// chosen", this is told to the person; reason() names the failed check.
class PhotoInputRefused : public AppError {
public:
    explicit PhotoInputRefused(QString reason);
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

class PhotoTextCapturePort {
public:
    virtual ~PhotoTextCapturePort() = default;
    virtual bool isAvailable() const = 0;
    // The prepared photo, or none (nothing chosen, cancelled, failed); throws
    // PhotoInputRefused when the chosen photo is refused.
    virtual QCoro::Task<std::shared_ptr<CapturedTextImage>> capture(TextObservationCancellation cancellation) = 0;
};

class TextObservationPort {
public:
    virtual ~TextObservationPort() = default;
    virtual bool isAvailable() const = 0;
    // The bytes of a text-reading result, or none.
    virtual QCoro::Task<std::optional<SecureBytes>> observe(TextObservationRequest request,
                                                            TextObservationCancellation cancellation) = 0;
};

class IngredientObservationPort {
public:
    virtual ~IngredientObservationPort() = default;
    virtual bool isAvailable() const = 0;
    // The bytes of an ingredient-observation result, or none.
    virtual QCoro::Task<std::optional<SecureBytes>> observe(TextObservationRequest request,
                                                            TextObservationCancellation cancellation) = 0;
};

class NativePhotoTextReservePort {
public:
    virtual ~NativePhotoTextReservePort() = default;
    // The bytes of a reservation document, or none; may throw PhotoAssistanceRefused.
    virtual QCoro::Task<std::optional<SecureBytes>> reserve(QString requestId, std::chrono::milliseconds remaining,
                                                            TextObservationCancellation cancellation) = 0;
};

class NativePhotoTextUploadPort {
public:
    virtual ~NativePhotoTextUploadPort() = default;
    // The bytes of the reading result, or none.
    virtual QCoro::Task<std::optional<SecureBytes>> upload(TextObservationRequest request, QString ticket,
                                                           TextObservationCancellation cancellation) = 0;
};

class UnavailablePhotoTextCapturePort final : public PhotoTextCapturePort {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<std::shared_ptr<CapturedTextImage>> capture(TextObservationCancellation) override;
};

class UnavailableTextObservationPort final : public TextObservationPort {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<std::optional<SecureBytes>> observe(TextObservationRequest request,
                                                    TextObservationCancellation) override;
};

class UnavailableIngredientObservationPort final : public IngredientObservationPort {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<std::optional<SecureBytes>> observe(TextObservationRequest request,
                                                    TextObservationCancellation) override;
};
