// Time from process start to the first interactive page, and resident memory
// right then, for `tamsel` with the real application library (the welcome
// screen on a first run, the main scaffold on a later one) and for a bare Qt
// Quick window's first frame (the floor). Offscreen, software rendering; each
// start of tamsel gets a throw-away HOME.
#include "bench_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>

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

enum class Run { floor, first, later };

// A HOME of its own; for a later run, one where onboarding is complete.
bool prepareHome(const QTemporaryDir &home, Run run, QProcessEnvironment &env)
{
    const QString root = home.path();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/.local/state"));
    if (run != Run::later)
        return true;
    const QString folder = root + QStringLiteral("/.local/share/Tovel/tamsel");
    if (!QDir().mkpath(folder))
        return false;
    QFile preferences(folder + QStringLiteral("/preferences.json"));
    return preferences.open(QIODevice::WriteOnly) && preferences.write("{\"onboarding_complete\":true}") > 0;
}

std::optional<Startup> startOnce(const QString &program, Run run)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tamsel.host.debug=true\ntamsel.shell.debug=true"));
    QTemporaryDir home;
    if (!home.isValid() || !prepareHome(home, run, env))
        return std::nullopt;
    const QByteArray ready = run == Run::floor ? QByteArray()
        : run == Run::first                   ? QByteArray("first page ready: welcome screen")
                                              : QByteArray("first page ready: main scaffold");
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
        if (err.contains("first frame rendered") && (ready.isEmpty() || err.contains(ready))) {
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
double firstRunRss = 0;
double laterRunRss = 0;

void measure(benchmark::State &state, const QString &program, Run run, double &rssOut)
{
    double rssTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto startup = startOnce(program, run);
        if (!startup) {
            state.SkipWithError("no first page");
            return;
        }
        state.SetIterationTime(startup->firstFrameSeconds);
        rssTotal += startup->residentMiB;
        ++runs;
    }
    rssOut = runs ? rssTotal / runs : 0;
    state.counters["rss_MiB"] = rssOut;
}

void BM_TamselFirstRunWelcome(benchmark::State &state)
{
    measure(state, QStringLiteral(TAMSEL_BUILD_DIR "/tamsel"), Run::first, firstRunRss);
}

void BM_TamselLaterRunMainScaffold(benchmark::State &state)
{
    measure(state, QStringLiteral(TAMSEL_BUILD_DIR "/tamsel"), Run::later, laterRunRss);
}

void BM_QuickFloorFirstFrame(benchmark::State &state)
{
    measure(state, QStringLiteral(TAMSEL_BENCH_DIR "/quick_floor"), Run::floor, floorRss);
}

BENCHMARK(BM_QuickFloorFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TamselFirstRunWelcome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TamselLaterRunMainScaffold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    const int rc = runBenchmarksWithRatios(
        argc, argv,
        {{"first interactive page on a first run (welcome), tamsel over the floor",
          {"BM_TamselFirstRunWelcome/iterations:10/manual_time", "BM_QuickFloorFirstFrame/iterations:10/manual_time"}},
         {"first interactive page on a later run (main scaffold), tamsel over the floor",
          {"BM_TamselLaterRunMainScaffold/iterations:10/manual_time",
           "BM_QuickFloorFirstFrame/iterations:10/manual_time"}}});
    if (floorRss > 0 && firstRunRss > 0)
        std::printf("RATIO resident memory at the first page, first run over the floor: %.3f\n", firstRunRss / floorRss);
    if (floorRss > 0 && laterRunRss > 0)
        std::printf("RATIO resident memory at the first page, later run over the floor: %.3f\n", laterRunRss / floorRss);
    return rc;
}
