#pragma once

#include "services/shell/onboarding_service.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

struct EntryGateDeps {
    // None until the app's services are composed: no flag to follow yet.
    QPointer<OnboardingService> onboarding;
};

// Chooses the app's first page from the onboarding flag: an empty page
// until it is loaded, then the main scaffold once onboarding is complete and
// the welcome screen before.
class EntryGateState : public QObject, public ResolvedFromEngine<EntryGateState, EntryGateDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
public:
    enum Page { Empty, Welcome, Main };
    Q_ENUM(Page)

    using QObject::QObject;

    static EntryGateDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    Page page() const { return m_page; }
    // The page's loader reports it built; the first one is logged (start-up
    // is measured to it).
    Q_INVOKABLE void pageLoaded();

signals:
    void pageChanged();

private:
    void update();

    Page m_page = Empty;
    bool m_firstPageLogged = false;
};
