/*
 * Holds the size check for prepared photos, the in-place wiping of the buffers that carried them,
 * and the stand-down ports used where photo reading is not offered. Those ports finish at once
 * with an empty answer and never touch the token or the photo.
 */
#include "services/photo/photo_text_ports.h"

namespace {
constexpr qsizetype kMaxSourceBytes = 2'097'152;
constexpr qint64 kMaxSide = 8192;
constexpr qint64 kMaxPixels = 16'777'216;
} // namespace

PhotoInputRefused::PhotoInputRefused(QString reason)
    : AppError("That photo couldn't be used. Try a brighter one."), m_reason(std::move(reason))
{
}

bool CapturedTextImage::isWithinSourceLimits() const
{
    // The sides are bounded before they are multiplied, so the product is at most 67,108,864. Both
    // bounds matter: 8192 x 2048 is exactly 16,777,216 and passes, while 5000 x 4000 has allowed
    // sides but 20,000,000 pixels and fails.
    return m_bytes.size() >= 1 && m_bytes.size() <= kMaxSourceBytes && m_width >= 1 && m_width <= kMaxSide
        && m_height >= 1 && m_height <= kMaxSide && m_width * m_height <= kMaxPixels;
}

void wipeTextObservationBuffer(SecureBytes *buffer) noexcept
{
    if (buffer)
        buffer->wipe();
}

void wipeTextObservationBuffer(QByteArray *buffer) noexcept
{
    // Arrays over raw data own nothing and may point at read-only memory.
    if (!buffer || !buffer->data_ptr().d_ptr())
        return;
    // The non-const data() would detach a shared array and wipe only the new copy, hence
    // constData() with the const cast away.
    secureWipe(const_cast<char *>(buffer->constData()), std::size_t(buffer->size()));
}

void wipeTextObservationBuffer(std::string *buffer) noexcept
{
    if (buffer)
        secureWipe(buffer->data(), buffer->size());
}

QCoro::Task<std::shared_ptr<CapturedTextImage>> UnavailablePhotoTextCapturePort::capture(TextObservationCancellation)
{
    co_return std::shared_ptr<CapturedTextImage>();
}

QCoro::Task<std::optional<SecureBytes>> UnavailableTextObservationPort::observe(TextObservationRequest request,
                                                                                TextObservationCancellation)
{
    // Nothing reads the photo here; it is the caller's to release.
    Q_UNUSED(request);
    co_return std::nullopt;
}

QCoro::Task<std::optional<SecureBytes>> UnavailableIngredientObservationPort::observe(TextObservationRequest request,
                                                                                      TextObservationCancellation)
{
    Q_UNUSED(request);
    co_return std::nullopt;
}
