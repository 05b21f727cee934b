// Preparing a picked 12-megapixel JPEG (checks, decode, upright RGB PNG that
// fits the upload bound) against Qt's own decode and PNG encode of the same
// file.
#include "services/photo/photo_preparation.h"

#include "bench_support.h"
#include "support/photo_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

namespace {

// Encoded on the first call and kept, so main's printf pays for it before either benchmark runs.
// 4000 x 3000 gives the 12 million pixels.
const QByteArray &twelveMegapixelJpeg()
{
    static const QByteArray file = photo_fixtures::encode(photo_fixtures::photographic(4000, 3000), "jpeg", 80);
    return file;
}

void BM_PreparePhoto(benchmark::State &state)
{
    const QByteArray &file = twelveMegapixelJpeg();
    int steps = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        // Each iteration works on its own copy, so the copying is part of the measured time.
        SecureBytes input = SecureBytes::copyOf(file);
        std::atomic<bool> cancelled{false};
        PreparedPhoto prepared = preparePhoto(input, cancelled);
        // Overwritten on each pass: the counters show the last iteration's values.
        steps = prepared.scaleSteps;
        bytes = prepared.png.size();
        benchmark::DoNotOptimize(prepared.png.data());
    }
    state.counters["halvings"] = steps;
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_PreparePhoto)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The baseline writes the decoded image at its full size, with none of the checks or scaling, so
// the ratio shows what they add or save.
void BM_QtDecodeAndPngEncode(benchmark::State &state)
{
    const QByteArray &file = twelveMegapixelJpeg();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QImage image = QImage::fromData(file, "jpeg");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = double(bytes);
}
// UseRealTime and the fixed count end up in the name as /iterations:5/real_time, which main must
// repeat for the ratio to be found.
BENCHMARK(BM_QtDecodeAndPngEncode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    std::printf("12-megapixel JPEG fixture: %lld bytes\n", qint64(twelveMegapixelJpeg().size()));
    return runBenchmarksWithRatios(argc, argv,
                                   {{"prepare vs Qt decode+PNG",
                                     {"BM_PreparePhoto/iterations:5/real_time",
                                      "BM_QtDecodeAndPngEncode/iterations:5/real_time"}}});
}
