/*
 * Turns the snapshot's invitation slots into display rows and carries out creating, replacing and
 * revoking them. Rows are rebuilt on each controller change, and actions name a slot by number,
 * which is looked up again in the current snapshot. Creating and revoking start at once; replacing
 * first waits for the prompt and goes on only for the same account. A qualified slot is left alone
 * by both change and revoke.
 */
#include "screens/referrals/referral_slots.h"

#include "screens/referrals/referral_actions.h"
#include "screens/referrals/referral_prompt.h"
#include "services/referrals/referral_controller.h"
#include "utils/guarded_start.h"

namespace {

const QString kReplaceTitle = QStringLiteral("Replace this invitation?");
const QStringList kReplaceTexts{
    QStringLiteral("The previous code and any pending claim will stop working. A qualified slot stays used.")};
const QString kReplaceConfirm = QStringLiteral("Replace invitation");

// Both pointers refer to string literals, so a look can be returned and copied without owning
// anything.
struct SlotLook {
    const char *label;
    const char *icon;
};

SlotLook lookOf(const QString &milestone)
{
    if (milestone == QLatin1String("invited"))
        return {"Invited", "mail_outline"};
    if (milestone == QLatin1String("joined"))
        return {"Joined", "person_add"};
    if (milestone == QLatin1String("qualified"))
        return {"Qualified", "verified"};
    // Covers "empty" and also any milestone not named above.
    return {"Available", "add_circle_outline"};
}

bool isEmpty(const ReferralSlot &slot)
{
    return slot.milestone() == QLatin1String("empty");
}

bool isQualified(const ReferralSlot &slot)
{
    return slot.milestone() == QLatin1String("qualified");
}

} // namespace

ReferralSlots::ReferralSlots(ReferralController *controller, ReferralPrompt *prompt, QObject *parent)
    : QObject(parent), m_controller(controller), m_prompt(prompt), m_rows(this)
{
    onReferralChanges(controller, this, [this] { _update(); });
    _update();
}

bool ReferralSlots::locked() const
{
    return referralsLocked(m_controller);
}

void ReferralSlots::_update()
{
    // Without a snapshot the list is emptied, so no rows of an earlier one remain.
    m_rows.setItems(m_controller && m_controller->snapshot() ? rowsOf(*m_controller->snapshot())
                                                              : QList<ReferralSlotRow>());
    // Sent on each update without comparing, because the lock is computed from the controller and
    // no previous value is kept.
    emit lockedChanged();
}

QList<ReferralSlotRow> ReferralSlots::rowsOf(const ReferralSnapshot &snapshot)
{
    QList<ReferralSlotRow> rows;
    for (const ReferralSlot &slot : snapshot.slotList()) {
        ReferralSlotRow row;
        row.slot = slot.slot();
        row.milestone = slot.milestone();
        const SlotLook look = lookOf(slot.milestone());
        // Slot 2 with milestone "joined" gives "Slot 2: Joined".
        row.title = QStringLiteral("Slot %1: %2").arg(slot.slot()).arg(QLatin1String(look.label));
        row.iconName = QLatin1String(look.icon);
        row.tone = slot.milestone();
        if (slot.expiresOn())
            row.expiryLine = QStringLiteral("Pending invitation expires ") + *slot.expiresOn() + QStringLiteral(" (UTC).");
        if (slot.activity())
            row.activityLine = *slot.activity() == QLatin1String("active_this_week")
                                   ? QStringLiteral("Recorded referral visit this week")
                                   : QStringLiteral("No referral visit recorded this week");
        // An empty slot offers creating and cannot be revoked; an invited or joined one offers
        // replacing and can be revoked. A qualified slot gets neither, and its label stays empty.
        if (!isQualified(slot))
            row.changeLabel = isEmpty(slot) ? QStringLiteral("Create invitation") : QStringLiteral("Replace invitation");
        row.revocable = !isEmpty(slot) && !isQualified(slot);
        row.code = slot.invitationId().value_or(QString());
        rows << row;
    }
    return rows;
}

void ReferralSlots::change(int slotNumber)
{
    // An unlocked page implies a controller, so the dereference after the check holds.
    if (locked() || !m_controller->snapshot())
        return;
    for (const ReferralSlot &slot : m_controller->snapshot()->slotList()) {
        // A qualified slot is passed over, so asking to change it ends the loop with nothing done.
        if (slot.slot() != slotNumber || isQualified(slot))
            continue;
        if (isEmpty(slot)) {
            // The slot is captured by value, because the snapshot it came from may be replaced
            // before the step has finished.
            runOnReferrals(m_controller, "referral invite", [slot](ReferralController &c) { return c.invite(slot); });
            return;
        }
        QPointer<ReferralSlots> self(this);
        // Only the number goes along; replace takes its own copy of the slot from the snapshot.
        startGuarded("referral replace", [self, slotNumber]() -> QCoro::Task<> {
            if (!self)
                co_return;
            QCoro::Task<> replacing = self->replace(slotNumber);
            co_await std::move(replacing);
        });
        return;
    }
}

QCoro::Task<> ReferralSlots::replace(int slotNumber)
{
    if (!m_controller || !m_controller->snapshot() || !m_prompt)
        co_return;
    // The slot as its card showed it, generation included.
    std::optional<ReferralSlot> shown;
    // Copied before the question is asked. If a refresh changes the slot while the dialog is open,
    // the request still names the one the person saw, not a newer one they did not confirm.
    for (const ReferralSlot &slot : m_controller->snapshot()->slotList()) {
        if (slot.slot() == slotNumber)
            shown = slot;
    }
    if (!shown)
        co_return;
    QPointer<ReferralSlots> self(this);
    QPointer<ReferralController> controller(m_controller);
    // Taken before the wait, so a yes given after switching accounts does not replace an
    // invitation of the other account.
    const AccountStamp identity = controller->identity();
    QCoro::Task<bool> asking = m_prompt->ask(kReplaceTitle, kReplaceTexts, kReplaceConfirm);
    const bool yes = co_await std::move(asking);
    // The weak pointers are tested before the identity is read, since either object may have gone
    // during the wait.
    if (!yes || !self || !controller || !(controller->identity() == identity))
        co_return;
    QCoro::Task<> inviting = controller->invite(*shown);
    co_await std::move(inviting);
}

void ReferralSlots::revoke(int slotNumber)
{
    if (locked() || !m_controller->snapshot())
        return;
    for (const ReferralSlot &slot : m_controller->snapshot()->slotList()) {
        // The same conditions as a row's `revocable`, applied to the current snapshot because the
        // slot may have changed since its row was drawn. The copy in the closure keeps the slot
        // usable after the snapshot is replaced.
        if (slot.slot() == slotNumber && !isEmpty(slot) && !isQualified(slot))
            runOnReferrals(m_controller, "referral revoke", [slot](ReferralController &c) { return c.revoke(slot); });
    }
}
