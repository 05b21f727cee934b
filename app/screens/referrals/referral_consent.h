#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

class PublicReferralConsentController;
class ReferralController;

// What the player lets the programme share: whether the inviter may see
// recorded activity (the switch), and the public referral consent, which the
// page initialises on opening and refreshes on returning.
class ReferralConsent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the referrals page")
    Q_PROPERTY(bool activityOptIn READ activityOptIn NOTIFY changed)
public:
    // Either may be null: a build without the referral programme or
    // without the public consent.
    ReferralConsent(ReferralController *controller, PublicReferralConsentController *publicConsent,
                    QObject *parent = nullptr);

    bool activityOptIn() const;
    // The switch flipped: asks the controller for `optIn` unless the page is
    // locked or it is already so.
    Q_INVOKABLE void setActivity(bool optIn);

    // Schedules the public consent's initialisation on the event loop.
    void initialize();
    QCoro::Task<> refresh();

signals:
    void changed();

private:
    QPointer<ReferralController> m_controller;
    QPointer<PublicReferralConsentController> m_publicConsent;
};
