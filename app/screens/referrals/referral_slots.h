#pragma once

#include "utils/value_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

class ReferralController;
class ReferralPrompt;
class ReferralSnapshot;

// One invitation slot as its card shows it.
struct ReferralSlotRow {
    Q_GADGET
    Q_PROPERTY(int slot MEMBER slot)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString milestone MEMBER milestone)
    Q_PROPERTY(QString iconName MEMBER iconName)
    // "invited", "joined", "qualified" or "empty": the card picks its colour.
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(QString expiryLine MEMBER expiryLine)
    Q_PROPERTY(QString activityLine MEMBER activityLine)
    // "Create invitation", "Replace invitation" or empty (qualified).
    Q_PROPERTY(QString changeLabel MEMBER changeLabel)
    Q_PROPERTY(bool revocable MEMBER revocable)
    // The invitation code; empty: nothing to copy or share.
    Q_PROPERTY(QString code MEMBER code)
public:
    int slot = 0;
    QString title;
    QString milestone;
    QString iconName;
    QString tone;
    QString expiryLine;
    QString activityLine;
    QString changeLabel;
    bool revocable = false;
    QString code;
    bool operator==(const ReferralSlotRow &) const = default;
};

// The three invitation slots of the signed-in account, one card each, and
// what their change and revoke buttons do. The rows follow the controller's
// snapshot; a replace waits for the person's yes in the page's dialog.
class ReferralSlots : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the referrals page")
    Q_PROPERTY(ValueListModelBase *rows READ rows CONSTANT)
    // True while the cards' change and revoke buttons do nothing.
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
public:
    // `controller` may be null: a build without the referral programme.
    ReferralSlots(ReferralController *controller, ReferralPrompt *prompt, QObject *parent = nullptr);

    ValueListModel<ReferralSlotRow> *rows() { return &m_rows; }
    const QList<ReferralSlotRow> &list() const { return m_rows.items(); }
    bool locked() const;

    // The cards of a snapshot, in slot order.
    static QList<ReferralSlotRow> rowsOf(const ReferralSnapshot &snapshot);

    // The change button: an empty slot is invited at once, any other after
    // the replace dialog; a qualified slot cannot change.
    Q_INVOKABLE void change(int slot);
    Q_INVOKABLE void revoke(int slot);
    // Asks, then invites again for the slot as its card showed it, unless
    // the account changed meanwhile.
    QCoro::Task<> replace(int slot);

signals:
    void lockedChanged();

private:
    void _update();

    QPointer<ReferralController> m_controller;
    QPointer<ReferralPrompt> m_prompt;
    ValueListModel<ReferralSlotRow> m_rows;
};
