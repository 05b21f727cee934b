// Time from process start to the first rendered frame, and resident memory
// right after it, for `tamsel` with the real application library and for a
// bare Qt Quick window (the floor). Offscreen, software rendering.
#include "bench_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <optional>

namespace {

struct Startup {
    double firstFrameSeconds;
    double residentMiB;
};

std::optional<double> residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return std::nullopt;
}

std::optional<Startup> startOnce(const QString &program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tamsel.host.debug=true"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.setReadChannel(QProcess::StandardError);
    process.start(program, {});
    QByteArray err;
    std::optional<Startup> result;
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
        process.waitForReadyRead(5);
        err += process.readAllStandardError();
        if (err.contains("first frame rendered")) {
            const double seconds = timer.nsecsElapsed() / 1e9;
            if (const auto rss = residentMiB(process.processId()))
                result = Startup{seconds, *rss};
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return result;
}

double floorRss = 0;
double tamselRss = 0;

void measure(benchmark::State &state, const QString &program, double &rssOut)
{
    double rssTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto startup = startOnce(program);
        if (!startup) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(startup->firstFrameSeconds);
        rssTotal += startup->residentMiB;
        ++runs;
    }
    rssOut = runs ? rssTotal / runs : 0;
    state.counters["rss_MiB"] = rssOut;
}

void BM_TamselFirstFrame(benchmark::State &state)
{
    measure(state, QStringLiteral(TAMSEL_BUILD_DIR "/tamsel"), tamselRss);
}

void BM_QuickFloorFirstFrame(benchmark::State &state)
{
    measure(state, QStringLiteral(TAMSEL_BENCH_DIR "/quick_floor"), floorRss);
}

BENCHMARK(BM_QuickFloorFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TamselFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    const int rc = runBenchmarksWithRatios(argc, argv,
                                           {{"first frame, tamsel over the floor",
                                             {"BM_TamselFirstFrame/iterations:10/manual_time",
                                              "BM_QuickFloorFirstFrame/iterations:10/manual_time"}}});
    if (floorRss > 0 && tamselRss > 0)
        std::printf("RATIO resident memory after the first frame, tamsel over the floor: %.3f\n", tamselRss / floorRss);
    return rc;
}
