/*
 * Turns the referral controller's state into the texts and flags the page binds to, and starts its
 * asynchronous work. takeDeps has to run before start, which uses the consent object made there.
 * The getters hold no copies: they read the controller on each call, so one changed signal is
 * enough to have them read again. The notice and the sign-in flag are stored here and have their
 * own signals. Coroutines carry QPointers, because the page or a service can be destroyed while
 * they are suspended.
 */
#include "screens/referrals/referrals_screen_state.h"

#include "screens/referrals/referral_actions.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QTimer>

ReferralsScreenState::ReferralsScreenState(QObject *parent) : QObject(parent)
{
}

// The results land in QPointers, so the page owns none of these services and reads null once one
// has been destroyed.
ReferralsScreenDeps ReferralsScreenState::resolveDeps(ServiceLocator &services)
{
    return {.referrals = services.find<ReferralController>().get(),
            .link = services.get<ReferralsLink>().get(),
            .lifecycle = services.get<AppLifecycle>().get(),
            .feedback = services.get<FeedbackService>().get()};
}

void ReferralsScreenState::takeDeps()
{
    ReferralController *referrals = controller();
    // The slots and the code claim share one prompt. It is a member and so is destroyed before
    // these children, which the QObject destructor deletes; the slots hold it in a QPointer for
    // that reason to read null.
    m_slots = new ReferralSlots(referrals, &m_prompt, this);
    m_sharing = new ReferralSharing(deps().link, this);
    m_consent = new ReferralConsent(referrals, deps().link ? deps().link->consent() : nullptr, this);
    m_claim = new ReferralCodeClaim(referrals, &m_prompt, this);
    m_quiz = new ReferralQuiz(referrals, deps().feedback, this);
    connect(m_sharing, &ReferralSharing::noticed, this, &ReferralsScreenState::_setNotice);
    connect(m_claim, &ReferralCodeClaim::noticed, this, &ReferralsScreenState::_setNotice);
    // The controller-backed properties all notify through changed, so they are re-read together.
    onReferralChanges(referrals, this, [this] { emit changed(); });
    if (deps().lifecycle)
        connect(deps().lifecycle, &AppLifecycle::stateChanged, this, &ReferralsScreenState::_onLifecycle);
}

void ReferralsScreenState::start()
{
    // A second call does nothing. The flag is set before any work, so a nested call stops here
    // too.
    if (m_started)
        return;
    m_started = true;
    // Runs ahead of the null check below, so the consent is initialised even without a controller.
    m_consent->initialize();
    QPointer<ReferralController> referrals(controller());
    if (!referrals)
        return;
    // The zero timer fires from the event loop after start has returned. With this as its context
    // it is dropped if the page is destroyed first; the controller has a life of its own and is
    // tested again inside.
    QTimer::singleShot(0, this, [referrals] {
        startGuarded("referral initialisation", [referrals]() -> QCoro::Task<> {
            if (!referrals)
                co_return;
            QCoro::Task<> initializing = referrals->initialize();
            co_await std::move(initializing);
        });
    });
}

void ReferralsScreenState::_onLifecycle(AppLifecycleState state)
{
    // The other lifecycle states need no refresh.
    if (state != AppLifecycleState::resumed)
        return;
    QPointer<ReferralController> referrals(controller());
    // The consent's refresh begins only after the controller's has finished, and the page may be
    // gone by then, so the coroutine holds this pointer instead of reading the member.
    QPointer<ReferralConsent> consent(m_consent);
    startGuarded("referral refresh on resume", [referrals, consent]() -> QCoro::Task<> {
        if (referrals) {
            QCoro::Task<> refreshing = referrals->refresh();
            co_await std::move(refreshing);
        }
        if (consent) {
            QCoro::Task<> refreshing = consent->refresh();
            co_await std::move(refreshing);
        }
    });
}

// ---------------------------------------------------------------- what shows

QString ReferralsScreenState::accountMode() const
{
    // The null test comes first because the later ones dereference the controller. Being signed in
    // wins over being able to sign in.
    if (!controller())
        return QStringLiteral("unavailable");
    if (controller()->signedIn())
        return QStringLiteral("signedIn");
    if (controller()->canSignIn())
        return QStringLiteral("signIn");
    return QStringLiteral("noSignIn");
}

QString ReferralsScreenState::accountLine() const
{
    const QString mode = accountMode();
    if (mode == QLatin1String("unavailable"))
        return QStringLiteral("Referrals are unavailable here.");
    if (mode == QLatin1String("signIn"))
        return QStringLiteral("Sign in or create your free account to view your slots or accept an invitation. "
                              "Your public invitation code stays in this form during sign-in.");
    if (mode == QLatin1String("noSignIn"))
        return QStringLiteral("Referrals are not available on this device.");
    return {};
}

QString ReferralsScreenState::codeUnavailableLine() const
{
    // The "signIn" mode also yields an empty line: a code can be entered before signing in and
    // stays in the form.
    const QString mode = accountMode();
    if (mode == QLatin1String("unavailable"))
        return QStringLiteral("No code can be accepted here: referrals are unavailable.");
    if (mode == QLatin1String("noSignIn"))
        return QStringLiteral("No code can be accepted here: accepting one needs a signed-in account, and this "
                              "version of Tamsel offers no sign-in.");
    return {};
}

bool ReferralsScreenState::locked() const
{
    return referralsLocked(controller());
}

bool ReferralsScreenState::showsErrorArea() const
{
    // A request awaiting confirmation opens the area even when there is no error text.
    return controller() && (controller()->error() || controller()->awaitingConfirmation());
}

QString ReferralsScreenState::errorLine() const
{
    if (!showsErrorArea())
        return {};
    // The guard above ensures a controller here. Without an error, only the awaited confirmation
    // can have opened the area, which the fallback text describes.
    if (controller()->error())
        return *controller()->error();
    return QStringLiteral("An earlier request still needs confirmation. Retry that same request before starting "
                          "another action.");
}

bool ReferralsScreenState::showsStaleLine() const
{
    return showsErrorArea() && hasSnapshot();
}

QString ReferralsScreenState::retryLabel() const
{
    return pendingRequest() ? QStringLiteral("Retry same request") : QStringLiteral("Try again");
}

bool ReferralsScreenState::showsLoadButton() const
{
    // showsProgramme is false without a controller, so it must stay ahead of the direct calls. An
    // error hides the button, leaving the error area to offer the retry.
    return showsProgramme() && !hasSnapshot() && !controller()->busy() && !controller()->error();
}

bool ReferralsScreenState::showsIneligible() const
{
    // hasSnapshot must precede the optional's dereferences. A snapshot with a received milestone
    // never counts as ineligible here, whatever recipientEligible says.
    return showsProgramme() && hasSnapshot() && !controller()->snapshot()->receivedMilestone()
           && !controller()->snapshot()->recipientEligible();
}

void ReferralsScreenState::_setNotice(const QString &notice)
{
    m_notice = notice;
    emit noticeChanged();
}

// ---------------------------------------------------------------- actions

void ReferralsScreenState::signIn()
{
    QPointer<ReferralsScreenState> self(this);
    startGuarded("referral sign-in", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> signing = self->signInFlow();
        co_await std::move(signing);
    });
}

QCoro::Task<> ReferralsScreenState::signInFlow()
{
    // One sign-in at a time: a second call ends here without touching the flag.
    if (m_signingIn)
        co_return;
    QPointer<ReferralsScreenState> self(this);
    m_signingIn = true;
    emit signingInChanged();
    QPointer<ReferralController> referrals(controller());
    if (referrals) {
        // The controller reports a failed sign-in itself; a throw ends here.
        try {
            QCoro::Task<> signing = referrals->signIn();
            co_await std::move(signing);
        } catch (const std::exception &error) {
            // Swallowing the exception lets the flow reach the reset below; otherwise signingIn
            // would stay true and block later attempts.
            qCDebug(lcUi) << "Referral sign-in failed:" << error.what();
        }
    }
    // The page may have been destroyed during the await, so members are off limits until this test
    // passes.
    if (!self)
        co_return;
    m_signingIn = false;
    emit signingInChanged();
}

void ReferralsScreenState::retry()
{
    runOnReferrals(controller(), "referral retry", [](ReferralController &c) { return c.retry(); });
}

void ReferralsScreenState::refresh()
{
    runOnReferrals(controller(), "referral refresh", [](ReferralController &c) { return c.refresh(); });
}
