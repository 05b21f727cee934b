/*
 * Reduces what is typed or pasted to an invitation code of at most 64 digits, then takes that code
 * through a format check, a confirmation and the accept. Edits flow from takeEdit through keepCode
 * into setCodeText. The button's review starts confirm detached, and confirm suspends while the
 * dialog is open, so whatever it uses afterwards is checked again.
 */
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
    // Filtering text that was already filtered changes nothing, so takeEdit can pass its result
    // through here.
    const QString kept = filterCode(text);
    if (kept == m_codeText)
        return;
    m_codeText = kept;
    emit codeTextChanged();
}

ReferralCodeClaim::KeptCode ReferralCodeClaim::keepCode(const QString &text)
{
    constexpr qsizetype kLength = 64;
    const auto isHex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    // The runs of hexadecimal digits; one of exactly 64 is the code itself,
    // whatever words stand around it.
    QString run;
    QStringList codes;
    QString digits;
    // Runs one step past the last character, so a run that ends with the text is closed and
    // counted too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && isHex(text.at(i))) {
            run.append(text.at(i));
            digits.append(text.at(i));
            continue;
        }
        if (run.size() == kLength)
            codes.append(run);
        run.clear();
    }
    // For "Invite code: " followed by a 64-digit code, the letters e, c, d, e also count as
    // digits, making 68. Cutting at 64 would keep those four and lose the code's end, so the
    // single full run is taken instead.
    if (codes.size() == 1 && digits.size() > kLength)
        return {codes.first(), false};
    // Digits split by spaces or dashes are joined here. A single run of 70 digits, or two full
    // codes, keeps the first 64 and is marked as shortened.
    return {digits.left(kLength), digits.size() > kLength};
}

QString ReferralCodeClaim::takeEdit(const QString &text)
{
    const KeptCode kept = keepCode(text);
    setCodeText(kept.code);
    // The exchange stores the new flag and yields the old one, so the signal fires only when the
    // note appears or disappears.
    if (std::exchange(m_shortened, kept.shortened) != kept.shortened)
        emit codeNoteChanged();
    // Returned even when the code did not change, so a field with a stray character typed after
    // the code can be set back without a codeTextChanged.
    return m_codeText;
}

QString ReferralCodeClaim::codeNote() const
{
    return m_shortened ? QStringLiteral("The code was shortened to its first 64 characters. Check it against the "
                                        "invitation you were sent.")
                       : QString();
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
    // Noted before the dialog opens, to compare with the account signed in once the answer
    // arrives.
    const AccountStamp identity = m_controller->identity();
    const QString code = m_codeText.trimmed().toLower();
    if (!referralReference(code)) {
        emit noticed(kEnterCode);
        co_return;
    }
    QCoro::Task<bool> asking = m_prompt->ask(kAcceptTitle, kAcceptTexts, kAcceptConfirm);
    const bool yes = co_await std::move(asking);
    // `self` is tested before any member is used, as this object may have gone while the dialog
    // was open.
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
