#include "services/photo/photo_preparation.h"

#include "support/photo_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

#include <thread>

using namespace photo_fixtures;

namespace {

SecureBytes bytesOf(const QByteArray &data)
{
    return SecureBytes::copyOf(data);
}

QImage decodePng(const SecureBytes &png)
{
    QByteArray copy(png.data(), png.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// The chunk types of a PNG, in order.
QList<QByteArray> chunkTypes(const SecureBytes &png)
{
    QList<QByteArray> types;
    qsizetype pos = 8;
    const auto *b = reinterpret_cast<const uchar *>(png.data());
    while (pos + 12 <= png.size()) {
        const qsizetype length = (qsizetype(b[pos]) << 24) | (b[pos + 1] << 16) | (b[pos + 2] << 8) | b[pos + 3];
        types.append(QByteArray(png.data() + pos + 4, 4));
        pos += length + 12;
    }
    return types;
}

PreparedPhoto prepare(const QByteArray &file)
{
    SecureBytes input = bytesOf(file);
    std::atomic<bool> cancelled{false};
    return preparePhoto(input, cancelled);
}

std::string refusalOf(const QByteArray &file)
{
    try {
        prepare(file);
    } catch (const PhotoFormatError &error) {
        return error.what();
    }
    return "prepared";
}

QByteArray withSampling(QByteArray jpegBytes, uchar sampling)
{
    const qsizetype frame = frameSegment(jpegBytes);
    jpegBytes[frame + 2 + 6 + 1] = char(sampling); // first component's sampling byte
    return jpegBytes;
}

QByteArray pngWithInflatedSize(int width, int height, int dataWidth, int dataHeight)
{
    return pngSignature() + ihdr(quint32(width), quint32(height)) + idat(dataWidth, dataHeight, 3) + iend();
}

struct Refusal {
    const char *name;
    QByteArray file;
    const char *message;
};

QList<Refusal> refusals()
{
    const QByteArray plainJpeg = jpeg();
    QImage grey = quadrants().convertToFormat(QImage::Format_Grayscale8);
    QByteArray brokenFrame = plainJpeg;
    brokenFrame[2] = 0x00;
    QByteArray longSegment = plainJpeg;
    longSegment[4] = char(0x7F);
    longSegment[5] = char(0xFF);
    QByteArray iendWithData = png();
    iendWithData.chop(12);
    iendWithData += chunk("IEND", "x");
    QByteArray longChunk = png();
    longChunk.replace(33, 4, be32(0x7FFFFFF0));
    return {
        {"animated png", png(8, 6, 2, {chunk("acTL", be32(1) + be32(0))}), "Animated photo refused."},
        {"palette png", png(8, 6, 2, {chunk("PLTE", QByteArray(6, '\x10'))}), "Photo PNG chunk."},
        {"exif png", png(8, 6, 2, {chunk("eXIf", "MM\0*")}), "Photo PNG chunk."},
        {"unknown critical chunk", png(8, 6, 2, {}, {chunk("ZZZZ", "x")}), "Photo PNG chunk."},
        {"16-bit png", pngSignature() + ihdr(8, 6, 16, 2) + idat(8, 6, 3, 2) + iend(), "Photo PNG encoding."},
        {"interlaced png", pngSignature() + ihdr(8, 6, 8, 2, 1) + idat(8, 6, 3) + iend(), "Photo PNG encoding."},
        {"greyscale png", pngSignature() + ihdr(8, 6, 8, 0) + idat(8, 6, 1) + iend(), "Photo PNG encoding."},
        {"byte after IEND", png() + "x", "Photo PNG framing."},
        {"no IEND", png().chopped(12), "Photo PNG framing."},
        {"IHDR of wrong length", pngSignature() + chunk("IHDR", QByteArray(12, '\1')) + iend() + QByteArray(8, '\0'),
         "Photo PNG header."},
        {"chunk longer than the file", longChunk, "Photo chunk bound."},
        {"IEND with data", iendWithData, "Photo PNG end."},
        {"no IDAT", pngSignature() + ihdr(8, 6) + chunk("tEXt", "a\0b") + iend(), "Photo PNG frame."},
        {"data for more pixels", pngWithInflatedSize(8, 6, 8, 7), "Photo inflated byte bound."},
        {"data for fewer pixels", pngWithInflatedSize(8, 6, 8, 5), "Photo scanline size."},
        {"png over the pixel bound", pngHeaderOnly(8192, 2049), "Photo pixel bound."},
        {"png of width 0", pngHeaderOnly(0, 10), "Photo pixel bound."},
        {"gif", QByteArray("GIF89a") + QByteArray(40, '\0'), "Photo format refused."},
        {"three bytes", QByteArray("\xFF\xD8\xFF", 3), "Photo format refused."},
        {"progressive jpeg", encode(quadrants(), "jpeg", 90, true), "Photo JPEG frame."},
        {"greyscale jpeg", encode(grey, "jpeg"), "Photo JPEG frame."},
        {"4:1:1 sampling", withSampling(plainJpeg, 0x41), "Photo JPEG sampling."},
        {"bytes after the end of image", plainJpeg + "trailing", "Photo JPEG trailing frame."},
        {"a second image after the first", plainJpeg + plainJpeg, "Photo JPEG trailing frame."},
        {"no end of image", plainJpeg.chopped(2), "Photo JPEG end."},
        {"0xFF as the last byte", plainJpeg.chopped(2) + "\xFF", "Photo JPEG scan."},
        {"segment without a marker", brokenFrame, "Photo JPEG framing."},
        {"segment longer than the file", longSegment, "Photo JPEG segment."},
        {"jpeg without a frame header", QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x12\xFF\xD9", 9), "Photo pixel bound."},
        {"jpeg over the pixel bound", jpegHeaderOnly(8192, 2049), "Photo pixel bound."},
        {"orientation 9", withExifOrientation(plainJpeg, 9), "Photo orientation."},
        {"orientation 0", withExifOrientation(plainJpeg, 0), "Photo orientation."},
    };
}

TEST(PhotoPreparation, RefusesEachHostileFileWithItsReason)
{
    // TAMSEL_PHOTO_SEED_DIR=fuzz/seeds/photo_prepare writes the fixtures out as fuzzing seeds.
    const QString seeds = qEnvironmentVariable("TAMSEL_PHOTO_SEED_DIR");
    QList<Refusal> rows = refusals();
    if (!seeds.isEmpty()) {
        rows.append({"valid png", png(8, 6, 2, {chunk("tEXt", QByteArray("a\0b", 3))}), "prepared"});
        rows.append({"valid rgba png", png(5, 4, 6), "prepared"});
        rows.append({"valid jpeg", withExifOrientation(jpeg(), 6, true), "prepared"});
    }
    for (const Refusal &row : rows) {
        EXPECT_EQ(refusalOf(row.file), row.message) << row.name;
        if (!seeds.isEmpty()) {
            QDir().mkpath(seeds);
            // Each seed three times over, once per selector byte of the target.
            for (char selector : {'\0', '\1', '\2'}) {
                QFile out(seeds + QLatin1Char('/') + QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_'))
                          + QLatin1Char('_') + QString::number(int(selector)));
                if (out.open(QIODevice::WriteOnly))
                    out.write(selector + row.file);
            }
        }
    }
}

TEST(PhotoPreparation, HeaderBoundsAreInclusive)
{
    EXPECT_EQ(boundedPhotoHeader(pngHeaderOnly(8192, 2048)).width, 8192);
    EXPECT_EQ(boundedPhotoHeader(jpegHeaderOnly(8192, 2048)).height, 2048);
    EXPECT_EQ(boundedPhotoHeader(pngHeaderOnly(1, 1)).isPng, true);
    EXPECT_THROW(boundedPhotoHeader(pngHeaderOnly(8193, 1)), PhotoFormatError);
    EXPECT_THROW(boundedPhotoHeader(jpegHeaderOnly(2049, 8192)), PhotoFormatError);
}

TEST(PhotoPreparation, TextChunksAreDroppedAndTheRestRebuilt)
{
    const QByteArray file = png(8, 6, 2, {chunk("tEXt", QByteArray("Comment\0secret place", 20))},
                                {chunk("tIME", QByteArray(7, '\1'))});
    const SecureBytes rebuilt = safePng(file, 8, 6);
    EXPECT_EQ(chunkTypes(rebuilt), (QList<QByteArray>{"IHDR", "IDAT", "IEND"}));
    EXPECT_LT(rebuilt.view().indexOf("secret"), 0);

    const PreparedPhoto prepared = prepare(file);
    EXPECT_EQ(chunkTypes(prepared.png), (QList<QByteArray>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(prepared.width, 8);
    EXPECT_EQ(prepared.height, 6);
}

TEST(PhotoPreparation, AnRgbaPngComesOutAsRgbOfTheSameSize)
{
    const PreparedPhoto prepared = prepare(png(10, 7, 6));
    const QImage out = decodePng(prepared.png);
    EXPECT_EQ(out.size(), QSize(10, 7));
    EXPECT_FALSE(out.hasAlphaChannel());
    EXPECT_EQ(uchar(prepared.png.data()[24]), 8); // bit depth
    EXPECT_EQ(uchar(prepared.png.data()[25]), 2); // RGB
    // The pixels survive the trip: same colours as the fixture wrote.
    EXPECT_EQ(out.pixel(3, 2), qRgb((3 * 7) & 255, (2 * 5) & 255, 5));
}

TEST(PhotoPreparation, TurnsEachExifOrientationUpright)
{
    const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255);
    struct Row {
        int orientation;
        QSize size;
        QRgb topLeft, topRight, bottomLeft, bottomRight;
    };
    // The stored picture is 32 x 16: red, green over blue, white.
    const Row rows[] = {
        {1, {32, 16}, R, G, B, W}, {2, {32, 16}, G, R, W, B}, {3, {32, 16}, W, B, G, R},
        {4, {32, 16}, B, W, R, G}, {5, {16, 32}, R, B, G, W}, {6, {16, 32}, B, R, W, G},
        {7, {16, 32}, W, G, B, R}, {8, {16, 32}, G, W, R, B},
    };
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40
            && std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    for (const bool little : {false, true}) {
        for (const Row &row : rows) {
            const PreparedPhoto prepared = prepare(withExifOrientation(jpeg(), row.orientation, little));
            const QImage out = decodePng(prepared.png);
            ASSERT_EQ(out.size(), row.size) << row.orientation;
            EXPECT_EQ(QSize(int(prepared.width), int(prepared.height)), row.size);
            const int w = out.width(), h = out.height();
            EXPECT_TRUE(near(out.pixel(w / 4, h / 4), row.topLeft)) << row.orientation;
            EXPECT_TRUE(near(out.pixel(3 * w / 4, h / 4), row.topRight)) << row.orientation;
            EXPECT_TRUE(near(out.pixel(w / 4, 3 * h / 4), row.bottomLeft)) << row.orientation;
            EXPECT_TRUE(near(out.pixel(3 * w / 4, 3 * h / 4), row.bottomRight)) << row.orientation;
        }
    }
}

TEST(PhotoPreparation, TheInputIsZeroAfterwardsOnEveryPath)
{
    for (const QByteArray &file : {jpeg(), png(), png() + "x", withExifOrientation(jpeg(), 9)}) {
        SecureBytes input = bytesOf(file);
        std::atomic<bool> cancelled{false};
        try {
            preparePhoto(input, cancelled);
        } catch (const PhotoFormatError &) {
        }
        EXPECT_EQ(input.size(), file.size());
        EXPECT_TRUE(input.isWiped());
    }
    SecureBytes input = bytesOf(jpeg());
    std::atomic<bool> cancelled{true};
    EXPECT_THROW(preparePhoto(input, cancelled), OperationCancelled);
    EXPECT_TRUE(input.isWiped());
}

TEST(PhotoPreparation, AStopFromAnotherThreadEndsTheWorkEarly)
{
    // A large picture whose PNG takes many rows to write.
    SecureBytes input = bytesOf(encode(photographic(2000, 1500), "jpeg", 90));
    std::atomic<bool> cancelled{false};
    std::atomic<bool> started{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        started = true;
        try {
            preparePhoto(input, cancelled);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    while (!started)
        std::this_thread::yield();
    cancelled = true;
    worker.join();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), OperationCancelled);
    EXPECT_TRUE(input.isWiped());
}

TEST(PhotoPreparation, AnOrdinaryPhotoIsHalvedUntilItsPngFits)
{
    const QByteArray file = encode(photographic(), "jpeg", 80);
    ASSERT_LE(file.size(), kMaxPhotoFileBytes) << "the fixture must be a file the capture accepts";
    const PreparedPhoto prepared = prepare(file);
    EXPECT_GE(prepared.scaleSteps, 1);
    EXPECT_LE(prepared.png.size(), kMaxPhotoOutputBytes);
    EXPECT_EQ(prepared.width, 4000 >> prepared.scaleSteps);
    EXPECT_EQ(prepared.height, 3000 >> prepared.scaleSteps);
    const QImage out = decodePng(prepared.png);
    EXPECT_EQ(out.size(), QSize(int(prepared.width), int(prepared.height)));
    std::printf("a 4,000 x 3,000 photo (%lld bytes of JPEG) took %d halving step(s): %lld x %lld, %lld bytes of PNG\n",
                qint64(file.size()), prepared.scaleSteps, prepared.width, prepared.height, qint64(prepared.png.size()));
}

TEST(PhotoPreparation, ALargeTurnedPhotoThatFitsKeepsItsSize)
{
    QImage plain(4000, 3000, QImage::Format_RGB32);
    plain.fill(qRgb(200, 180, 90));
    const PreparedPhoto prepared = prepare(withExifOrientation(jpeg(plain, 90), 6));
    EXPECT_EQ(prepared.scaleSteps, 0);
    EXPECT_EQ(prepared.width, 3000);
    EXPECT_EQ(prepared.height, 4000);
}

TEST(PhotoPreparation, TheEncoderAnswersNoneOverItsBound)
{
    const QImage image = photographic(300, 200);
    EXPECT_FALSE(encodeRgbPng(image, 1000).has_value());
    const auto png = encodeRgbPng(image, kMaxPhotoOutputBytes);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(decodePng(*png).convertToFormat(QImage::Format_RGB32), image);
}

} // namespace
