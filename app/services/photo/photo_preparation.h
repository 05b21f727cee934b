#pragma once

#include "utils/app_error.h"
#include "utils/secure_bytes.h"

#include <QByteArrayView>
#include <QImage>

#include <atomic>
#include <optional>

// The bounds every picked photo is held to, whatever the profile says.
inline constexpr qsizetype kMaxPhotoFileBytes = 2'097'152;
inline constexpr qsizetype kMaxPhotoOutputBytes = 2'097'152;
inline constexpr qint64 kMaxPhotoSide = 8192;
inline constexpr qint64 kMaxPhotoPixels = 16'777'216;

// A picked file that preparation refuses; what() names the failed check
// ("Photo pixel bound." and the like). Never shown to a person.
class PhotoFormatError : public AppError {
public:
    using AppError::AppError;
};

struct PhotoHeader {
    qint64 width = 0;
    qint64 height = 0;
    bool isPng = false;
};

// Walks a PNG's chunks or a baseline JPEG's segments and scan without
// decoding anything; throws PhotoFormatError.
PhotoHeader boundedPhotoHeader(QByteArrayView bytes);

// Counts inflated bytes against an exact limit and keeps none of them.
class InflatedPhotoBound {
public:
    explicit InflatedPhotoBound(qint64 limit) : m_limit(limit) {}
    // Throws "Photo inflated byte bound." past the limit.
    void add(qint64 count);
    qint64 count() const { return m_count; }
    qint64 limit() const { return m_limit; }

private:
    qint64 m_limit;
    qint64 m_count = 0;
};

// Rebuilds a PNG from its IHDR, IDAT and IEND chunks alone, after proving its
// image data inflates to exactly the scanlines of `width` x `height` 8-bit
// RGB or RGBA pixels. Throws PhotoFormatError.
SecureBytes safePng(QByteArrayView bytes, qint64 width, qint64 height,
                    const std::atomic<bool> *cancelled = nullptr);

// The orientation (usually 1 to 8) of a JPEG's EXIF primary image directory;
// 1 when it has none or it cannot be read.
int jpegExifOrientation(QByteArrayView jpeg);

// `image` (8-bit RGB) turned upright as EXIF orientation 2 to 8 asks.
QImage orientedPhoto(const QImage &image, int orientation);

// A fresh 8-bit RGB PNG of `image` (converted to RGB888 first) with nothing
// but IHDR, one IDAT and IEND, or none when it would be longer than
// `maxBytes`. Throws OperationCancelled when `cancelled` is set.
std::optional<SecureBytes> encodeRgbPng(const QImage &image, qsizetype maxBytes,
                                        const std::atomic<bool> *cancelled = nullptr);

// Zero-fills an image's pixels (every sharer sees zeros) and lets it go.
void wipeImage(QImage &image) noexcept;

struct PreparedPhoto {
    SecureBytes png;
    qint64 width = 0;
    qint64 height = 0;
    // How many times the picture was halved so its PNG fits the output bound.
    int scaleSteps = 0;
};

// The worker's whole job: checks the file's structure, decodes it, turns it
// upright and writes a fresh RGB PNG, halved as often as needed to fit the
// output bound. Zero-fills `input` at the end, on every path. Throws
// PhotoFormatError, or OperationCancelled when `cancelled` is set.
PreparedPhoto preparePhoto(SecureBytes &input, const std::atomic<bool> &cancelled);
