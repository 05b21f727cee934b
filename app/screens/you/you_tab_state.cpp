/*
 * Words the You tab for what the build offers and prompts the referral controller to load its
 * state. The text getters pick their wording from whether an account or forum service is present,
 * while start() and onLifecycle() launch the controller's tasks. Referrals, account and forum may
 * each be null, so their uses are preceded by a test.
 */
#include "screens/you/you_tab_state.h"

#include "utils/guarded_start.h"

#include <QTimer>

YouTabDeps YouTabState::resolveDeps(ServiceLocator &services)
{
    return {
        .referrals = services.find<ReferralController>().get(),
        .lifecycle = services.get<AppLifecycle>().get(),
        .account = services.find<AccountService>().get(),
        .forum = services.find<ForumLink>().get(),
    };
}

bool YouTabState::signInOffered() const
{
    // An account service alone is not enough: it must also report sign-in as configured.
    return deps().account && deps().account->signInConfigured();
}

QString YouTabState::introText() const
{
    // Settings says sign-in is not available where the build has none.
    return signInOffered()
        ? QStringLiteral("Your quiz progress stays on this device. Sign in and manage your account in Settings.")
        : QStringLiteral("Your quiz progress stays on this device. Sounds, theme and other preferences are in Settings.");
}

QString YouTabState::settingsSubtitle() const
{
    return signInOffered() ? QStringLiteral("Sign-in, sounds, theme and preferences")
                           : QStringLiteral("Sounds, theme and preferences");
}

QString YouTabState::forumProfileNote() const
{
    if (deps().forum && deps().forum->available())
        return {};
    return QStringLiteral("Not available here: this version of Tamsel isn’t connected to the forum.");
}

void YouTabState::takeDeps()
{
    connect(deps().lifecycle, &AppLifecycle::stateChanged, this, &YouTabState::onLifecycle);
}

void YouTabState::start()
{
    if (m_started)
        return;
    // Set before the controller is looked up, so a second call does nothing even when the first
    // found no controller.
    m_started = true;
    QPointer<ReferralController> controller = deps().referrals;
    if (!controller)
        return;
    // The zero delay moves the work to a later pass of the event loop. With `this` as context, the
    // call is dropped if the tab is destroyed first. The captured QPointer is tested again inside
    // because the controller can go away in the meantime.
    QTimer::singleShot(0, this, [controller] {
        startGuarded("referral initialisation", [controller]() -> QCoro::Task<> {
            if (controller)
                co_await controller->initialize();
        });
    });
}

void YouTabState::onLifecycle(AppLifecycleState state)
{
    QPointer<ReferralController> controller = deps().referrals;
    if (state != AppLifecycleState::resumed || !controller)
        return;
    startGuarded("referral refresh", [controller]() -> QCoro::Task<> {
        if (controller)
            co_await controller->refresh();
    });
}
