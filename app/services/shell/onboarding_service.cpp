#include "services/shell/onboarding_service.h"

#include "services/storage/preferences_store.h"
#include "utils/service_locator.h"

OnboardingService::OnboardingService(std::shared_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent), m_preferences(requireService(std::move(preferences), "PreferencesStore"))
{
}

void OnboardingService::load()
{
    m_completed = m_preferences->getBool(QString::fromLatin1(kKey)).value_or(false);
    m_loaded = true;
    emit changed();
}

void OnboardingService::complete()
{
    if (m_completed)
        return;
    m_completed = true;
    m_preferences->setBool(QString::fromLatin1(kKey), true);
    emit changed();
}
