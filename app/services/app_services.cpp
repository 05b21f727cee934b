/*
 * Builds the app's services in order of dependence and ties them to one QML engine. The
 * constructor puts the foundation, and then what is built on it, into m_locator. attachTo stores a
 * pointer to this object in a dynamic property of the engine, where attachedTo finds it again.
 * dispose takes down both, on request or from the destructor.
 */
#include "services/app_services.h"

#include "message_channel.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/qml_services.h"
#include "services/shell/feedback_service.h"
#include "services/shell/haptics.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "theme/theme_provider.h"
#include "utils/random_source.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
// The dynamic property of a QML engine that holds its services.
constexpr const char *kEngineProperty = "_tamselAppServices";
} // namespace

AppServices::Foundation AppServices::forApp(const QString &assetsPath, std::shared_ptr<ChannelRegistry> channels)
{
    auto appearance = std::make_shared<SystemAppearance>();
    appearance->watchDesktop();
    return Foundation{
        .preferences = PreferencesStore::openFile(PreferencesStore::defaultPath()),
        .assets = std::make_shared<AssetStore>(assetsPath.isEmpty() ? AssetStore::libraryAssetsFolder() : assetsPath),
        .channels = std::move(channels),
        .lifecycle = AppLifecycle::followingApplication(),
        .appearance = std::move(appearance),
    };
}

AppServices::AppServices(Foundation foundation, QObject *parent) : QObject(parent)
{
    // The first three stay in locals because the theme provider and the feedback service below
    // share them.
    auto preferences = requireService(std::move(foundation.preferences), "PreferencesStore");
    auto assets = requireService(std::move(foundation.assets), "AssetStore");
    auto channels = requireService(std::move(foundation.channels), "ChannelRegistry");
    m_locator.provide(preferences);
    m_locator.provide(assets);
    m_locator.provide(channels);
    m_locator.provide(requireService(std::move(foundation.lifecycle), "AppLifecycle"));
    m_locator.provide(requireService(std::move(foundation.appearance), "SystemAppearance"));
    // Provided after the foundation: being newer, these two go before the services they use when
    // the locator lets go.
    m_locator.provide(std::make_shared<ThemeProvider>(preferences));
    m_locator.provide(std::make_shared<FeedbackService>(preferences, RandomSource::secure(),
                                                        std::make_shared<DesktopHaptics>(), assets, channels));
}

AppServices::~AppServices()
{
    dispose();
}

void AppServices::attachTo(QQmlEngine *engine)
{
    Q_ASSERT(engine && !m_engine && !attachedTo(engine));
    m_engine = engine;
    m_qml = std::make_unique<QmlServices>(*this);
    // C++ owns what QML is handed: the engine's collector must never delete it.
    for (QObject *object : m_qml->exposedObjects())
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    engine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

AppServices *AppServices::attachedTo(const QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    // An unset property gives an invalid QVariant, whose value is a null pointer, and the cast
    // passes null through.
    return qobject_cast<AppServices *>(engine->property(kEngineProperty).value<QObject *>());
}

void AppServices::dispose()
{
    // Clears the property only while it still names this object. m_engine is a QPointer, so an
    // engine destroyed earlier reads as null here.
    if (m_engine && attachedTo(m_engine) == this)
        m_engine->setProperty(kEngineProperty, QVariant());
    m_engine = nullptr;
    // QmlServices was built on this object, so it goes before the services in the locator.
    m_qml.reset();
    m_locator.dispose();
}
