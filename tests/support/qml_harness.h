#pragma once

#include "composition/app_services.h"
#include "support/memory_secure_storage.h"
#include "support/recording_audio_channel.h"

#include <QImage>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QUrl>

#include <memory>

// Loads a view offscreen with the app's QML module, collects every QML
// warning, finds items by objectName and grabs the window as an image. Its
// engine has services of its own attached (see `testFoundation`), so the
// module's singletons work; a test reaches them through `services()`.
class QmlHarness {
public:
    // Preferences in memory, the shipped assets, the given channels, a
    // resumed lifecycle and an appearance that ignores the desktop (light,
    // animations at once: a test that watches one sets the appearance's
    // duration factor back to 1).
    static AppServices::Foundation testFoundation(std::shared_ptr<ChannelRegistry> channels);

    // Over a channel registry of its own with the fake audio and secure
    // storage plug-ins; `assets` replaces the shipped assets when given.
    explicit QmlHarness(QSize size = QSize(800, 600), std::shared_ptr<AssetStore> assets = {});
    ~QmlHarness();

    QQuickView &view() { return *m_view; }
    QQmlEngine *engine() const;
    AppServices &services() { return *m_services; }
    ChannelRegistry &channels() { return *m_channels; }
    RecordingAudioChannel &audio() { return m_audio; }
    MemorySecureStorage &secureStorage() { return m_secureStorage; }

    // Loads a file of the app's module ("Main.qml", "screens/Foo.qml") and
    // waits for the first frame. False on a load error.
    bool loadModuleFile(const QString &relativePath);
    bool load(const QUrl &url);
    // Loads QML text (imports included) as the root item.
    bool loadInline(const QByteArray &qml);

    QQuickItem *root() const;
    template<typename T = QObject>
    T *find(const QString &objectName) const
    {
        QQuickItem *r = root();
        if (!r)
            return nullptr;
        if (r->objectName() == objectName)
            return qobject_cast<T *>(r);
        return r->findChild<T *>(objectName);
    }

    QStringList warnings() const { return m_warnings; }
    QImage grab();
    bool savePng(const QString &path);

private:
    bool waitForFirstFrame();

    // In this order: the view and its engine go first, the services and the
    // channels after them.
    std::shared_ptr<ChannelRegistry> m_channels;
    RecordingAudioChannel m_audio;
    MemorySecureStorage m_secureStorage;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<QQuickView> m_view;
    QStringList m_warnings;
};
