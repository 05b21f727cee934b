#include "screens/referrals/referral_code_claim.h"

#include "screens/referrals/referral_actions.h"
#include "screens/referrals/referral_prompt.h"
#include "services/referrals/referral_controller.h"
#include "utils/guarded_start.h"

namespace {

const QString kEnterCode = QStringLiteral("Enter the 64-character invitation code.");
const QString kAccountChanged = QStringLiteral("Your account changed. Review the invitation again.");

const QString kAcceptTitle = QStringLiteral("Accept this invitation?");
const QStringList kAcceptTexts{
    QStringLiteral("Confirm for the Tamsel account currently signed in. Only a new app account created after this "
                   "invitation can qualify. Each account can accept one inviter."),
    QStringLiteral("Your inviter sees Joined and Qualified recognition, without your name or private history."),
    QStringLiteral("Sharing ongoing activity is a separate, optional setting.")};
const QString kAcceptConfirm = QStringLiteral("Accept invitation");

} // namespace

ReferralCodeClaim::ReferralCodeClaim(ReferralController *controller, ReferralPrompt *prompt, QObject *parent)
    : QObject(parent), m_controller(controller), m_prompt(prompt)
{
}

void ReferralCodeClaim::setCodeText(const QString &text)
{
    const QString kept = filterCode(text);
    if (kept == m_codeText)
        return;
    m_codeText = kept;
    emit codeTextChanged();
}

QString ReferralCodeClaim::filterCode(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (kept.size() == 64)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))
            kept.append(c);
    }
    return kept;
}

void ReferralCodeClaim::review()
{
    QPointer<ReferralCodeClaim> self(this);
    startGuarded("referral claim", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> claiming = self->confirm();
        co_await std::move(claiming);
    });
}

QCoro::Task<> ReferralCodeClaim::confirm()
{
    if (referralsLocked(m_controller) || !m_prompt)
        co_return;
    QPointer<ReferralCodeClaim> self(this);
    const AccountStamp identity = m_controller->identity();
    const QString code = m_codeText.trimmed().toLower();
    if (!referralReference(code)) {
        emit noticed(kEnterCode);
        co_return;
    }
    QCoro::Task<bool> asking = m_prompt->ask(kAcceptTitle, kAcceptTexts, kAcceptConfirm);
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    QPointer<ReferralController> controller(self->m_controller);
    if (controller && controller->identity() == identity && controller->signedIn()) {
        emit self->noticed(QString());
        QCoro::Task<> accepting = controller->accept(code);
        co_await std::move(accepting);
    } else {
        emit self->noticed(kAccountChanged);
    }
}
