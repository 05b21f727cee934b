// Time from exec to the first interactive page, and the peak resident memory
// (VmHWM) by then, for `tamsel` with the real application library (the
// welcome screen on a first run, the tabs with the Play page on a later one),
// set against two floors: a bare Qt Quick window with one rectangle, and the
// same window that also loads Qt Quick Controls (one label). Each program
// reports its own markers on stderr: "first frame rendered" for all, and
// "first page ready" for tamsel; the clock stops when every marker it waits
// for has been read. Each start of tamsel gets a throw-away HOME. The programs
// start in turns, round after round, so a busy machine slows all of them
// alike; medians are printed. Offscreen with the software renderer, and under
// X11 when Xvfb is at hand (a server of its own, or the one in DISPLAY).
#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kRounds = 9;

struct Startup {
    double milliseconds;
    double residentMiB;
};

// The peak, not the current figure: what start-up needed at its most.
std::optional<double> peakResidentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return std::nullopt;
}

enum class Run { floor, floorControls, first, later };

// The program's bounds over the Controls window, time and memory (0: none).
struct Subject {
    const char *name;
    Run run;
    double timeBound;
    double memoryBound;
};

const Subject kSubjects[] = {
    {"bare window (floor)", Run::floor, 0, 0},
    {"bare window + Controls + label", Run::floorControls, 0, 0},
    {"tamsel first run, welcome", Run::first, 1.5, 1.5},
    {"tamsel later run, tabs (Play)", Run::later, 2.0, 1.5},
};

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

struct Platform {
    QString name;
    QProcessEnvironment env;
};

std::optional<Startup> startOnce(const Platform &platform, Run run)
{
    QProcess process;
    QProcessEnvironment env = platform.env;
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tamsel.host.debug=true\ntamsel.shell.debug=true"));
    QTemporaryDir home;
    if (!home.isValid() || !prepareHome(home, run, env))
        return std::nullopt;
    const bool isFloor = run == Run::floor || run == Run::floorControls;
    const QString program = isFloor ? QStringLiteral(TAMSEL_BENCH_DIR "/quick_floor") : QStringLiteral(TAMSEL_BUILD_DIR "/tamsel");
    const QStringList arguments = run == Run::floorControls ? QStringList{QStringLiteral("--controls")} : QStringList{};
    const QByteArray ready = isFloor           ? QByteArray()
        : run == Run::first                   ? QByteArray("first page ready: welcome screen")
                                              : QByteArray("first page ready: main scaffold");
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments);
    QByteArray err;
    std::optional<Startup> result;
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
        process.waitForReadyRead(2);
        err += process.readAllStandardError();
        if (err.contains("first frame rendered") && (ready.isEmpty() || err.contains(ready))) {
            const double ms = timer.nsecsElapsed() / 1e6;
            if (const auto rss = peakResidentMiB(process.processId()))
                result = Startup{ms, *rss};
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    if (!result)
        std::fprintf(stderr, "no first page from %s:\n%s\n", qPrintable(program), err.constData());
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void measure(const Platform &platform)
{
    constexpr size_t count = std::size(kSubjects);
    std::vector<double> times[count];
    std::vector<double> memory[count];
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < count; ++i) {
            if (const auto startup = startOnce(platform, kSubjects[i].run)) {
                times[i].push_back(startup->milliseconds);
                memory[i].push_back(startup->residentMiB);
            }
        }
    }
    std::printf("\n== %s: medians of %d rounds, started in turns\n", qPrintable(platform.name), kRounds);
    std::printf("%-34s %9s %9s %10s %10s\n", "", "time ms", "peak MiB", "x floor", "x floor+C");
    const double floorTime = median(times[0]), floorRss = median(memory[0]);
    const double controlsTime = median(times[1]), controlsRss = median(memory[1]);
    for (size_t i = 0; i < count; ++i) {
        const double t = median(times[i]), m = median(memory[i]);
        if (times[i].empty()) {
            std::printf("%-34s   no first page\n", kSubjects[i].name);
            continue;
        }
        std::printf("%-34s %9.1f %9.1f %4.2f/%4.2f %4.2f/%4.2f\n", kSubjects[i].name, t, m,
                    floorTime > 0 ? t / floorTime : 0, floorRss > 0 ? m / floorRss : 0,
                    controlsTime > 0 ? t / controlsTime : 0, controlsRss > 0 ? m / controlsRss : 0);
    }
    std::printf("(ratios are time/memory)\n");
    for (size_t i = 2; i < count; ++i) {
        if (times[i].empty() || floorTime <= 0 || controlsTime <= 0)
            continue;
        std::printf("RATIO %s, %s, over the floor: time %.3f, memory %.3f\n", kSubjects[i].name,
                    qPrintable(platform.name), median(times[i]) / floorTime, median(memory[i]) / floorRss);
        const double timeRatio = median(times[i]) / controlsTime, memoryRatio = median(memory[i]) / controlsRss;
        const Subject &subject = kSubjects[i];
        std::printf("RATIO %s, %s, over the floor with Controls: time %.3f, memory %.3f (bounds %.1f, %.1f: %s)\n",
                    subject.name, qPrintable(platform.name), timeRatio, memoryRatio, subject.timeBound,
                    subject.memoryBound,
                    timeRatio <= subject.timeBound && memoryRatio <= subject.memoryBound ? "within" : "over");
    }
    std::fflush(stdout);
}

// An X server for the X11 runs: DISPLAY when set, else an Xvfb of our own.
struct XServer {
    QString display;
    std::unique_ptr<QProcess> process;
};

std::optional<XServer> xServer()
{
    const QString given = qEnvironmentVariable("DISPLAY");
    if (!given.isEmpty())
        return XServer{given, nullptr};
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return std::nullopt;
    auto process = std::make_unique<QProcess>();
    // -displayfd 1: the server picks a free display and writes its number.
    process->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains('\n') && process->state() != QProcess::NotRunning && timer.elapsed() < 10000) {
        process->waitForReadyRead(100);
        out += process->readAllStandardOutput();
    }
    if (!out.contains('\n'))
        return std::nullopt;
    return XServer{QStringLiteral(":") + QString::fromLatin1(out.trimmed()), std::move(process)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    offscreen.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    measure({QStringLiteral("offscreen"), offscreen});

    std::optional<XServer> x = xServer();
    if (!x) {
        std::printf("\n== X11: no X server and no Xvfb; skipped\n");
        return 0;
    }
    QProcessEnvironment x11 = QProcessEnvironment::systemEnvironment();
    x11.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    x11.insert(QStringLiteral("DISPLAY"), x->display);
    measure({QStringLiteral("X11"), x11});
    if (x->process) {
        x->process->terminate();
        x->process->waitForFinished(5000);
    }
    return 0;
}
