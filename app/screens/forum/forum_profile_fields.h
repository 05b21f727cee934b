#pragma once

// The profile form's fields and the profile they were loaded against: what
// differs from it is the change set the "profile" draft holds.

#include "models/forum/forum_records.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One avatar choice; an empty ref is "No avatar".
class ForumAvatarChoice {
    Q_GADGET
    Q_PROPERTY(QString avatarRef MEMBER avatarRef)
    Q_PROPERTY(QString avatarLabel MEMBER avatarLabel)
    Q_PROPERTY(QString avatarIcon MEMBER avatarIcon)
public:
    QString avatarRef;
    QString avatarLabel;
    QString avatarIcon;
    bool operator==(const ForumAvatarChoice &) const = default;
};

struct ForumProfileFields {
    QString displayName;
    QString tagline;
    bool makePublic = false;
    // Only a chosen avatar is a change.
    bool avatarChanged = false;
    std::optional<QString> avatarRef;

    // What the fields were loaded against: the profile's values, and the
    // revision the change set expects (a stored draft's own, if any).
    QString baseDisplayName;
    QString baseTagline;
    bool basePublic = false;
    std::optional<QString> baseAvatarRef;
    std::optional<QString> expectedRevision;

    // `profile` with the changes of a stored draft's body (none: an empty object).
    static ForumProfileFields of(const ForumProfile &profile, const ForumJson &stored);
    // Empties what the person entered; what it was loaded against stays.
    void clearEntries();
    // "profile.confirm" when the fields become public, else "profile.update".
    QString operation() const;
    // The expected revision and the changes against the loaded profile.
    ForumJson body() const;
};

// "No avatar", then the scope's avatars this app can draw.
QList<ForumAvatarChoice> forumAvatarChoices(const QStringList &refs);
// What the form says about the profile's availability.
QString forumProfileAvailabilityText(const QString &availability, bool signedIn, bool signInOffered);
