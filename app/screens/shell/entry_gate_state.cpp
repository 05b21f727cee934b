#include "screens/shell/entry_gate_state.h"

#include "utils/log.h"

void EntryGateState::setOnboarding(OnboardingService *onboarding)
{
    if (m_onboarding == onboarding)
        return;
    if (m_onboarding)
        disconnect(m_onboarding, nullptr, this, nullptr);
    m_onboarding = onboarding;
    if (m_onboarding) {
        connect(m_onboarding, &OnboardingService::loadedChanged, this, &EntryGateState::update);
        connect(m_onboarding, &OnboardingService::completedChanged, this, &EntryGateState::update);
    }
    emit onboardingChanged();
    update();
}

void EntryGateState::update()
{
    Page page = Empty;
    if (m_onboarding && m_onboarding->loaded())
        page = m_onboarding->completed() ? Main : Welcome;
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
