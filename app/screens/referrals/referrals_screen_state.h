#pragma once

#include "links/referrals_link.h"
#include "screens/referrals/referral_code_claim.h"
#include "screens/referrals/referral_consent.h"
#include "screens/referrals/referral_prompt.h"
#include "screens/referrals/referral_quiz.h"
#include "screens/referrals/referral_sharing.h"
#include "screens/referrals/referral_slots.h"
#include "services/platform/app_lifecycle.h"
#include "services/referrals/referral_controller.h"
#include "services/shell/feedback_service.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

struct ReferralsScreenDeps {
    // None in a build without the referral programme: the page then says so.
    QPointer<ReferralController> referrals;
    QPointer<ReferralsLink> link;
    QPointer<AppLifecycle> lifecycle;
    QPointer<FeedbackService> feedback;
};

// The referral programme's page: three invitation slots, activity sharing,
// entering and accepting a code, and the accepted invitation's quiz. Every
// referral state lives in the controller; each part of the page has an
// object of its own. The page itself keeps what the account allows, the
// error area, a notice line its parts share, and whether a sign-in it
// started runs.
class ReferralsScreenState : public QObject, public ResolvedFromEngine<ReferralsScreenState, ReferralsScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // "unavailable", "signedIn", "signIn" or "noSignIn".
    Q_PROPERTY(QString accountMode READ accountMode NOTIFY changed)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY changed)
    // Beside the code field where no code can be accepted: why; else empty.
    Q_PROPERTY(QString codeUnavailableLine READ codeUnavailableLine NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)

    Q_PROPERTY(bool showsErrorArea READ showsErrorArea NOTIFY changed)
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY changed)
    Q_PROPERTY(bool showsStaleLine READ showsStaleLine NOTIFY changed)
    Q_PROPERTY(QString retryLabel READ retryLabel NOTIFY changed)
    Q_PROPERTY(bool pendingRequest READ pendingRequest NOTIFY changed)

    Q_PROPERTY(bool showsProgramme READ showsProgramme NOTIFY changed)
    Q_PROPERTY(bool showsLoadButton READ showsLoadButton NOTIFY changed)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(bool showsIneligible READ showsIneligible NOTIFY changed)

    Q_PROPERTY(ReferralPrompt *prompt READ prompt CONSTANT)
    Q_PROPERTY(ReferralSlots *referralSlots READ referralSlots CONSTANT)
    Q_PROPERTY(ReferralSharing *sharing READ sharing CONSTANT)
    Q_PROPERTY(ReferralConsent *consent READ consent CONSTANT)
    Q_PROPERTY(ReferralCodeClaim *claim READ claim CONSTANT)
    Q_PROPERTY(ReferralQuiz *quiz READ quiz CONSTANT)
public:
    explicit ReferralsScreenState(QObject *parent = nullptr);

    static ReferralsScreenDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    // Schedules both initialisations, the consent's first.
    Q_INVOKABLE void start();

    QString accountMode() const;
    QString accountLine() const;
    QString codeUnavailableLine() const;
    bool signingIn() const { return m_signingIn; }
    QString notice() const { return m_notice; }
    bool busy() const { return controller() && controller()->busy(); }
    bool locked() const;
    bool signedIn() const { return controller() && controller()->signedIn(); }

    bool showsErrorArea() const;
    QString errorLine() const;
    bool showsStaleLine() const;
    QString retryLabel() const;
    bool pendingRequest() const { return controller() && controller()->awaitingConfirmation(); }

    bool showsProgramme() const { return signedIn() && controller()->available(); }
    bool showsLoadButton() const;
    bool hasSnapshot() const { return controller() && controller()->snapshot().has_value(); }
    bool showsIneligible() const;

    ReferralPrompt *prompt() { return &m_prompt; }
    ReferralSlots *referralSlots() const { return m_slots; }
    ReferralSharing *sharing() const { return m_sharing; }
    ReferralConsent *consent() const { return m_consent; }
    ReferralCodeClaim *claim() const { return m_claim; }
    ReferralQuiz *quiz() const { return m_quiz; }

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();

    // The sign-in the page offers, awaitable for tests.
    QCoro::Task<> signInFlow();

signals:
    void changed();
    void signingInChanged();
    void noticeChanged();

private:
    ReferralController *controller() const { return deps().referrals; }
    void _setNotice(const QString &notice);
    void _onLifecycle(AppLifecycleState state);

    bool m_started = false;
    bool m_signingIn = false;
    QString m_notice;
    ReferralPrompt m_prompt;
    // Made with the services, children of the page.
    ReferralSlots *m_slots = nullptr;
    ReferralSharing *m_sharing = nullptr;
    ReferralConsent *m_consent = nullptr;
    ReferralCodeClaim *m_claim = nullptr;
    ReferralQuiz *m_quiz = nullptr;
};
