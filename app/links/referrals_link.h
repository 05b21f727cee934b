#pragma once

// What the referrals page is given besides the referral controller: the
// public referral consent controller (none in a build without it) and the
// way to the system's share sheet.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QRectF>
#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

class ChannelRegistry;
class PublicReferralConsentController;

class ReferralsLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    ReferralsLink(std::shared_ptr<PublicReferralConsentController> consent, std::shared_ptr<ChannelRegistry> channels,
                  QObject *parent = nullptr);
    ~ReferralsLink() override;

    PublicReferralConsentController *consent() const { return m_consent.get(); }
    // Opens the share sheet with `text`, anchored at `anchor` (window
    // coordinates) when one is given. Throws when it could not open.
    QCoro::Task<> shareText(QString text, std::optional<QRectF> anchor);

private:
    std::shared_ptr<PublicReferralConsentController> m_consent;
    std::shared_ptr<ChannelRegistry> m_channels;
};
