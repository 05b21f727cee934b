#pragma once

#include "composition/app_services.h"
#include "support/memory_secure_storage.h"
#include "support/recording_audio_channel.h"

#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class ChannelRegistry;
class QQmlEngine;

// Runs the real app: the library's entry point, its composition root and
// every real service, in the offline build configuration, in a throw-away
// HOME (and XDG folders), on a real QML engine offscreen. Only the host's
// plug-ins are fakes (audio, secure storage). A test drives it by objectName
// with mouse and key events on the window.
class AppHarness {
public:
    // A home of its own; pass the home of an earlier start to start again in it.
    explicit AppHarness(std::shared_ptr<QTemporaryDir> home = {}, QSize size = QSize(1280, 720));
    ~AppHarness();

    // Runs the entry point; false when it did not set up its view.
    bool start();
    // Before start: changes the services' root options, as a test
    // configuration would (a loopback game server, say).
    void configure(std::function<void(AppServices::RootOptions &)> adjust) { m_configure = std::move(adjust); }
    // Before start: how long animations take against their designed length;
    // 0 (the default) ends each at once. A test that watches one move sets 1.
    void setAnimationDurationFactor(qreal factor) { m_animationDurationFactor = factor; }
    // Tears the view and its engine down, as the host does at exit.
    void stop();

    std::shared_ptr<QTemporaryDir> home() const { return m_home; }
    QQuickView &view() { return *m_view; }
    // The running app's services (for looking, and for what a person would
    // change in settings).
    AppServices *services() const;
    // The host's channels, where a test stands in for a plug-in (the URL
    // launcher, the file dialog).
    ChannelRegistry &channels() { return *m_channels; }
    // Every sound the app asked the audio plug-in to play.
    const RecordingAudioChannel &audio() const { return m_audio; }

    // The visible item with this objectName, or null.
    QQuickItem *find(const QString &objectName) const;
    // Waits until the launch cover is gone, the page stack is still and the
    // item shows.
    QQuickItem *waitFor(const QString &objectName, int timeoutMs = 15000);
    bool waitUntilGone(const QString &objectName, int timeoutMs = 15000);
    // Clicks the middle of the item once it shows and is enabled, scrolled
    // into view; false when it never did.
    bool click(const QString &objectName);
    void pressKey(Qt::Key key);
    // Light or dark in a palette ("current", "earth"), as the settings would.
    void setTheme(const QString &palette, bool dark);
    // Saves the window to <build>/tests/screenshots/<name>.png; a text in it
    // too faint to read fails the test, except those named `decorative`.
    bool screenshot(const QString &name, const QStringList &decorative = {});
    // Reads every text of the page now shown in all eight palette and mode
    // combinations (no pictures saved); a text too faint in any fails the
    // test under `name`. The theme is left as it was.
    bool readableInEveryTheme(const QString &name, const QStringList &decorative = {});

    QStringList warnings() const { return m_warnings; }

private:
    bool settled() const;

    std::shared_ptr<QTemporaryDir> m_home;
    QByteArrayList m_savedEnvironment;
    std::shared_ptr<ChannelRegistry> m_channels;
    RecordingAudioChannel m_audio;
    MemorySecureStorage m_secureStorage;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickView> m_view;
    QStringList m_warnings;
    std::function<void(AppServices::RootOptions &)> m_configure;
    qreal m_animationDurationFactor = 0;
};
