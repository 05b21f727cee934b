/*
 * Copies the outcome of opening the preferences file into plain strings, once, when the page's
 * dependencies are resolved.
 */
#include "screens/shell/main_page_state.h"

#include "services/storage/preferences_store.h"

MainPageDeps MainPageState::resolveDeps(ServiceLocator &services)
{
    const std::shared_ptr<PreferencesStore> preferences = services.find<PreferencesStore>();
    MainPageDeps deps{.analytics = services.find<AnalyticsLink>().get(), .damagedPreferencesCopy = {},
                      .unreadablePreferencesPath = {}, .unreadablePreferencesReason = {}};
    if (!preferences)
        return deps;
    // The kept copy and the unopened file are reported separately. An absent one leaves its
    // strings empty, which stands for no notice.
    deps.damagedPreferencesCopy = preferences->damagedCopy().value_or(QString());
    if (const auto unopened = preferences->unopened()) {
        deps.unreadablePreferencesPath = unopened->path;
        deps.unreadablePreferencesReason = unopened->reason;
    }
    return deps;
}
