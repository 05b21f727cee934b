/*
 * Mirrors one stored flag in memory, with load() filling it and complete() setting it and writing
 * it back.
 */
#include "services/shell/onboarding_service.h"

#include "services/storage/preferences_store.h"
#include "utils/service_locator.h"

#include <utility>

OnboardingService::OnboardingService(std::shared_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent), m_preferences(requireService(std::move(preferences), "PreferencesStore"))
{
}

void OnboardingService::load()
{
    // Read before any member changes, so a throw leaves the state untouched.
    const bool completed = m_preferences->getBool(QString::fromLatin1(kKey)).value_or(false);
    const bool wasLoaded = std::exchange(m_loaded, true);
    // Both members are updated before either signal, so handlers see a consistent pair.
    const bool moved = std::exchange(m_completed, completed) != completed;
    if (moved)
        emit completedChanged();
    if (!wasLoaded)
        emit loadedChanged();
}

void OnboardingService::complete()
{
    if (m_completed)
        return;
    m_completed = true;
    m_preferences->setBool(QString::fromLatin1(kKey), true);
    emit completedChanged();
}
