/*
 * Follows the onboarding service and turns its two flags into one page. Both signals lead to
 * update, which works the page out afresh from the current flags, so their order does not matter.
 */
#include "screens/shell/entry_gate_state.h"

#include "utils/log.h"

EntryGateDeps EntryGateState::resolveDeps(ServiceLocator &services)
{
    return {.onboarding = services.find<OnboardingService>().get()};
}

void EntryGateState::takeDeps()
{
    if (OnboardingService *onboarding = deps().onboarding) {
        connect(onboarding, &OnboardingService::loadedChanged, this, &EntryGateState::update);
        connect(onboarding, &OnboardingService::completedChanged, this, &EntryGateState::update);
    }
    // Covers flags that were loaded before the connections were made; without a service the page
    // stays Empty.
    update();
}

void EntryGateState::update()
{
    Page page = Empty;
    const OnboardingService *onboarding = deps().onboarding;
    if (onboarding && onboarding->loaded())
        page = onboarding->completed() ? Main : Welcome;
    // Emitting only on a real change keeps the page from being rebuilt for the same value.
    if (page == m_page)
        return;
    m_page = page;
    qCDebug(lcShell).noquote() << "entry gate shows" << (page == Main ? "the main scaffold" : "the welcome screen");
    emit pageChanged();
}

void EntryGateState::pageLoaded()
{
    if (m_firstPageLogged || m_page == Empty)
        return;
    m_firstPageLogged = true;
    qCDebug(lcShell).noquote() << "first page ready:" << (m_page == Main ? "main scaffold" : "welcome screen");
}
