/*
 * Turns the raw bytes of a photo into an upright RGB PNG within a byte limit, without the photo's
 * metadata. preparePhoto runs the steps in order: framing and size are checked first, then a PNG
 * is rebuilt from its needed chunks or a JPEG has its orientation read, and only then does Qt
 * decode. The pixels are turned upright, encoded, and halved until the PNG fits. A refused photo
 * throws PhotoFormatError and a set cancel flag throws OperationCancelled. preparePhoto wipes its
 * input and the images it holds on return and on a throw.
 */
#include "services/photo/photo_preparation.h"

#include <QIODevice>
#include <QImageReader>

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr unsigned char kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

[[noreturn]] void refuse(const char *message)
{
    throw PhotoFormatError(message);
}

quint32 be32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint16 be16(const unsigned char *p)
{
    return quint16((p[0] << 8) | p[1]);
}

void putBe32(char *p, quint32 value)
{
    p[0] = char(value >> 24);
    p[1] = char(value >> 16);
    p[2] = char(value >> 8);
    p[3] = char(value);
}

bool typeIs(const unsigned char *type, const char *name)
{
    return std::memcmp(type, name, 4) == 0;
}

bool isPngSignature(QByteArrayView bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
}

// A null flag means the work cannot be cancelled. A relaxed load is enough because the flag guards
// no other data.
void checkStop(const std::atomic<bool> *cancelled)
{
    if (cancelled && cancelled->load(std::memory_order_relaxed))
        throw OperationCancelled("Photo preparation cancelled.");
}

// zlib's window and state hold photo bytes too: zero them before they go.
voidpf wipingAlloc(voidpf, uInt items, uInt size)
{
    const std::size_t bytes = std::size_t(items) * size;
    // zlib's free callback gets an address but no size, so the byte count is stored in 16 bytes
    // ahead of the block. Ten items of 4 bytes allocate 56 bytes and return the address 16 bytes
    // in, which keeps the usual 16-byte alignment.
    auto *block = static_cast<char *>(std::malloc(bytes + 16));
    if (!block)
        return Z_NULL;
    std::memcpy(block, &bytes, sizeof bytes);
    return block + 16;
}

void wipingFree(voidpf, voidpf address)
{
    if (!address)
        return;
    char *block = static_cast<char *>(address) - 16;
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    secureWipe(block + 16, bytes);
    std::free(block);
}

PhotoHeader pngHeader(const unsigned char *b, qint64 n)
{
    // These fixed offsets are read without a length check: the caller must have seen 33 bytes,
    // which are the 8-byte signature and the 25-byte IHDR chunk (length, type, 13 data bytes,
    // check value).
    if (be32(b + 8) != 13 || !typeIs(b + 12, "IHDR"))
        refuse("Photo PNG header.");
    PhotoHeader header{qint64(be32(b + 16)), qint64(be32(b + 20)), true};
    qint64 pos = 8;
    bool ended = false;
    // A chunk takes at least 12 bytes: length, type and check value around its data. With 50 bytes
    // left, a length above 38 is refused before the position moves.
    while (n - pos >= 12) {
        const qint64 length = be32(b + pos);
        if (length > n - pos - 12)
            refuse("Photo chunk bound.");
        const unsigned char *type = b + pos + 4;
        if (typeIs(type, "acTL") || typeIs(type, "fcTL") || typeIs(type, "fdAT"))
            refuse("Animated photo refused.");
        pos += length + 12;
        if (typeIs(type, "IEND")) {
            ended = true;
            break;
        }
    }
    // IEND must close the file exactly. Bytes after it are refused, and so is a file that runs out
    // before it.
    if (!ended || pos != n)
        refuse("Photo PNG framing.");
    return header;
}

// Walks the segments up to the scan, then the scan data itself. The only successful return is at
// an end-of-image marker in the last two bytes.
PhotoHeader jpegHeader(const unsigned char *b, qint64 n)
{
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        refuse("Photo format refused.");
    PhotoHeader header;
    bool frameSeen = false;
    qint64 pos = 2;
    while (n - pos >= 4) {
        if (b[pos] != 0xFF)
            refuse("Photo JPEG framing.");
        const unsigned char marker = b[pos + 1];
        // The length counts its own two bytes but not the marker's two, so 2 is the smallest valid
        // value and the next segment starts 2 + length further on.
        const qint64 length = be16(b + pos + 2);
        if (length < 2 || length > n - pos - 2)
            refuse("Photo JPEG segment.");
        const unsigned char *segment = b + pos + 4;
        // C4, C8 and CC lie in the range of the frame markers but do not start a frame: they are
        // Huffman tables, a reserved code and arithmetic conditioning.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // One baseline frame with 8-bit samples and three components is accepted, so a
            // progressive file (C2) is refused. Length 17 is 8 fixed bytes plus 3 for each
            // component. It is tested before the segment is read, because a shorter segment could
            // end at the end of the file.
            if (marker != 0xC0 || frameSeen || length != 17 || segment[0] != 8 || segment[5] != 3)
                refuse("Photo JPEG frame.");
            for (int component = 0; component < 3; ++component) {
                // The high half of the byte is the horizontal factor and the low half the vertical
                // one; each must be 1 or 2.
                const unsigned char sampling = segment[6 + component * 3 + 1];
                if (sampling != 0x11 && sampling != 0x12 && sampling != 0x21 && sampling != 0x22)
                    refuse("Photo JPEG sampling.");
            }
            header.height = be16(segment + 1);
            header.width = be16(segment + 3);
            frameSeen = true;
        }
        pos += 2 + length;
        if (marker == 0xDA) {
            // The entropy-coded data runs to the end of image, which ends the file.
            while (pos < n) {
                if (b[pos] != 0xFF) {
                    ++pos;
                    continue;
                }
                if (pos == n - 1)
                    refuse("Photo JPEG scan.");
                const unsigned char next = b[pos + 1];
                // FF 00 is a data byte FF with its stuffing, and D0 to D7 are restart markers.
                // Both belong to the scan and are stepped over as pairs.
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                    pos += 2;
                    continue;
                }
                // An end marker counts only as the last two bytes. Any other marker here, such as
                // the start of a second scan, is refused.
                if (next == 0xD9 && pos + 2 == n)
                    return header;
                refuse("Photo JPEG trailing frame.");
            }
            refuse("Photo JPEG end.");
        }
    }
    refuse("Photo JPEG end.");
}

// Reads from a byte view, and fails every read once told to stop, so a
// decoder gives up between its reads.
class StoppableBytesDevice final : public QIODevice {
public:
    StoppableBytesDevice(QByteArrayView bytes, const std::atomic<bool> *cancelled)
        : m_bytes(bytes), m_cancelled(cancelled)
    {
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
            return -1;
        const qint64 at = pos();
        const qint64 count = qMin(maxSize, qint64(m_bytes.size()) - at);
        if (count <= 0)
            return 0;
        std::memcpy(data, m_bytes.data() + at, std::size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArrayView m_bytes;
    const std::atomic<bool> *m_cancelled;
};

QImage decode(QByteArrayView bytes, const char *format, const std::atomic<bool> &cancelled)
{
    StoppableBytesDevice device(bytes, &cancelled);
    // Unbuffered keeps QIODevice from reading ahead, so the decoder's reads go through to readData
    // and its stop check.
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&device, format);
    // The header check has already settled the format, so Qt must not pick another decoder from
    // the name or the content.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    // Orientation is read and applied by us, once.
    reader.setAutoTransform(false);
    QImage image;
    const bool read = reader.read(&image);
    // A stopped device makes the read fail, so the flag is checked before the result; otherwise a
    // cancelled photo would be refused as a decode mismatch.
    checkStop(&cancelled);
    if (!read)
        wipeImage(image);
    return image;
}

// Each side halved (at least 1), averaging the 2 x 2 pixels it folds.
QImage halved(const QImage &rgb)
{
    const int w = rgb.width();
    const int h = rgb.height();
    // A width of 5 gives 2, and column 4 is dropped. A side of 1 stays 1, and the clamps below
    // then read its single row or column twice.
    const int nw = qMax(1, w / 2);
    const int nh = qMax(1, h / 2);
    QImage out(nw, nh, QImage::Format_RGB888);
    for (int y = 0; y < nh; ++y) {
        const uchar *r0 = rgb.constScanLine(qMin(2 * y, h - 1));
        const uchar *r1 = rgb.constScanLine(qMin(2 * y + 1, h - 1));
        uchar *o = out.scanLine(y);
        for (int x = 0; x < nw; ++x) {
            const int x0 = qMin(2 * x, w - 1) * 3;
            const int x1 = qMin(2 * x + 1, w - 1) * 3;
            // Adding 2 rounds to the nearest value: 10, 11, 11 and 11 sum to 43, and 45 / 4 gives
            // 11 where 43 / 4 would give 10.
            for (int c = 0; c < 3; ++c)
                o[x * 3 + c] = uchar((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
        }
    }
    return out;
}

// PNG's Paeth predictor: of left, above and upper left, the one nearest to a + b - c. For 10, 20
// and 12 the estimate is 18, so 20 wins. Ties go to a, then b, and this order must stay, because a
// decoder repeats the same choice to restore the pixels.
uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
}

} // namespace

void InflatedPhotoBound::add(qint64 count)
{
    // The count is compared with the room left, not added first, so the sum cannot overflow.
    // Reaching the limit exactly is allowed.
    if (count > m_limit - m_count)
        refuse("Photo inflated byte bound.");
    m_count += count;
}

PhotoHeader boundedPhotoHeader(QByteArrayView bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const qint64 n = bytes.size();
    // Whatever lacks the PNG signature or is shorter than 33 bytes goes to the JPEG reader, so a
    // cut-off PNG is refused there for its first bytes.
    const PhotoHeader header = n >= 33 && isPngSignature(bytes) ? pngHeader(b, n) : jpegHeader(b, n);
    // Each side is limited before the two are multiplied, since two full 32-bit values would
    // overflow the 64-bit product.
    if (header.width < 1 || header.width > kMaxPhotoSide || header.height < 1 || header.height > kMaxPhotoSide
        || header.width * header.height > kMaxPhotoPixels)
        refuse("Photo pixel bound.");
    return header;
}

// Rebuilds a PNG from its IHDR, IDAT and IEND chunks alone, after inflating the pixel data once to
// prove its size. Width and height must come from the header of these same bytes, because the size
// bound is computed from them.
SecureBytes safePng(QByteArrayView bytes, qint64 width, qint64 height, const std::atomic<bool> *cancelled)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const qint64 n = bytes.size();
    if (n < 33 || !isPngSignature(bytes))
        refuse("Photo PNG header.");
    const unsigned char colourType = b[25];
    // Accepts 8-bit RGB (2) or RGBA (6) with no interlacing; the size formula below counts a
    // single pass of rows. The fixed offsets hold because the loop insists that the one IHDR is
    // the first chunk.
    if (b[24] != 8 || (colourType != 2 && colourType != 6) || b[26] != 0 || b[27] != 0 || b[28] != 0)
        refuse("Photo PNG encoding.");

    struct Kept {
        qint64 offset;
        qint64 length;
        bool idat;
    };
    std::vector<Kept> kept;
    int headers = 0;
    qint64 idatBytes = 0;
    qint64 pos = 8;
    while (n - pos >= 12) {
        const qint64 length = be32(b + pos);
        if (length > n - pos - 12)
            refuse("Photo chunk bound.");
        const unsigned char *type = b + pos + 4;
        if (typeIs(type, "IHDR")) {
            if (pos != 8 || headers > 0)
                refuse("Photo PNG frame.");
            ++headers;
            kept.push_back({pos, length, false});
        } else if (typeIs(type, "IDAT")) {
            idatBytes += length;
            kept.push_back({pos, length, true});
        } else if (typeIs(type, "IEND")) {
            if (length != 0)
                refuse("Photo PNG end.");
            kept.push_back({pos, length, false});
            break;
        } else if (typeIs(type, "eXIf") || typeIs(type, "acTL") || typeIs(type, "fcTL") || typeIs(type, "fdAT")
                   || (type[0] >= 'A' && type[0] <= 'Z')) {
            // An upper-case first letter marks a critical chunk, so a palette (PLTE) is refused
            // here. Other ancillary chunks, such as tEXt, fall through and are simply not kept.
            refuse("Photo PNG chunk.");
        }
        pos += length + 12;
    }
    if (headers != 1 || idatBytes == 0)
        refuse("Photo PNG frame.");

    SecureBytes compressed(idatBytes);
    qint64 outSize = 8;
    qint64 at = 0;
    for (const Kept &chunk : kept) {
        outSize += chunk.length + 12;
        if (chunk.idat) {
            // One zlib stream may be split over several IDAT chunks at any byte, so their data is
            // joined before it is inflated.
            std::memcpy(compressed.data() + at, b + chunk.offset + 8, std::size_t(chunk.length));
            at += chunk.length;
        }
    }

    const qint64 pixelBytes = colourType == 6 ? 4 : 3;
    // Each row inflates to a filter byte plus its pixels: 100 x 50 in RGB must give 50 * (300 + 1)
    // = 15050 bytes.
    InflatedPhotoBound bound(height * (width * pixelBytes + 1));
    z_stream stream{};
    stream.zalloc = wipingAlloc;
    stream.zfree = wipingFree;
    if (inflateInit(&stream) != Z_OK)
        throw std::bad_alloc();
    SecureBytes scratch(64 * 1024);
    bool ended = false;
    try {
        qint64 fed = 0;
        int feeds = 0;
        while (fed < idatBytes && !ended) {
            // The flag is looked at every 64 pieces of 256 bytes, which is every 16 KiB of
            // compressed input.
            if (++feeds % 64 == 0)
                checkStop(cancelled);
            const qint64 piece = qMin<qint64>(256, idatBytes - fed);
            stream.next_in = reinterpret_cast<Bytef *>(compressed.data() + fed);
            stream.avail_in = uInt(piece);
            fed += piece;
            // A full scratch buffer can mean that more output is waiting even when the input is
            // used up, so the loop goes on in both cases. The bound is charged after each call, so
            // a small input that expands enormously stops at most 64 KiB past the limit.
            do {
                stream.next_out = reinterpret_cast<Bytef *>(scratch.data());
                stream.avail_out = uInt(scratch.size());
                const int result = inflate(&stream, Z_NO_FLUSH);
                bound.add(scratch.size() - stream.avail_out);
                if (result == Z_STREAM_END) {
                    ended = true;
                    break;
                }
                // Z_BUF_ERROR only says that no progress was possible, as when the call before it
                // had filled the buffer with the last output. It does not mean damaged data.
                if (result != Z_OK && result != Z_BUF_ERROR)
                    refuse("Photo scanline size.");
            } while (stream.avail_in > 0 || stream.avail_out == 0);
        }
    } catch (...) {
        // Both ways out go through inflateEnd, which frees zlib's window and state with wipingFree
        // and so clears them.
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
    // Too few bytes are refused as well as too many, so the decoder is not given an image with
    // missing rows.
    if (!ended || bound.count() != bound.limit())
        refuse("Photo scanline size.");

    SecureBytes out(outSize);
    std::memcpy(out.data(), kPngSignature, 8);
    qint64 write = 8;
    for (const Kept &chunk : kept) {
        // Chunks are copied whole with their length and check value, so nothing has to be
        // recomputed.
        std::memcpy(out.data() + write, b + chunk.offset, std::size_t(chunk.length + 12));
        write += chunk.length + 12;
    }
    return out;
}

// Returns 1, meaning no turn, when the tag is missing or its surroundings are malformed. A number
// found in a well-formed tag is returned as it is, even outside 1 to 8; the caller has to check
// the range.
int jpegExifOrientation(QByteArrayView jpeg)
{
    const auto *b = reinterpret_cast<const unsigned char *>(jpeg.data());
    const qint64 n = jpeg.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return 1;
    qint64 pos = 2;
    while (n - pos >= 4 && b[pos] == 0xFF) {
        const unsigned char marker = b[pos + 1];
        const qint64 length = be16(b + pos + 2);
        if (marker == 0xDA || length < 2 || length > n - pos - 2)
            return 1;
        const unsigned char *data = b + pos + 4;
        const qint64 size = length - 2;
        if (marker == 0xE1 && size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
            // The first EXIF segment is the one that counts.
            const unsigned char *tiff = data + 6;
            const qint64 tiffSize = size - 6;
            if (tiffSize < 8)
                return 1;
            const bool little = tiff[0] == 'I' && tiff[1] == 'I';
            if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
                return 1;
            // The readers follow the byte order named in the TIFF header and check no bounds, so
            // each offset must be tested before it is passed in.
            auto u16 = [&](qint64 at) { return little ? quint16(tiff[at] | (tiff[at + 1] << 8)) : be16(tiff + at); };
            auto u32 = [&](qint64 at) {
                return little ? quint32(tiff[at]) | (quint32(tiff[at + 1]) << 8) | (quint32(tiff[at + 2]) << 16)
                        | (quint32(tiff[at + 3]) << 24)
                              : be32(tiff + at);
            };
            if (u16(2) != 42)
                return 1;
            const qint64 ifd = u32(4);
            // Offsets count from the start of the TIFF header, whose 8 bytes the directory may not
            // overlap; two bytes must remain for the entry count.
            if (ifd < 8 || ifd > tiffSize - 2)
                return 1;
            const qint64 entries = u16(ifd);
            for (qint64 i = 0; i < entries; ++i) {
                // Entries are 12 bytes and follow the 2-byte count: with the directory at 8 they
                // start at 10, 22, 34. Each is checked to fit, whatever the count claims.
                const qint64 entry = ifd + 2 + i * 12;
                if (entry > tiffSize - 12)
                    return 1;
                // Type 3 is a 16-bit value, stored in the first two bytes of the entry's value
                // field at offset 8. Another type or a count of zero is read as no turn.
                if (u16(entry) == 0x0112)
                    return u16(entry + 2) == 3 && u32(entry + 4) >= 1 ? int(u16(entry + 8)) : 1;
            }
            return 1;
        }
        pos += 2 + length;
    }
    return 1;
}

// Expects RGB888 input, since it copies 3 bytes for each pixel. It walks the output and looks up
// the source pixel for each place, so no output pixel is left unset.
QImage orientedPhoto(const QImage &image, int orientation)
{
    const int w = image.width();
    const int h = image.height();
    // Orientations 5 to 8 swap the axes, so width and height change places.
    const bool turned = orientation >= 5;
    QImage out(turned ? h : w, turned ? w : h, QImage::Format_RGB888);
    const int ow = out.width();
    const int oh = out.height();
    const uchar *source = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < oh; ++y) {
        uchar *o = out.scanLine(y);
        for (int x = 0; x < ow; ++x) {
            int sx = x;
            int sy = y;
            // In a 4 x 3 image with orientation 6, output pixel (0, 0) comes from source (0, 2):
            // the bottom left corner moves to the top left, a quarter turn clockwise.
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            default: break;
            }
            // The stride is used instead of w * 3 because QImage pads rows to 4 bytes: 5 pixels
            // take 15 bytes but 16 in memory.
            std::memcpy(o + x * 3, source + sy * stride + sx * 3, 3);
        }
    }
    return out;
}

void wipeImage(QImage &image) noexcept
{
    // bits() would first detach a shared image and the wipe would hit the fresh copy. Going
    // through constBits() clears the real pixels, and with them those of any QImage that shares
    // them.
    if (!image.isNull())
        secureWipe(const_cast<uchar *>(image.constBits()), std::size_t(image.sizeInBytes()));
    image = QImage();
}

// Writes a PNG with a single IDAT chunk into one buffer of maxBytes, and returns none when the
// image is null or the result does not fit. Stopping and a failed zlib setup throw instead.
std::optional<SecureBytes> encodeRgbPng(const QImage &image, qsizetype maxBytes, const std::atomic<bool> *cancelled)
{
    constexpr qsizetype kHead = 8 + 25 + 8; // signature, IHDR, IDAT length and type
    constexpr qsizetype kTail = 4 + 12;     // IDAT check value, IEND
    if (image.isNull() || maxBytes <= kHead + kTail)
        return std::nullopt;
    QImage converted;
    if (image.format() != QImage::Format_RGB888)
        converted = image.convertToFormat(QImage::Format_RGB888);
    const QImage &rgb = converted.isNull() ? image : converted;
    // Only a converted copy is wiped here. An image that is already RGB888 is used in place and
    // stays the caller's to wipe.
    struct WipeConverted {
        QImage &image;
        ~WipeConverted() { wipeImage(image); }
    } wipeConverted{converted};

    const int w = rgb.width();
    const int h = rgb.height();
    SecureBytes out(maxBytes);
    char *p = out.data();
    std::memcpy(p, kPngSignature, 8);
    putBe32(p + 8, 13);
    std::memcpy(p + 12, "IHDR", 4);
    putBe32(p + 16, quint32(w));
    putBe32(p + 20, quint32(h));
    p[24] = 8;
    p[25] = 2;
    p[26] = p[27] = p[28] = 0;
    // A PNG check value covers the chunk's type and data but not its length: 4 + 13 = 17 bytes
    // from the type on.
    putBe32(p + 29, quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(p + 12), 17)));
    std::memcpy(p + 37, "IDAT", 4);

    z_stream stream{};
    stream.zalloc = wipingAlloc;
    stream.zfree = wipingFree;
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
        throw std::bad_alloc();
    stream.next_out = reinterpret_cast<Bytef *>(p + kHead);
    // Room for the tail is held back from the compressor, so the check value and IEND fit whenever
    // the data does.
    stream.avail_out = uInt(maxBytes - kHead - kTail);

    const qsizetype rowBytes = qsizetype(w) * 3;
    SecureBytes previous(rowBytes);
    std::array<SecureBytes, 5> candidates;
    for (SecureBytes &candidate : candidates)
        candidate = SecureBytes(rowBytes + 1);
    bool fits = true;
    try {
        for (int y = 0; y < h && fits; ++y) {
            checkStop(cancelled);
            const auto *row = rgb.constScanLine(y);
            const auto *up = reinterpret_cast<const uchar *>(previous.data());
            // Each filter of the row, keeping the one whose bytes are smallest
            // as signed values: what the reference encoder does for photos.
            quint64 best = ~quint64(0);
            int bestFilter = 0;
            for (int filter = 0; filter < 5; ++filter) {
                auto *f = reinterpret_cast<uchar *>(candidates[filter].data());
                f[0] = uchar(filter);
                quint64 sum = 0;
                for (qsizetype i = 0; i < rowBytes; ++i) {
                    // Neighbours are taken 3 bytes back, the same colour of the pixel to the left;
                    // the first pixel of a row has none and uses 0.
                    const int a = i >= 3 ? row[i - 3] : 0;
                    const int b = up[i];
                    const int c = i >= 3 ? up[i - 3] : 0;
                    int value = row[i];
                    switch (filter) {
                    case 1: value -= a; break;
                    case 2: value -= b; break;
                    case 3: value -= (a + b) / 2; break;
                    case 4: value -= paeth(a, b, c); break;
                    default: break;
                    }
                    // Differences wrap modulo 256: a pixel of 5 after one of 10 is stored as 251,
                    // and the decoder gets 5 back from 251 + 10.
                    f[i + 1] = uchar(value);
                    // A stored 255 stands for -1 and adds 1 to the sum, so a small step down costs
                    // no more than a small step up.
                    sum += std::abs(int(qint8(uchar(value))));
                }
                // Strictly smaller, so the lower filter number wins a tie.
                if (sum < best) {
                    best = sum;
                    bestFilter = filter;
                }
            }
            stream.next_in = reinterpret_cast<Bytef *>(candidates[bestFilter].data());
            stream.avail_in = uInt(rowBytes + 1);
            while (stream.avail_in > 0) {
                if (stream.avail_out == 0 || deflate(&stream, Z_NO_FLUSH) == Z_STREAM_ERROR) {
                    fits = false;
                    break;
                }
            }
            // Filters predict from unfiltered pixels, so the raw row is kept for the next one, not
            // the filtered bytes.
            std::memcpy(previous.data(), row, std::size_t(rowBytes));
        }
        while (fits) {
            const int result = deflate(&stream, Z_FINISH);
            if (result == Z_STREAM_END)
                break;
            // No room left before Z_STREAM_END means the image is too large for maxBytes; the
            // caller gets none and can try a smaller one.
            if (stream.avail_out == 0 || (result != Z_OK && result != Z_BUF_ERROR))
                fits = false;
        }
    } catch (...) {
        deflateEnd(&stream);
        throw;
    }
    const qsizetype dataBytes = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (!fits)
        return std::nullopt;

    // The data length is known only now, so it goes into the gap left ahead of the IDAT type. With
    // 1000 data bytes the check value sits at 41 + 1000 = 1041 and the file ends at 1057.
    putBe32(p + 33, quint32(dataBytes));
    const qsizetype crcAt = kHead + dataBytes;
    putBe32(p + crcAt, quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(p + 37), uInt(dataBytes + 4))));
    static const char iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', char(0xAE), 0x42, 0x60, char(0x82)};
    std::memcpy(p + crcAt + 4, iend, 12);
    return SecureBytes::copyOf(QByteArrayView(p, crcAt + 4 + 12));
}

PreparedPhoto preparePhoto(SecureBytes &input, const std::atomic<bool> &cancelled)
{
    // The caller's buffer is wiped on success, refusal and cancellation alike, so the same input
    // cannot be prepared twice.
    struct WipeInput {
        SecureBytes &bytes;
        ~WipeInput() { bytes.wipe(); }
    } wipeInput{input};
    QImage decoded;
    QImage upright;
    QImage current;
    // Declared after the three images, so it is destroyed before them and wipes their pixels while
    // they still exist.
    struct WipeImages {
        QImage &a, &b, &c;
        ~WipeImages()
        {
            wipeImage(a);
            wipeImage(b);
            wipeImage(c);
        }
    } wipeImages{decoded, upright, current};

    // The size limits come before any decoding, so an oversized photo is refused before memory is
    // taken for its pixels.
    const PhotoHeader header = boundedPhotoHeader(input.view());
    checkStop(&cancelled);
    int orientation = 1;
    if (header.isPng) {
        SecureBytes rebuilt = safePng(input.view(), header.width, header.height, &cancelled);
        checkStop(&cancelled);
        decoded = decode(rebuilt.view(), "png", cancelled);
    } else {
        orientation = jpegExifOrientation(input.view());
        // An EXIF value such as 0 or 9 refuses the photo. A PNG keeps orientation 1, because
        // safePng refuses its eXIf chunk.
        if (orientation < 1 || orientation > 8)
            refuse("Photo orientation.");
        decoded = decode(input.view(), "jpeg", cancelled);
    }
    // Decoded as stored: the sides are the header's before any turn.
    if (decoded.isNull() || decoded.width() != header.width || decoded.height() != header.height)
        refuse("Photo decode mismatch.");

    if (decoded.format() == QImage::Format_RGB888) {
        // Swapping hands the pixels over without a second copy. A conversion does make one, so
        // there the source is wiped at once.
        std::swap(upright, decoded);
    } else {
        upright = decoded.convertToFormat(QImage::Format_RGB888);
        wipeImage(decoded);
    }
    checkStop(&cancelled);
    if (orientation != 1) {
        current = orientedPhoto(upright, orientation);
        wipeImage(upright);
    } else {
        std::swap(current, upright);
    }

    // A photo that passed every check is halved until its PNG fits.
    int steps = 0;
    // Each round quarters the pixels, as from 4000 x 3000 to 2000 x 1500. The loop must end, since
    // the sides shrink to 1 x 1, where a PNG that still does not fit is refused.
    for (;;) {
        checkStop(&cancelled);
        if (auto png = encodeRgbPng(current, kMaxPhotoOutputBytes, &cancelled))
            return PreparedPhoto{std::move(*png), current.width(), current.height(), steps};
        if (current.width() == 1 && current.height() == 1)
            refuse("Photo output bound.");
        QImage smaller = halved(current);
        // The larger image is wiped before the assignment, which would only free its memory and
        // leave the pixels there.
        wipeImage(current);
        current = std::move(smaller);
        ++steps;
    }
}
