#pragma once

// Builders of hostile and ordinary photo files for the photo pipeline's tests.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QRandomGenerator>

#include <zlib.h>

#include <array>
#include <functional>
#include <vector>

namespace photo_fixtures {

inline QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    out[0] = char(value >> 24);
    out[1] = char(value >> 16);
    out[2] = char(value >> 8);
    out[3] = char(value);
    return out;
}

inline QByteArray be16(quint16 value)
{
    QByteArray out(2, '\0');
    out[0] = char(value >> 8);
    out[1] = char(value);
    return out;
}

inline const QByteArray &pngSignature()
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return signature;
}

// Length, type, data and check value.
inline QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray typed = type + data;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
    return be32(quint32(data.size())) + typed + be32(crc);
}

inline QByteArray ihdr(quint32 width, quint32 height, int depth = 8, int colourType = 2, int interlace = 0)
{
    QByteArray data = be32(width) + be32(height);
    data += char(depth);
    data += char(colourType);
    data += char(0);
    data += char(0);
    data += char(interlace);
    return chunk("IHDR", data);
}

// Unfiltered scanlines of `channels` bytes per pixel, compressed.
inline QByteArray idat(int width, int height, int channels, int bytesPerChannel = 1,
                       const std::function<QColor(int, int)> &pixel = {})
{
    QByteArray raw;
    raw.reserve(qsizetype(height) * (width * channels * bytesPerChannel + 1));
    for (int y = 0; y < height; ++y) {
        raw += char(0);
        for (int x = 0; x < width; ++x) {
            const QColor colour = pixel ? pixel(x, y) : QColor::fromRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255);
            const int values[4] = {colour.red(), colour.green(), colour.blue(), colour.alpha()};
            for (int c = 0; c < channels; ++c) {
                for (int b = 0; b < bytesPerChannel; ++b)
                    raw += char(values[c]);
            }
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
             uLong(raw.size()));
    packed.resize(qsizetype(size));
    return chunk("IDAT", packed);
}

inline QByteArray iend()
{
    return chunk("IEND", {});
}

// A small RGB (or RGBA) PNG with `before` chunks after IHDR and `after`
// chunks before IEND.
inline QByteArray png(int width = 8, int height = 6, int colourType = 2, const QList<QByteArray> &before = {},
                      const QList<QByteArray> &after = {})
{
    QByteArray out = pngSignature() + ihdr(quint32(width), quint32(height), 8, colourType);
    for (const QByteArray &extra : before)
        out += extra;
    out += idat(width, height, colourType == 6 ? 4 : 3);
    for (const QByteArray &extra : after)
        out += extra;
    return out + iend();
}

// Signature, IHDR and IEND only: for the header's bounds.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    return pngSignature() + ihdr(width, height) + iend();
}

inline QByteArray encode(const QImage &image, const char *format, int quality = 95, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// 32 x 16 pixels: red, green / blue, white quadrants (top-left first).
inline QImage quadrants(int width = 32, int height = 16)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            QRgb colour = !bottom ? (!right ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                  : (!right ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

inline QByteArray jpeg(const QImage &image = quadrants(), int quality = 95)
{
    return encode(image, "jpeg", quality);
}

// An APP1 EXIF segment holding one orientation entry, put right after SOI.
inline QByteArray withExifOrientation(const QByteArray &jpegBytes, int orientation, bool littleEndian = false)
{
    auto u16 = [littleEndian](quint16 v) {
        QByteArray out(2, '\0');
        out[littleEndian ? 0 : 1] = char(v & 0xFF);
        out[littleEndian ? 1 : 0] = char(v >> 8);
        return out;
    };
    auto u32 = [littleEndian](quint32 v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[littleEndian ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
        return out;
    };
    QByteArray tiff = littleEndian ? QByteArray("II") : QByteArray("MM");
    tiff += u16(42) + u32(8) + u16(1);
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(quint16(orientation)) + u16(0);
    tiff += u32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + be16(quint16(payload.size() + 2)) + payload;
    return jpegBytes.left(2) + segment + jpegBytes.mid(2);
}

// Offset of the first SOF0 marker's segment (just after FF C0), or -1.
inline qsizetype frameSegment(const QByteArray &jpegBytes)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpegBytes.size() && uchar(jpegBytes[pos]) == 0xFF) {
        const uchar marker = uchar(jpegBytes[pos + 1]);
        const int length = (uchar(jpegBytes[pos + 2]) << 8) | uchar(jpegBytes[pos + 3]);
        if (marker == 0xC0)
            return pos + 2;
        pos += 2 + length;
    }
    return -1;
}

// SOI, a baseline frame header of that size, an empty scan and EOI: enough
// for the header's bounds.
inline QByteArray jpegHeaderOnly(quint16 width, quint16 height)
{
    QByteArray out("\xFF\xD8", 2);
    out += QByteArray("\xFF\xC0", 2) + be16(17) + char(8) + be16(height) + be16(width) + char(3);
    for (int c = 1; c <= 3; ++c)
        out += QByteArray() + char(c) + char(0x11) + char(0);
    out += QByteArray("\xFF\xDA", 2) + be16(12) + char(3) + QByteArray("\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 9);
    out += QByteArray("\x12\x34\xFF\xD9", 4);
    return out;
}

// A 4,000 x 3,000 picture with what makes photos hard to compress: smooth
// light, texture at several scales and sensor noise. Written for an
// unoptimised build: a row's noise is drawn at once, each draw mapped to
// -6..6 as QRandomGenerator::bounded(13) maps it, and a table clamps.
inline QImage photographic(int width = 4000, int height = 3000, quint32 seed = 7)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    std::array<uchar, 1024> clamped{};
    for (int i = 0; i < int(clamped.size()); ++i)
        clamped[size_t(i)] = uchar(qBound(0, i - 256, 255));
    const uchar *clamp = clamped.data() + 256;
    std::vector<quint32> draws(static_cast<size_t>(width));
    std::vector<int> across(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        across[size_t(x)] = (120 * x) / width;
    for (int y = 0; y < height; ++y) {
        random.fillRange(draws.data(), qsizetype(draws.size()));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int down = (50 * y) / height;
        const int band = y / 5;
        for (int x = 0; x < width; ++x) {
            const int light = 60 + across[size_t(x)] + down;
            const int texture = ((x / 3) ^ band) % 23 + ((x * y / 97) % 17);
            const int noise = int((quint64(draws[size_t(x)]) * 13) >> 32) - 6;
            line[x] = 0xff000000u | (uint(clamp[light + texture + noise]) << 16)
                      | (uint(clamp[light - texture / 2 + noise + 10]) << 8) | uint(clamp[light / 2 + texture + noise]);
        }
    }
    return image;
}

} // namespace photo_fixtures
