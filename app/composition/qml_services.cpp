#include "composition/qml_services.h"

#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "utils/log.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
// The dynamic property of a QML engine that holds what its singleton hands out.
constexpr const char *kEngineProperty = "_tamselQmlServices";
} // namespace

QmlServices::QmlServices(ServiceLocator &services) : m_services(services)
{
}

void QmlServices::attachTo(QQmlEngine *engine)
{
    engine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

void QmlServices::detachFrom(QQmlEngine *engine)
{
    if (engine->property(kEngineProperty).value<QObject *>() == this)
        engine->setProperty(kEngineProperty, QVariant());
}

QmlServices *QmlServices::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *qml = qobject_cast<QmlServices *>(qmlEngine->property(kEngineProperty).value<QObject *>());
    if (!qml) {
        qCCritical(lcUi) << "Services: no services are attached to this QML engine";
        return nullptr;
    }
    QJSEngine::setObjectOwnership(qml, QJSEngine::CppOwnership);
    return qml;
}

template<typename T>
T *QmlServices::lookUp()
{
    T *service = m_services.find<T>().get();
    if (service)
        handOut(service);
    return service;
}

void QmlServices::handOut(QObject *object)
{
    // C++ owns what QML is handed: the engine's collector must never delete it.
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    if (!m_handedOut.contains(object))
        m_handedOut.append(object);
}

FeedbackService *QmlServices::feedback()
{
    return lookUp<FeedbackService>();
}

ThemeProvider *QmlServices::themeProvider()
{
    return lookUp<ThemeProvider>();
}

SystemAppearance *QmlServices::appearance()
{
    return lookUp<SystemAppearance>();
}

AppLifecycle *QmlServices::lifecycle()
{
    return lookUp<AppLifecycle>();
}

OnboardingService *QmlServices::onboarding()
{
    return lookUp<OnboardingService>();
}

TabControllerService *QmlServices::tabs()
{
    return lookUp<TabControllerService>();
}

ShareCardService *QmlServices::shareCards()
{
    return lookUp<ShareCardService>();
}

EngagementGate *QmlServices::engagement()
{
    return lookUp<EngagementGate>();
}

QuizProvider *QmlServices::quizProvider()
{
    return lookUp<QuizProvider>();
}

StatsProvider *QmlServices::statsProvider()
{
    return lookUp<StatsProvider>();
}

ReferralController *QmlServices::referrals()
{
    return lookUp<ReferralController>();
}

AccountService *QmlServices::account()
{
    return lookUp<AccountService>();
}

AnalyticsLink *QmlServices::analytics()
{
    return lookUp<AnalyticsLink>();
}

QuestionFeedbackLink *QmlServices::questionFeedback()
{
    return lookUp<QuestionFeedbackLink>();
}

PlayDataLink *QmlServices::play()
{
    return lookUp<PlayDataLink>();
}

SettingsLink *QmlServices::settings()
{
    return lookUp<SettingsLink>();
}

DailyChallengeLink *QmlServices::daily()
{
    return lookUp<DailyChallengeLink>();
}

LearningLink *QmlServices::learning()
{
    return lookUp<LearningLink>();
}

PhotoAssistanceService *QmlServices::photoAssistance()
{
    return lookUp<PhotoAssistanceService>();
}

ClockLink *QmlServices::clock()
{
    return lookUp<ClockLink>();
}

RandomLink *QmlServices::random()
{
    return lookUp<RandomLink>();
}

SourcesLink *QmlServices::sources()
{
    return lookUp<SourcesLink>();
}

ForumLink *QmlServices::forum()
{
    return lookUp<ForumLink>();
}

ReferralsLink *QmlServices::referralsLink()
{
    return lookUp<ReferralsLink>();
}

CommunityLink *QmlServices::community()
{
    return lookUp<CommunityLink>();
}

FirstFrameGate *QmlServices::firstFrame()
{
    return lookUp<FirstFrameGate>();
}

ThemeSource::Parts QmlServices::themeParts()
{
    return Parts{.provider = m_services.get<ThemeProvider>(),
                 .appearance = m_services.get<SystemAppearance>().get(),
                 .assets = m_services.get<AssetStore>()};
}

QString QmlServices::damagedPreferencesCopy()
{
    if (!m_services.contains<PreferencesStore>())
        return {};
    return m_services.get<PreferencesStore>()->damagedCopy().value_or(QString());
}

QList<QObject *> QmlServices::exposedObjects()
{
    QList<QObject *> objects{this};
    for (const QPointer<QObject> &object : std::as_const(m_handedOut)) {
        if (object)
            objects.append(object.get());
    }
    return objects;
}
