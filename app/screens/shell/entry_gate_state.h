#pragma once

#include "services/shell/onboarding_service.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

// Chooses the app's first page from the onboarding flag: an empty page
// until it is loaded, then the main scaffold once onboarding is complete and
// the welcome screen before.
class EntryGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OnboardingService *onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
public:
    enum Page { Empty, Welcome, Main };
    Q_ENUM(Page)

    using QObject::QObject;

    OnboardingService *onboarding() const { return m_onboarding; }
    void setOnboarding(OnboardingService *onboarding);
    Page page() const { return m_page; }
    // The page's loader reports it built; the first one is logged (start-up
    // is measured to it).
    Q_INVOKABLE void pageLoaded();

signals:
    void onboardingChanged();
    void pageChanged();

private:
    void update();

    QPointer<OnboardingService> m_onboarding;
    Page m_page = Empty;
    bool m_firstPageLogged = false;
};
