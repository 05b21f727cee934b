// libFuzzer target over the picked-photo checks that run before any decoder:
// the PNG and baseline JPEG header walkers, the PNG rebuild with its bounded
// inflate, and the EXIF orientation reader. The first input byte picks the
// check; the rest is the file.
#include "services/photo/photo_preparation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

quint32 be32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

void header(QByteArrayView file)
{
    try {
        const PhotoHeader h = boundedPhotoHeader(file);
        check(h.width >= 1 && h.width <= kMaxPhotoSide && h.height >= 1 && h.height <= kMaxPhotoSide);
        check(h.width * h.height <= kMaxPhotoPixels);
    } catch (const PhotoFormatError &) {
    }
}

void rebuild(QByteArrayView file)
{
    PhotoHeader h;
    try {
        h = boundedPhotoHeader(file);
    } catch (const PhotoFormatError &) {
        return;
    }
    if (!h.isPng)
        return;
    try {
        const SecureBytes png = safePng(file, h.width, h.height);
        // Only IHDR first, IDAT and IEND last survive, whole, and nothing grows.
        check(png.size() >= 8 + 25 + 12 + 12 && png.size() <= file.size());
        check(std::memcmp(png.data(), file.data(), 8) == 0);
        qsizetype pos = 8;
        bool first = true;
        while (pos + 12 <= png.size()) {
            const qsizetype length = be32(png.data() + pos);
            const QByteArrayView type(png.data() + pos + 4, 4);
            check(first ? type == "IHDR" : (type == "IDAT" || type == "IEND"));
            first = false;
            pos += length + 12;
            if (type == "IEND")
                break;
        }
        check(pos == png.size());
    } catch (const PhotoFormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView file(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        header(file);
        break;
    case 1:
        rebuild(file);
        break;
    default: {
        const int orientation = jpegExifOrientation(file);
        check(orientation >= 0 && orientation <= 65535);
        break;
    }
    }
    return 0;
}
