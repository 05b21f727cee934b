#pragma once

// Referral values read from the referral service's answers. Every reader is
// strict: the first rule an answer breaks refuses it whole with one fixed
// JsonFormatError text, which is a diagnostic and never shown to a person.

#include "utils/json_util.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// True exactly for a text of 64 lower-case hexadecimal digits (invitation
// codes, quiz attempt ids and content digests).
bool referralReference(const Json &value);
bool referralReference(const OrderedJson &value);
bool referralReference(const QString &value);

// One invitation slot of the signed-in user.
class ReferralSlot {
public:
    int slot() const { return m_slot; }
    // The server's change counter; every change of the slot sends it back.
    qint64 generation() const { return m_generation; }
    // "empty", "invited", "joined" or "qualified".
    const QString &milestone() const { return m_milestone; }
    const std::optional<QString> &invitationId() const { return m_invitationId; }
    // A UTC day, yyyy-mm-dd by shape only.
    const std::optional<QString> &expiresOn() const { return m_expiresOn; }
    // "active_this_week" or "no_recent_activity".
    const std::optional<QString> &activity() const { return m_activity; }

    bool operator==(const ReferralSlot &other) const = default;

private:
    friend class ReferralSnapshot;
    int m_slot = 0;
    qint64 m_generation = 0;
    QString m_milestone;
    std::optional<QString> m_invitationId;
    std::optional<QString> m_expiresOn;
    std::optional<QString> m_activity;
};

// The referral state of the signed-in account.
class ReferralSnapshot {
public:
    // Fails with "Invalid referral state.", "Invalid referral slot.",
    // "Incomplete referral slots." or "Invalid received referral.".
    static ReferralSnapshot parse(const Json &value);

    // Exactly three, numbered 1, 2 and 3, in that order.
    // (`slots` is taken by Qt's keywords.)
    const QList<ReferralSlot> &slotList() const { return m_slots; }
    // This account may still accept an invitation.
    bool recipientEligible() const { return m_recipientEligible; }
    bool activityOptIn() const { return m_activityOptIn; }
    // False when no invitation was accepted.
    bool quizCompleted() const { return m_quizCompleted; }
    // "joined", "qualified", "revoked" or "expired"; none when no invitation was accepted.
    const std::optional<QString> &receivedMilestone() const { return m_receivedMilestone; }

    bool operator==(const ReferralSnapshot &other) const = default;

private:
    QList<ReferralSlot> m_slots;
    bool m_recipientEligible = false;
    bool m_activityOptIn = false;
    bool m_quizCompleted = false;
    std::optional<QString> m_receivedMilestone;
};

// One question of an issued quiz; it never carries the right answer.
class ReferralQuestion {
public:
    qint64 questionId() const { return m_questionId; }
    const QString &question() const { return m_question; }
    // Two to four, in the order received.
    const QStringList &options() const { return m_options; }

    bool operator==(const ReferralQuestion &other) const = default;

private:
    friend class ReferralAttempt;
    qint64 m_questionId = 0;
    QString m_question;
    QStringList m_options;
};

// One quiz attempt the server issued.
class ReferralAttempt {
public:
    // The confirmation of "quiz_start". Fails with "Invalid issued quiz." or
    // "Invalid issued question.".
    static ReferralAttempt parse(const Json &value);

    const QString &attemptId() const { return m_attemptId; }
    // In UTC.
    const QDateTime &expiresAt() const { return m_expiresAt; }
    // Exactly five, in the order received.
    const QList<ReferralQuestion> &questions() const { return m_questions; }

    // The questions' ids, texts and options as compact JSON text, for
    // telling a resumed attempt from a changed one.
    std::string questionsText() const;

    bool operator==(const ReferralAttempt &other) const = default;

private:
    QString m_attemptId;
    QDateTime m_expiresAt;
    QList<ReferralQuestion> m_questions;
};
