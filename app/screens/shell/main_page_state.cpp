#include "screens/shell/main_page_state.h"

#include "services/storage/preferences_store.h"

MainPageDeps MainPageState::resolveDeps(ServiceLocator &services)
{
    const std::shared_ptr<PreferencesStore> preferences = services.find<PreferencesStore>();
    return {.analytics = services.find<AnalyticsLink>().get(),
            .damagedPreferencesCopy = preferences ? preferences->damagedCopy().value_or(QString()) : QString()};
}
