#pragma once

#include "links/forum_link.h"
#include "services/account/account_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/referrals/referral_controller.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

struct YouTabDeps {
    // None in a build without referrals.
    QPointer<ReferralController> referrals;
    QPointer<AppLifecycle> lifecycle;
    // None in a build without accounts.
    QPointer<AccountService> account;
    // None where the forum is not wired.
    QPointer<ForumLink> forum;
};

// Keeps the player's referral state fresh while the You tab exists: it asks
// the referral controller to initialise when the tab is made and to refresh
// each time the application is resumed. It also words the page for the
// build: the account is mentioned only where sign-in is offered, and the
// forum profile row says when there is no forum.
class YouTabState : public QObject, public ResolvedFromEngine<YouTabState, YouTabDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // What the page says of the account and of the forum profile: only what
    // this build offers.
    Q_PROPERTY(QString introText READ introText CONSTANT)
    Q_PROPERTY(QString settingsSubtitle READ settingsSubtitle CONSTANT)
    // Empty where the build has a forum.
    Q_PROPERTY(QString forumProfileNote READ forumProfileNote CONSTANT)
public:
    using QObject::QObject;

    // Account sign-in is part of this build.
    bool signInOffered() const;
    QString introText() const;
    QString settingsSubtitle() const;
    QString forumProfileNote() const;

    static YouTabDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    // Once the tab is made: queues the controller's initialisation.
    Q_INVOKABLE void start();

private:
    void onLifecycle(AppLifecycleState state);

    bool m_started = false;
};
