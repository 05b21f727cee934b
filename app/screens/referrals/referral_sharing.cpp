/*
 * Puts an invitation code on the clipboard or hands its text to the system's share sheet, and
 * reports the outcome by signals. The view calls share, which runs the awaitable shareCode
 * detached. Failures there end in a single notice that points to copying instead.
 */
#include "screens/referrals/referral_sharing.h"

#include "links/referrals_link.h"
#include "services/referrals/referral_controller.h"
#include "utils/app_error.h"
#include "utils/guarded_start.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const QString kShareFailed = QStringLiteral("Sharing could not open. You can copy the invitation code.");
const QString kCopied = QStringLiteral("Invitation code copied. Share it with someone creating a new Tamsel account.");

} // namespace

ReferralSharing::ReferralSharing(ReferralsLink *link, QObject *parent) : QObject(parent), m_link(link)
{
}

void ReferralSharing::copy(const QString &code)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(code);
    emit noticed(kCopied);
    emit copied();
}

void ReferralSharing::share(const QString &code, const QRectF &anchor)
{
    QPointer<ReferralSharing> self(this);
    // A QRectF is valid only with a width and height above zero, so a default or collapsed box
    // becomes no anchor.
    const std::optional<QRectF> box = anchor.isValid() ? std::optional<QRectF>(anchor) : std::nullopt;
    startGuarded("referral share", [self, code, box]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> sharing = self->shareCode(code, box);
        co_await std::move(sharing);
    });
}

QCoro::Task<> ReferralSharing::shareCode(QString code, std::optional<QRectF> anchor)
{
    QPointer<ReferralSharing> self(this);
    QPointer<ReferralsLink> link(m_link);
    bool failed = false;
    try {
        // Built inside the try, so an exception over the code is handled like a missing link or a
        // failed sheet.
        const QString text = referralShareText(code);
        if (!link)
            throw AppError(kShareFailed);
        QCoro::Task<> sharing = link->shareText(text, anchor);
        co_await std::move(sharing);
    } catch (const std::exception &) {
        failed = true;
    }
    // The sheet may outlast this object, so `self` is checked before the notice is sent.
    if (failed && self)
        emit self->noticed(kShareFailed);
}
