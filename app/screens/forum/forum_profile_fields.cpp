/*
 * Turns a forum profile and its stored draft into form fields and back into a body of changes, and
 * supplies the avatar choices and the status text. of() keeps the profile's own values as a base
 * beside the edited ones; body() and operation() compare the two, so that only what differs from
 * the base is listed as a change.
 */
#include "screens/forum/forum_profile_fields.h"

#include "screens/forum/forum_views.h"

namespace {

// No value covers a missing key, a null and any other non-string, so callers that must tell a null
// from a missing key check contains() themselves.
std::optional<QString> optionalText(const ForumJson &map, const char *key)
{
    if (!map.is_object() || !map.contains(key) || !map.at(key).is_string())
        return std::nullopt;
    return QString::fromStdString(map.at(key).get<std::string>());
}

} // namespace

ForumProfileFields ForumProfileFields::of(const ForumProfile &profile, const ForumJson &stored)
{
    const ForumJson changes = stored.contains("changes") && stored.at("changes").is_object() ? stored.at("changes")
                                                                                             : ForumJson::object();
    ForumProfileFields fields;
    const std::optional<QString> draftRevision = optionalText(stored, "expected_revision");
    // The draft's own revision comes first, so a resumed draft still names the revision it was
    // stored with when the profile has since moved on.
    fields.expectedRevision = draftRevision ? draftRevision : profile.revision();
    fields.baseDisplayName = profile.displayName().value_or(QString());
    fields.baseTagline = profile.tagline().value_or(QString());
    fields.basePublic = profile.isPublic();
    fields.baseAvatarRef = profile.avatarRef();
    fields.displayName = optionalText(changes, "display_name").value_or(fields.baseDisplayName);
    fields.tagline = optionalText(changes, "tagline").value_or(fields.baseTagline);
    // A stored visibility other than "public", null included, reads as private; only a missing key
    // falls back to the profile.
    fields.makePublic = changes.contains("visibility") ? optionalText(changes, "visibility") == QStringLiteral("public")
                                                       : fields.basePublic;
    // A stored null counts as a change to no avatar, while a missing key keeps the profile's.
    fields.avatarChanged = changes.contains("avatar_ref");
    fields.avatarRef = fields.avatarChanged ? optionalText(changes, "avatar_ref") : fields.baseAvatarRef;
    return fields;
}

void ForumProfileFields::clearEntries()
{
    displayName.clear();
    tagline.clear();
    makePublic = false;
    avatarChanged = false;
    avatarRef.reset();
}

QString ForumProfileFields::operation() const
{
    // Only going from private to public is "profile.confirm"; a profile that is already public, or
    // stays or turns private, uses "profile.update".
    return makePublic && !basePublic ? QStringLiteral("profile.confirm") : QStringLiteral("profile.update");
}

ForumJson ForumProfileFields::body() const
{
    ForumJson changes = ForumJson::object();
    const QString name = displayName.trimmed();
    // Trimmed before comparing: " Ana " against a base of "Ana" adds no change.
    if (name != baseDisplayName)
        changes["display_name"] = name.toStdString();
    const QString trimmedTagline = tagline.trimmed();
    if (trimmedTagline != baseTagline)
        changes["tagline"] = trimmedTagline.toStdString();
    if (makePublic != basePublic)
        changes["visibility"] = makePublic ? "public" : "withheld";
    if (avatarChanged && avatarRef != baseAvatarRef)
        changes["avatar_ref"] = avatarRef ? ForumJson(avatarRef->toStdString()) : ForumJson(nullptr);
    ForumJson body = ForumJson::object();
    body["expected_revision"] = expectedRevision ? ForumJson(expectedRevision->toStdString()) : ForumJson(nullptr);
    body["changes"] = std::move(changes);
    return body;
}

QList<ForumAvatarChoice> forumAvatarChoices(const QStringList &refs)
{
    QList<ForumAvatarChoice> choices{{QString(), QStringLiteral("No avatar"), QStringLiteral("person_outline")}};
    for (const QString &ref : refs) {
        // A ref that forumAvatar() finds nothing for is left out.
        if (const ForumAvatar *avatar = forumAvatar(ref))
            choices.append({avatar->ref, avatar->label, avatar->icon});
    }
    return choices;
}

QString forumProfileAvailabilityText(const QString &availability, bool signedIn, bool signInOffered)
{
    if (availability == QLatin1String("available"))
        return QStringLiteral("Your profile fields are public.");
    if (availability == QLatin1String("withheld"))
        return QStringLiteral("Your profile fields are private.");
    if (availability == QLatin1String("suspended"))
        return QStringLiteral("Profile suspended. Editing is unavailable.");
    if (availability == QLatin1String("deleted"))
        return QStringLiteral("Profile deleted. Editing is unavailable.");
    // Reached only for an availability not named above; from here the sign-in state decides the
    // text.
    if (signedIn)
        return QStringLiteral("Profile unavailable. Reload to check its status.");
    if (signInOffered)
        return QStringLiteral("Sign in or create an account to see your profile.");
    return QStringLiteral("Your forum profile is not available on this device.");
}
