// The home screen's first layout offscreen on the software renderer: from
// the view's creation to the first frame that shows the four loads' results,
// with a 5,000-question bank and a 50-round score history, against the same
// view over an empty bank and no history. And the frame time of the
// quickfire countdown: the sync and render of each frame its 100 ms tick
// causes.
#include "bench_support.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "entry.h"
#include "message_channel.h"
#include "models/progress/score_record.h"
#include "screens/home/home_screen_state.h"
#include "screens/quick/quickfire_state.h"
#include "services/analytics/analytics_service.h"
#include "composition/app_services.h"
#include "services/backend/device_id_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/shell/onboarding_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "utils/compact_json.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr int kBankSize = 5000;
constexpr int kRounds = 50;

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    // Tested before the clock, so a condition that already holds returns true with no event
    // processed.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Without WaitForMoreEvents this returns once the queue is empty, so the loop polls and
        // adds no sleep to a measured time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Builds the question bank as JSON text. The fixed seed makes each run read the same bank, and a
// count of 0 gives an empty array.
QByteArray bankJson(int count)
{
    static const char *categories[] = {"nutrition", "environment", "ingredients", "supplements",
                                       "history",   "origins",     "people",      "would_you_believe"};
    static const char *words[] = {"oat", "lentil", "protein", "calcium", "iron", "tofu", "tempeh", "soy",
                                  "bean", "vitamin", "almond", "plant", "fibre", "omega", "seitan", "quinoa"};
    std::mt19937 random(2026);
    auto sentence = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            if (i)
                text += ' ';
            text += words[random() % 16];
        }
        return text;
    };
    OrderedJson bank = OrderedJson::array();
    for (int i = 0; i < count; ++i) {
        const bool binary = i % 2 == 0;
        // Example: i = 6 gives id 100006, binary, people, difficulty 2 and correct_index 0 into
        // two options; i = 7 gives mcq, would_you_believe, difficulty 3 and correct_index 3 into
        // four.
        OrderedJson q = {
            {"id", 100000 + i},
            {"category", categories[i % 8]},
            {"subcategory", "sub_" + std::to_string(i % 30)},
            {"type", binary ? "binary" : "mcq"},
            {"difficulty", 1 + i % 5},
            {"question", sentence(14) + "?"},
            {"options", binary ? OrderedJson::array({"True", "False"})
                               : OrderedJson::array({sentence(3), sentence(3), sentence(2), sentence(3)})},
            {"correct_index", binary ? i % 2 : i % 4},
            {"explanation", sentence(40) + "."},
            {"data_source", sentence(5)},
            {"source_ids", {"src_" + std::to_string(i % 97)}},
        };
        bank.push_back(std::move(q));
    }
    return QByteArray::fromStdString(compactJson(bank));
}

// The shipped asset folder with questions.json replaced: everything else is
// linked to the real one.
class AssetFolder {
public:
    // Links each shipped subfolder whole except assets, which becomes a real folder with its
    // entries linked one by one, so that a single file in it can differ.
    explicit AssetFolder(const QByteArray &questions)
    {
        const QDir shipped(AssetStore::libraryAssetsFolder());
        const QDir root(m_dir.path());
        for (const QString &entry : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("assets")) {
                QFile::link(shipped.filePath(entry), root.filePath(entry));
                continue;
            }
            root.mkdir(entry);
            const QDir inner(shipped.filePath(entry));
            for (const QString &file : inner.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                // The shipped bank must not be linked: opening the path for writing below would
                // follow the link and overwrite the real file.
                if (file != QLatin1String("questions.json"))
                    QFile::link(inner.filePath(file), root.filePath(entry + QLatin1Char('/') + file));
            }
            QFile out(root.filePath(QStringLiteral("assets/questions.json")));
            if (out.open(QIODevice::WriteOnly))
                out.write(questions);
        }
    }
    QString path() const { return m_dir.path(); }

private:
    // Deletes the folder and its links, not their targets, on destruction. A Stage is handed only
    // the path, so the AssetFolder has to outlive it.
    QTemporaryDir m_dir;
};

// Builds the history as one compact JSON string per round, newest first. 0 rounds give an empty
// list, for which Stage leaves the preference unset.
QStringList scoreHistory(int rounds)
{
    static const char *keys[] = {"all", "nutrition", "starter_reasons", "environment", "history", "people"};
    QStringList entries;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < rounds; ++i) {
        ScoreRecord record;
        record.category = QString::fromLatin1(keys[i % 6]);
        record.total = 5 + 5 * (i % 4);
        // The modulus total + 1 keeps the score within 0 to total: i = 2 gives 14 % 16 = 14 of 15,
        // i = 3 gives 21 % 21 = 0 of 20.
        record.score = (i * 7) % (record.total + 1);
        record.playedAt = now.addSecs(-3600LL * 7 * i);
        entries << QString::fromStdString(compactJson(record.toJson()));
    }
    return entries;
}

// The composed services over the given bank and history, on a view of their own.
struct Stage {
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::unique_ptr<AppServices> services;
    std::unique_ptr<QQuickView> view;

    Stage(const AssetFolder &assets, const QStringList &history, QSize size)
    {
        if (!history.isEmpty())
            preferences->setStringList(QStringLiteral("score_history"), history);
        preferences->setBool(QStringLiteral("onboarding_complete"), true);
        services = std::make_unique<AppServices>(AppServices::Foundation{
            .preferences = preferences,
            .assets = std::make_shared<AssetStore>(assets.path()),
            .channels = channels,
            .lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed),
            .appearance = std::make_shared<SystemAppearance>(),
        });
        auto onboarding = std::make_shared<OnboardingService>(preferences);
        onboarding->load();
        AppServices::RootOptions options;
        options.contentSync.cacheFolder = QStringLiteral("/nonexistent/tamsel-bench-cache");
        services->compose({.deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure()),
                           .analytics = QCoro::waitFor(AnalyticsService::create({.preferences = preferences, .clock = Clock::system(), .random = RandomSource::secure()})),
                           .onboarding = onboarding},
                          std::move(options));
        view = std::make_unique<QQuickView>();
        // The root item takes the view's size, so the benchmarks reach the list and the dashboard
        // through the size passed to Stage alone.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(size);
        // Both calls prepare the engine and must come before load() creates any QML on it.
        app_qml_init(view->engine());
        services->attachTo(view->engine());
    }
    // The view goes first, since its engine was attached to the services and its QML objects may
    // still refer to them. The resets fix that order whatever the order of the members.
    ~Stage()
    {
        view.reset();
        services.reset();
    }

    // `beforeCompleted` sees the objects before their Component.onCompleted runs.
    QQuickItem *load(const QByteArray &qml, const std::function<void(QQuickItem *)> &beforeCompleted = {})
    {
        QQmlComponent component(view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/BenchView.qml")));
        // beginCreate stops short of Component.onCompleted, which leaves room to connect to
        // signals that those handlers may cause. The cast gives null both when creation fails and
        // when the root is not an item.
        auto *item = qobject_cast<QQuickItem *>(component.beginCreate(view->engine()->rootContext()));
        if (!item) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        if (beforeCompleted)
            beforeCompleted(item);
        component.completeCreate();
        // The view takes ownership of the item and resizes it here, after the onCompleted handlers
        // have run. The component may then go out of scope.
        view->setContent(component.url(), nullptr, item);
        return item;
    }
};

const QByteArray kHome = "import QtQuick\nimport Tamsel\nHomeScreen {}\n";
const QByteArray kQuickfire = "import QtQuick\nimport Tamsel\nQuickfireScreen {}\n";

// View creation to the frame that follows the last of the four home loads.
void homeFirstLayout(benchmark::State &state, int questions, int rounds, QSize size)
{
    const AssetFolder assets(bankJson(questions));
    const QStringList history = scoreHistory(rounds);
    for (auto _ : state) {
        Stage stage(assets, history, size);
        // Started after Stage is built: composing the services and constructing the view are left
        // out, while compiling the QML, creating the items and drawing count.
        QElapsedTimer timer;
        timer.start();
        // Some loads finish before the first frame: count them from the start.
        int loads = 0;
        HomeScreenState *home = nullptr;
        stage.load(kHome, [&](QQuickItem *root) {
            home = root->findChild<HomeScreenState *>();
            // The scores and the counts start first and settle before the two
            // loads that always announce themselves.
            if (home) {
                QObject::connect(home, &HomeScreenState::dailyPreviewChanged, [&loads] { ++loads; });
                QObject::connect(home, &HomeScreenState::weakSpotCountChanged, [&loads] { ++loads; });
            }
        });
        // Null when load() failed before the callback ran, and also when the screen holds no
        // HomeScreenState. SkipWithError does not leave the loop, hence the return.
        if (!home) {
            state.SkipWithError("the home screen did not load");
            return;
        }
        bool framed = false;
        // A frame counts only when both signals came before it: frames swapped at loads 0 or 1
        // leave framed false, and the first one at 2 ends the wait. Connected before show() so
        // that no frame is missed.
        QObject::connect(stage.view.get(), &QQuickWindow::frameSwapped, [&] { framed = loads >= 2; });
        stage.view->show();
        if (!spinUntil([&] { return framed; })) {
            state.SkipWithError("the home loads did not finish");
            return;
        }
        // UseManualTime takes its figure from here, in seconds. The data check below comes after
        // it and is not timed.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Keeps a screen that came up without its data from being reported: the scores must match
        // exactly, the count for "all" must reach at least the bank's size.
        if (int(home->scores().size()) != rounds
            || categoryCountOf(home->categoryCounts(), QStringLiteral("all")) < questions) {
            state.SkipWithError("the data was not read");
            return;
        }
    }
}

void BM_HomeFirstLayout_List_Full(benchmark::State &state) { homeFirstLayout(state, kBankSize, kRounds, {420, 820}); }
void BM_HomeFirstLayout_List_Empty(benchmark::State &state) { homeFirstLayout(state, 0, 0, {420, 820}); }
void BM_HomeFirstLayout_Dashboard_Full(benchmark::State &state) { homeFirstLayout(state, kBankSize, kRounds, {1280, 800}); }
void BM_HomeFirstLayout_Dashboard_Empty(benchmark::State &state) { homeFirstLayout(state, 0, 0, {1280, 800}); }

// Each iteration: one countdown tick's frame, from the scene graph sync to
// the finished frame.
void BM_QuickfireCountdownFrame(benchmark::State &state)
{
    const AssetFolder assets(bankJson(kBankSize));
    Stage stage(assets, {}, QSize(420, 820));
    QQuickItem *root = stage.load(kQuickfire);
    auto *run = root ? root->findChild<QuickfireState *>() : nullptr;
    if (!run) {
        state.SkipWithError("the quickfire screen did not load");
        return;
    }
    stage.view->show();
    if (!spinUntil([&] { return !run->loading() && run->hasQuestion(); })) {
        state.SkipWithError("the run did not start");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // For both variables -1 stands for no measurement. A countdown sync at 5,000,000 ns and its
    // swap at 5,800,000 ns give 800,000 ns, reported as 800 microseconds.
    qint64 syncStarted = -1;
    qint64 frameTime = -1;
    bool countdownChanged = false;
    QObject::connect(run, &QuickfireState::timeChanged, [&] { countdownChanged = true; });
    // Only a sync that follows a timeChanged gets a start time; other frames get -1 and the swap
    // handler drops them. The direct connection takes the reading inside the signal, not later
    // from the event queue.
    QObject::connect(stage.view.get(), &QQuickWindow::beforeSynchronizing, stage.view.get(),
                     [&] { syncStarted = countdownChanged ? clock.nsecsElapsed() : -1; }, Qt::DirectConnection);
    QObject::connect(stage.view.get(), &QQuickWindow::frameSwapped, stage.view.get(), [&] {
        if (syncStarted >= 0)
            frameTime = clock.nsecsElapsed() - syncStarted;
        syncStarted = -1;
    }, Qt::DirectConnection);
    qint64 slowest = 0;
    for (auto _ : state) {
        if (run->finished()) {
            state.SkipWithError("the 30 seconds ran out");
            return;
        }
        // Cleared before the wait so that a tick or a frame from the previous iteration cannot
        // satisfy this one.
        countdownChanged = false;
        frameTime = -1;
        if (!spinUntil([&] { return frameTime >= 0; }, 2000)) {
            state.SkipWithError("no countdown frame");
            return;
        }
        slowest = std::max(slowest, frameTime);
        state.SetIterationTime(double(frameTime) / 1e9);
    }
    state.counters["slowest_frame_us"] = double(slowest) / 1e3;
}

} // namespace

// The iteration count and manual time become part of the name, as /iterations:10/manual_time,
// which main has to repeat exactly.
BENCHMARK(BM_HomeFirstLayout_List_Full)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HomeFirstLayout_List_Empty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HomeFirstLayout_Dashboard_Full)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HomeFirstLayout_Dashboard_Empty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// At 100 ms a tick, 100 iterations take about 10 seconds, well inside the 30-second run; from
// about 300 on the run would finish first.
BENCHMARK(BM_QuickfireCountdownFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

int main(int argc, char **argv)
{
    // Offscreen on the software renderer, as the app draws without a GPU.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These variables have to be set before runBenchmarksWithRatios is called with BenchApp::gui,
    // since Qt reads them when the application and its first window are set up.
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    return runBenchmarksWithRatios(argc, argv,
        {{"home first layout, list: 5,000 questions + 50 rounds / empty",
          {"BM_HomeFirstLayout_List_Full/iterations:10/manual_time", "BM_HomeFirstLayout_List_Empty/iterations:10/manual_time"}},
         {"home first layout, dashboard: 5,000 questions + 50 rounds / empty",
          {"BM_HomeFirstLayout_Dashboard_Full/iterations:10/manual_time",
           "BM_HomeFirstLayout_Dashboard_Empty/iterations:10/manual_time"}}},
        BenchApp::gui);
}
