#include "support/app_harness.h"

#include "app_entry.h"
#include "entry.h"
#include "message_channel.h"
#include "composition/app_services.h"
#include "services/platform/system_appearance.h"
#include "services/storage/asset_store.h"
#include "support/animation_watch.h"
#include "support/contrast_audit.h"
#include "support/fixed_day_clock.h"
#include "support/picture_file.h"
#include "support/quick_items.h"
#include "support/test_util.h"
#include "theme/tamsel_palette.h"
#include "theme/theme_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QQmlEngine>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

namespace {

const char *const kHomeVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};

// Visible all the way up and not cut to nothing.
bool shows(QQuickItem *item)
{
    return item && item->width() > 0 && item->height() > 0 && item->isVisible();
}

} // namespace

AppHarness::AppHarness(std::shared_ptr<QTemporaryDir> home, QSize size)
    : m_home(home ? std::move(home) : std::make_shared<QTemporaryDir>()),
      m_channels(std::make_shared<ChannelRegistry>()), m_audio(m_channels), m_secureStorage(m_channels),
      m_engine(std::make_unique<QQmlEngine>())
{
    for (const char *name : kHomeVariables)
        m_savedEnvironment << qgetenv(name);
    const QString root = m_home->path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_STATE_HOME", (root + QStringLiteral("/.local/state")).toUtf8());

    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            m_warnings << error.toString();
    });
    m_view = std::make_unique<QQuickView>(m_engine.get(), nullptr);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(size);
}

AppHarness::~AppHarness()
{
    stop();
    for (size_t i = 0; i < std::size(kHomeVariables); ++i) {
        const QByteArray &saved = m_savedEnvironment.at(qsizetype(i));
        if (saved.isNull())
            qunsetenv(kHomeVariables[i]);
        else
            qputenv(kHomeVariables[i], saved);
    }
}

bool AppHarness::start()
{
    EngineContext context;
    context.view = m_view.get();
    context.engine = m_engine.get();
    context.channels = m_channels;
    context.assetsPath = AssetStore::libraryAssetsFolder();
    // The app runs on a fixed day unless the test brings its own clock.
    const auto configure = [adjust = m_configure](AppServices::RootOptions &options) {
        if (adjust)
            adjust(options);
        if (!options.clock)
            options.clock = std::make_shared<FixedDayClock>();
    };
    if (app_main_with(&context, configure) != 0) {
        for (const QQmlError &error : m_view->errors())
            m_warnings << error.toString();
        return false;
    }
    // Before the first frame: animations end at once (the launch cover
    // included), so a test waits for what they end in, not for their length.
    services()->get<SystemAppearance>()->setAnimationDurationFactor(m_animationDurationFactor);
    m_view->show();
    return QTest::qWaitForWindowExposed(m_view.get());
}

void AppHarness::stop()
{
    m_view.reset();
    m_engine.reset();
    // Work that waited on the pages resumes from the loop to end itself;
    // the loop is not run again, so let it now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

AppServices *AppHarness::services() const
{
    return AppServices::attachedTo(m_engine.get());
}

QQuickItem *AppHarness::find(const QString &objectName) const
{
    return m_view ? findVisibleItem(m_view->contentItem(), objectName) : nullptr;
}

bool AppHarness::settled() const
{
    if (!m_view || findVisibleItem(m_view->contentItem(), QStringLiteral("brandLaunchOverlay")))
        return false;
    // A page stack in a transition takes no input.
    QQuickItem *pages = findVisibleItem(m_view->contentItem(), QStringLiteral("pages"));
    return !pages || !pages->property("busy").toBool();
}

QQuickItem *AppHarness::waitFor(const QString &objectName, int timeoutMs)
{
    QQuickItem *item = nullptr;
    spinUntil([&] { return settled() && shows(item = find(objectName)); }, timeoutMs);
    return shows(item) && settled() ? item : nullptr;
}

bool AppHarness::waitUntilGone(const QString &objectName, int timeoutMs)
{
    return spinUntil([&] { return !find(objectName); }, timeoutMs);
}

bool AppHarness::click(const QString &objectName)
{
    QQuickItem *item = waitFor(objectName);
    // A control that waits for a request (a list reloading) takes no
    // clicks until it is enabled again; a person waits for it too.
    if (!item || !spinUntil([&] { return item->isEnabled(); }))
        return false;
    ::scrollIntoView(item);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, sceneCentre(item));
    return true;
}

void AppHarness::pressKey(Qt::Key key)
{
    QTest::keyClick(m_view.get(), key);
}

void AppHarness::setTheme(const QString &palette, bool dark)
{
    const auto provider = services()->get<ThemeProvider>();
    provider->setPalette(paletteFromStoredName(palette).value_or(kDefaultPalette));
    provider->setMode(dark ? ThemeMode::dark : ThemeMode::light);
}

bool AppHarness::screenshot(const QString &name, const QStringList &decorative)
{
    // Taken once two looks agree: a theme change animates its colours. Two
    // frames apart tell a moving picture from a still one; animations end at
    // once here, so the first pair nearly always agrees.
    QImage image;
    QImage previous;
    const bool still = lookUntil(
        [&] {
            previous = std::exchange(image, m_view->grabWindow());
            return !image.isNull() && image == previous;
        },
        20000, 35);
    EXPECT_TRUE(still) << name.toStdString() << ": the picture never held still";
    const QStringList unreadable = unreadableTexts(m_view->contentItem(), image, decorative);
    EXPECT_TRUE(unreadable.isEmpty()) << name.toStdString() << ":\n" << unreadable.join(QLatin1Char('\n')).toStdString();
    const QString build = qEnvironmentVariable("TAMSEL_BUILD_DIR");
    const QString dir = (build.isEmpty() ? QDir::tempPath() : build) + QStringLiteral("/tests/screenshots");
    QDir().mkpath(dir);
    return still && savePicture(image, dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool AppHarness::readableInEveryTheme(const QString &name, const QStringList &decorative)
{
    spinUntil([this] { return settled(); });
    const QStringList unreadable = unreadableTextsInEveryTheme(*services()->get<ThemeProvider>(), m_view->rootObject(),
                                                               [this] { return m_view->grabWindow(); }, decorative);
    EXPECT_TRUE(unreadable.isEmpty()) << name.toStdString() << ":\n" << unreadable.join(QLatin1Char('\n')).toStdString();
    return unreadable.isEmpty();
}
