/*
 * Sets up a Quick view whose engine has a full set of app services, then loads QML into it from
 * the app's module or from text. The constructor prepares the engine, so services are attached
 * before any load. Both ways of loading end in waitForFirstFrame(), so a true result means a frame
 * was shown and the root can be searched or grabbed. Load errors and engine warnings collect in
 * one list.
 */
#include "support/qml_harness.h"

#include "entry.h"
#include "message_channel.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/picture_file.h"
#include "support/test_util.h"

#include <QQmlComponent>
#include <QQmlEngine>

AppServices::Foundation QmlHarness::testFoundation(std::shared_ptr<ChannelRegistry> channels)
{
    // Animations end at once: a test waits for what they end in, not for
    // their length.
    auto appearance = std::make_shared<SystemAppearance>();
    appearance->setAnimationDurationFactor(0);
    return AppServices::Foundation{
        .preferences = PreferencesStore::inMemory(),
        .assets = std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder()),
        .channels = std::move(channels),
        .lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed),
        .appearance = std::move(appearance),
    };
}

QmlHarness::QmlHarness(QSize size, std::shared_ptr<AssetStore> assets)
    : m_channels(std::make_shared<ChannelRegistry>()), m_audio(m_channels), m_secureStorage(m_channels),
      m_view(std::make_unique<QQuickView>())
{
    AppServices::Foundation foundation = testFoundation(m_channels);
    // Must happen before the foundation is moved into the services on the next step.
    if (assets)
        foundation.assets = std::move(assets);
    m_services = std::make_unique<AppServices>(std::move(foundation));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(size);
    app_qml_init(m_view->engine());
    m_services->attachTo(m_view->engine());
    QObject::connect(m_view->engine(), &QQmlEngine::warnings, m_view.get(), [this](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            m_warnings << error.toString();
    });
}

QmlHarness::~QmlHarness() = default;

QQmlEngine *QmlHarness::engine() const
{
    return m_view->engine();
}

bool QmlHarness::loadModuleFile(const QString &relativePath)
{
    return load(QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/") + relativePath));
}

bool QmlHarness::load(const QUrl &url)
{
    m_view->setSource(url);
    // A qrc file loads within setSource(), so the status is final here and needs no waiting.
    if (m_view->status() != QQuickView::Ready) {
        for (const QQmlError &error : m_view->errors())
            m_warnings << error.toString();
        return false;
    }
    return waitForFirstFrame();
}

bool QmlHarness::loadInline(const QByteArray &qml)
{
    QQmlComponent component(m_view->engine());
    // The URL places the text in the module's folder, so relative names resolve as they do for the
    // module's own files.
    component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/InlineTest.qml")));
    if (component.status() != QQmlComponent::Ready) {
        for (const QQmlError &error : component.errors())
            m_warnings << error.toString();
        return false;
    }
    QObject *object = component.create(m_view->engine()->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    // Either creation failed, or the root is no QQuickItem, such as a plain QtObject. The object
    // still belongs to this function then, and deleting null is harmless.
    if (!item) {
        delete object;
        return false;
    }
    // The component is a local that ends with this function, so the view gets null in its place
    // and only the item, which root() returns from now on.
    m_view->setContent(component.url(), nullptr, item);
    return waitForFirstFrame();
}

QQuickItem *QmlHarness::root() const
{
    return m_view->rootObject();
}

bool QmlHarness::waitForFirstFrame()
{
    bool swapped = false;
    // Connected before show(), so the first frame cannot be missed. The flag is new for each call,
    // so a second load waits for a frame of its own.
    auto connection = QObject::connect(m_view.get(), &QQuickWindow::frameSwapped, [&swapped]() { swapped = true; });
    m_view->show();
    const bool ok = spinUntil([&]() { return swapped; }, 5000);
    // The lambda writes to a local; left connected, a later frame would write to it after this
    // function has returned. This also runs when the wait times out.
    QObject::disconnect(connection);
    return ok;
}

QImage QmlHarness::grab()
{
    return m_view->grabWindow();
}

bool QmlHarness::savePng(const QString &path)
{
    // A grab that gives a null image comes back as false, because savePicture() refuses it.
    return savePicture(grab(), path);
}
