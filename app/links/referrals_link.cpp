#include "links/referrals_link.h"

#include "channel_names.h"
#include "message_channel.h"
#include "services/referrals/public_referral_consent.h"
#include "utils/app_error.h"

#include <QVariantMap>

ReferralsLink::ReferralsLink(std::shared_ptr<PublicReferralConsentController> consent,
                             std::shared_ptr<ChannelRegistry> channels, QObject *parent)
    : QObject(parent), m_consent(std::move(consent)), m_channels(std::move(channels))
{
}

ReferralsLink::~ReferralsLink() = default;

QCoro::Task<> ReferralsLink::shareText(QString text, std::optional<QRectF> anchor)
{
    if (!m_channels)
        throw AppError("No share sheet in this build.");
    QVariantMap arguments{{QStringLiteral("text"), text}};
    if (anchor) {
        arguments.insert(QStringLiteral("origin"), QVariantMap{{QStringLiteral("x"), anchor->x()},
                                                               {QStringLiteral("y"), anchor->y()},
                                                               {QStringLiteral("width"), anchor->width()},
                                                               {QStringLiteral("height"), anchor->height()}});
    }
    MessageChannel channel(m_channels, QString::fromLatin1(Channels::share));
    QCoro::Task<QVariant> sharing = channel.invoke(QStringLiteral("shareText"), arguments);
    co_await std::move(sharing);
}
