#pragma once

#include "utils/service_locator.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AppLifecycle;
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
    // appearance. Throws PreferencesError when the preferences file cannot be read.
    static Foundation forApp(const QString &assetsPath, std::shared_ptr<ChannelRegistry> channels);

    // Provides the foundation, then the theme provider and the feedback
    // service. Throws ServiceNotFound when a part of the foundation is missing.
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

    // Makes these the services that the QML singletons of `engine` hand out;
    // once. The services must outlive the engine's QML objects: parent them
    // to the engine, or destroy the engine first.
    void attachTo(QQmlEngine *engine);
    // The services attached to `engine`, or null.
    static AppServices *attachedTo(const QQmlEngine *engine);
    // What the `Services` singleton hands out; null until attached.
    QmlServices *qml() const { return m_qml.get(); }

    // Lets go of every service, newest first; also done on destruction.
    void dispose();

private:
    ServiceLocator m_locator;
    std::unique_ptr<QmlServices> m_qml;
    QPointer<QQmlEngine> m_engine;
};
