#include "entry.h"

#include "app_entry.h"
#include "services/analytics/analytics_service.h"
#include "composition/app_services.h"
#include "services/backend/device_id_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/screen_orientation.h"
#include "services/platform/system_appearance.h"
#include "services/shell/onboarding_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "theme/tamsel_theme.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <QCoroQml>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

namespace {

// Question ids played as the very first quiz; none in this build.
const QList<qint64> captureFirstQuizQuestionIds{};

// The app's foundation; should it fail, the run goes on with preferences in
// memory. (A preferences file that cannot be read does not fail it: the
// store itself then keeps the run in memory and the player is told.)
AppServices::Foundation foundationFor(const EngineContext &context)
{
    try {
        return AppServices::forApp(context.assetsPath, context.channels);
    } catch (const std::exception &error) {
        qCWarning(lcShell).noquote() << "start-up step preferences failed:" << error.what()
                                     << "- this run keeps its progress in memory only";
    }
    auto appearance = std::make_shared<SystemAppearance>();
    appearance->watchDesktop();
    return AppServices::Foundation{
        .preferences = PreferencesStore::inMemory(),
        .assets = std::make_shared<AssetStore>(context.assetsPath.isEmpty() ? AssetStore::libraryAssetsFolder()
                                                                            : context.assetsPath),
        .channels = context.channels,
        .lifecycle = AppLifecycle::followingApplication(),
        .appearance = std::move(appearance),
    };
}

// Awaits a step; a failure prints one debug line naming it. (QCoro's
// waitFor never returns from a task that throws, so nothing may.)
void awaitGuarded(const char *step, std::function<QCoro::Task<>()> work)
{
    QCoro::waitFor(guarded(step, std::move(work)));
}

} // namespace

extern "C" Q_DECL_EXPORT void app_qml_init(QQmlEngine *engine)
{
    static bool typesRegistered = false;
    if (!typesRegistered) {
        QCoro::Qml::registerTypes();
        typesRegistered = true;
    }
    // Qt 6.4 does not search the resource import path by default.
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

namespace {

// How long the start-up tasks wait for a first frame at most.
constexpr std::chrono::milliseconds kStartupTasksLatest{1000};

// Each step finishes before the next; a failing step prints one debug line
// naming it and the app goes on with that step's defaults. (A function of
// its own: g++ 12 gives lambdas inside an extern "C" function clashing names.)
int startApp(EngineContext *context, const std::function<void(AppServices::RootOptions &)> &adjust)
{

    runGuarded("start-up step orientations",
               [] { requestOrientations(allowedOrientations(primaryScreenShortestSide())); });

    AppServices::Foundation foundation = foundationFor(*context);
    const auto preferences = foundation.preferences;
    // Before the first text exists: fonts added later lay every text out again.
    // Each added font announces a changed font database; the window, made
    // already, would then drop every font cache and walk its items before the
    // first frame. It holds no text yet, so nobody needs to hear it.
    runGuarded("start-up step fonts", [&] {
        const QSignalBlocker quiet(QCoreApplication::instance());
        TamselTheme::loadFonts(*foundation.assets);
    });
    auto deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure());
    // The root's options first: their clock (a test's fixed day) is the one
    // every service reads, analytics included.
    AppServices::RootOptions rootOptions = AppServices::rootOptionsForApp();
    rootOptions.firstQuizIds = captureFirstQuizQuestionIds;
    if (adjust)
        adjust(rootOptions);
    if (!rootOptions.clock)
        rootOptions.clock = Clock::system();
    const std::shared_ptr<Clock> clock = rootOptions.clock;
    const std::shared_ptr<RandomSource> random = RandomSource::secure();

    std::shared_ptr<AnalyticsService> analytics;
    // The marks these steps leave go to the file in one write, after the
    // first frame (or with any write before it), not one each before it.
    runGuarded("start-up step preference writes", [&] {
        preferences->batchHeld([&] {
            awaitGuarded("start-up step analytics", [&]() -> QCoro::Task<> {
                // The options bound first: g++ 12 destroys a temporary inside co_await twice.
                AnalyticsService::Options options{.preferences = preferences, .clock = clock, .random = random};
                analytics = co_await AnalyticsService::create(std::move(options));
            });
            if (!analytics) {
                // Events of this run are assembled and dropped as always; only the
                // install's marks are not kept.
                awaitGuarded("start-up step analytics in memory", [&]() -> QCoro::Task<> {
                    AnalyticsService::Options options{
                        .preferences = PreferencesStore::inMemory(), .clock = clock, .random = random};
                    analytics = co_await AnalyticsService::create(std::move(options));
                });
            }
            if (analytics) {
                awaitGuarded("start-up step first open", [&] { return analytics->logAppFirstOpenOur(); });
                awaitGuarded("start-up step second session", [&] { return analytics->maybeLogSecondSessionStart(); });
            }
        });
    });

    auto onboarding = std::make_shared<OnboardingService>(preferences);
    if (!runGuarded("start-up step onboarding flag", [&] { onboarding->load(); })) {
        // An unreadable flag counts as a first run.
        onboarding = std::make_shared<OnboardingService>(PreferencesStore::inMemory());
        onboarding->load();
    }

    try {
        // Parented to the QML engine, the services outlive every QML object
        // built on it; the engine's QML singletons hand them out.
        auto *services = new AppServices(std::move(foundation), context->engine);
        services->compose({.deviceIds = deviceIds, .analytics = analytics, .onboarding = onboarding},
                          std::move(rootOptions));
        services->attachTo(context->engine);
        QObject::connect(context->view, &QObject::destroyed, services, &AppServices::releaseViewTree);
        // The start-up tasks wait for the first frame, so the first page
        // shows without them; a view that never renders starts them anyway.
        // The pages' own deferred loads wait for the same moment.
        services->firstFrame()->hold();
        auto queued = std::make_shared<bool>(false);
        auto queue = [services, queued, preferences] {
            if (*queued)
                return;
            *queued = true;
            // Behind whatever else waits on that frame, the host's report of it included.
            QTimer::singleShot(0, services, [services, preferences] {
                services->firstFrame()->release();
                services->queueStartupTasks();
                preferences->storeHeld();
            });
        };
        QObject::connect(context->view, &QQuickWindow::frameSwapped, services, queue,
                         static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        QTimer::singleShot(kStartupTasksLatest, services, queue);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, services,
                         [preferences] { preferences->storeHeld(); });
    } catch (const std::exception &error) {
        qCWarning(lcShell).noquote() << "app: the services could not be made:" << error.what();
        return 1;
    }
    context->view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/Main.qml")));
    return context->view->status() == QQuickView::Ready ? 0 : 1;
}

} // namespace

extern "C" Q_DECL_EXPORT int app_main(EngineContext *context)
{
    if (!context || !context->view || !context->engine || !context->channels)
        return 1;
    app_qml_init(context->engine);
    return startApp(context, {});
}

int app_main_with(EngineContext *context, const std::function<void(AppServices::RootOptions &)> &adjust)
{
    if (!context || !context->view || !context->engine || !context->channels)
        return 1;
    app_qml_init(context->engine);
    return startApp(context, adjust);
}
