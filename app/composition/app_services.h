#pragma once

#include "services/account/account_service.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/shell/tab_controller_service.h"
#include "services/shell/first_frame_gate.h"
#include "utils/service_locator.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AnalyticsService;
class AppLifecycle;
class DeviceIdService;
class OnboardingService;
class AssetStore;
class ChannelRegistry;
class PreferencesStore;
class QQmlEngine;
class QmlServices;
class SystemAppearance;

// The app's long-lived services, made in a fixed order, handed out from here
// and let go of newest first. C++ users receive theirs as constructor
// arguments from whoever builds them; QML reaches the ones attached to its
// engine through the `Services` and `TamselTheme` singletons.
class AppServices : public QObject {
    Q_OBJECT
public:
    // What every other service is built on; all of it is required.
    struct Foundation {
        std::shared_ptr<PreferencesStore> preferences;
        std::shared_ptr<AssetStore> assets;
        std::shared_ptr<ChannelRegistry> channels;
        std::shared_ptr<AppLifecycle> lifecycle;
        std::shared_ptr<SystemAppearance> appearance;
    };

    // The running app's foundation: the preferences file in the app's data
    // folder, the shipped assets in `assetsPath` (empty: beside app.so), the
    // engine's channels, the application's lifecycle and the desktop's
    // appearance. A preferences file that cannot be read leaves the store in
    // memory for the run (PreferencesStore::unopened says why).
    static Foundation forApp(const QString &assetsPath, std::shared_ptr<ChannelRegistry> channels);

    // What the entry point makes before the root: all three required.
    struct Started {
        std::shared_ptr<DeviceIdService> deviceIds;
        std::shared_ptr<AnalyticsService> analytics;
        std::shared_ptr<OnboardingService> onboarding;
    };

    // How the root reaches the game server and keeps its cache. The stores
    // left empty are the foundation's.
    struct RootOptions {
        NakamaServiceOptions session;
        // The browser channel left empty is the foundation's.
        AccountServiceOptions account;
        ContentSyncOptions contentSync;
        // Played as the first quiz when not empty.
        QList<qint64> firstQuizIds;
        // Where the start-up task gets a new question bundle; empty: the
        // content sync service's syncIfNewer. True when one was stored.
        std::function<QCoro::Task<bool>()> syncContent;
        // Where the photo features reserve readings (the game server's HTTPS
        // origin) and send photos; none: the build's.
        struct PhotoOrigins {
            QString backend;
            QString reading;
        };
        std::optional<PhotoOrigins> photoOrigins;
        // Where the forum's public and signed-in channels are; none: the build's.
        struct ForumEndpoints {
            QUrl publicEndpoint;
            QUrl nativeEndpoint;
        };
        std::optional<ForumEndpoints> forumEndpoints;
        // The time the root's services read where their own options name
        // none; none: the system's.
        std::shared_ptr<Clock> clock;
        // The tabs the bar offers; empty: the shipped set.
        QList<TabIndex::Value> visibleTabs;
    };
    // The shipped configuration: the build's game server.
    static RootOptions rootOptionsForApp();

    // One published service and how it is registered.
    struct Registration {
        enum class Kind { existing, onFirstLookup, dependent };
        const char *type;
        Kind kind;
        bool changeNotifying;
        bool releasedWithViewTree;
    };

    // Provides the foundation, then registers the theme provider and the
    // feedback service for their first lookup. Throws ServiceNotFound when a
    // part of the foundation is missing.
    explicit AppServices(Foundation foundation, QObject *parent = nullptr);
    ~AppServices() override;

    // Throws ServiceNotFound for a service that was never provided.
    template<typename T>
    std::shared_ptr<T> get()
    {
        return m_locator.get<T>();
    }
    // Where the composition root provides further services.
    ServiceLocator &locator() { return m_locator; }
    template<typename T>
    bool isCreated() const
    {
        return m_locator.isCreated<T>();
    }

    // The composition root: creates the app's long-lived services in their
    // order and publishes them with `started`, once. Throws ServiceNotFound
    // when one of `started` is missing.
    void compose(Started started, RootOptions options);
    // The published services, in their order.
    const QList<Registration> &registrations() const { return m_registrations; }
    // Queues the start-up tasks on the event loop, in this order: the
    // account's initialisation, the references' loading, then notifications
    // and the content sync. None is awaited; a failure prints one debug line.
    void queueStartupTasks();
    // The view tree went: lets go of the services released with it, newest
    // first. The rest stay until these services go.
    void releaseViewTree();

    // Makes these the services that the QML singletons of `engine` hand out;
    // once. The services must outlive the engine's QML objects: parent them
    // to the engine, or destroy the engine first.
    void attachTo(QQmlEngine *engine);
    // The services attached to `engine`, or null.
    static AppServices *attachedTo(const QQmlEngine *engine);
    // What the `Services` singleton hands out; null until attached.
    QmlServices *qml() const { return m_qml.get(); }
    // The time the composed services read.
    std::shared_ptr<Clock> clock() const { return m_clock; }
    // Held by the start path until the window's first frame; pages load
    // what they do not show at once behind it.
    FirstFrameGate *firstFrame() { return &m_firstFrame; }

    // Lets go of every service, newest first; also done on destruction.
    void dispose();

private:
    template<typename T>
    void publish(const char *type, Registration::Kind kind, bool changeNotifying, bool released,
                 std::shared_ptr<T> existing, std::function<std::shared_ptr<T>()> factory = {});

    ServiceLocator m_locator;
    QList<Registration> m_registrations;
    std::function<QCoro::Task<bool>()> m_syncContent;
    bool m_composed = false;
    std::shared_ptr<Clock> m_clock = Clock::system();
    FirstFrameGate m_firstFrame;
    std::unique_ptr<QmlServices> m_qml;
    QPointer<QQmlEngine> m_engine;
};
