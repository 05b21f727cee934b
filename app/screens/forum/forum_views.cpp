/*
 * Turns forum records into the texts and icon names the views display. Labels and avatars come
 * from constant tables built on first use, and forumAuthorOf reaches the avatar table through
 * forumAvatar. Titles and post bodies go through ForumContent::parse, whose exceptions end here:
 * the caller gets a fixed replacement text instead. Apart from the tables nothing is kept between
 * calls, so a result depends only on the arguments and, for ages, the local time zone.
 */
#include "screens/forum/forum_views.h"

#include "models/forum/forum_records.h"
#include "services/forum/forum_content.h"
#include "services/forum/forum_custody.h"

#include <QLocale>

const QList<ForumAvatar> &forumAvatars()
{
    static const QList<ForumAvatar> avatars{
        {QStringLiteral("botanical/leaf"), QStringLiteral("Leaf"), QStringLiteral("eco")},
        {QStringLiteral("botanical/sprout"), QStringLiteral("Sprout"), QStringLiteral("grass")},
        {QStringLiteral("botanical/flower"), QStringLiteral("Flower"), QStringLiteral("local_florist")},
        {QStringLiteral("kitchen/cup"), QStringLiteral("Cup"), QStringLiteral("local_cafe")},
    };
    return avatars;
}

// The pointer leads into the static list, so it stays valid and must not be deleted. It is null
// for a ref that is not in the list, and callers have to check for that.
const ForumAvatar *forumAvatar(const QString &ref)
{
    for (const ForumAvatar &avatar : forumAvatars()) {
        if (avatar.ref == ref)
            return &avatar;
    }
    return nullptr;
}

QString forumActionLabel(const QString &operation)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("profile.confirm"), QStringLiteral("Public profile confirmation")},
        {QStringLiteral("profile.update"), QStringLiteral("Profile update")},
        {QStringLiteral("topic.create"), QStringLiteral("New discussion")},
        {QStringLiteral("topic.reply"), QStringLiteral("Reply")},
        {QStringLiteral("post.edit"), QStringLiteral("Post edit")},
        {QStringLiteral("post.delete"), QStringLiteral("Post deletion")},
        {QStringLiteral("post.report"), QStringLiteral("Report")},
        {QStringLiteral("user.block"), QStringLiteral("Block")},
        {QStringLiteral("user.unblock"), QStringLiteral("Unblock")},
    };
    // Keys match exactly, case included; an operation missing from the table gets the general
    // label and not an empty one.
    return labels.value(operation, QStringLiteral("Forum action"));
}

// The order of the tests decides the wording around midnight. At 00:30, a post from 23:50 is 2400
// seconds old and reads "40 min ago", although its date is yesterday's; one from 22:00 is 9000
// seconds old, fails the same-day test and reads "Yesterday". An instant ahead of now gives
// negative seconds and reads "Just now".
QString forumPostedLabel(const QDateTime &now, const QDateTime &instant)
{
    const QDateTime localNow = now.toLocalTime();
    const QDateTime local = instant.toLocalTime();
    const qint64 seconds = local.secsTo(localNow);
    if (seconds < 60)
        return QStringLiteral("Just now");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" min ago");
    // Comparing only the day of the month is enough here: within 24 hours the same number cannot
    // come from another month.
    if (seconds < 24 * 3600 && local.date().day() == localNow.date().day())
        return QString::number(seconds / 3600) + QStringLiteral(" h ago");
    // Calendar dates, so a 23-hour spring-forward day still counts as one.
    if (local.date().daysTo(localNow.date()) == 1)
        return QStringLiteral("Yesterday");
    // The C locale keeps the month names English whatever language the system uses, to match the
    // other labels.
    QString label = QLocale::c().monthName(local.date().month(), QLocale::ShortFormat) + QLatin1Char(' ')
        + QString::number(local.date().day());
    if (local.date().year() != localNow.date().year())
        label += QStringLiteral(", ") + QString::number(local.date().year());
    return label;
}

QString forumDisplayTitle(const QString &title)
{
    QString text;
    try {
        text = ForumContent::parse(title).text();
    } catch (...) {
    }
    // A failed parse leaves the text empty and so shares the fallback with a blank title. Trimming
    // serves the test only; a title that passes keeps its outer spaces.
    return text.trimmed().isEmpty() ? QStringLiteral("Discussion title unavailable") : text;
}

QString forumFailureText(const std::exception_ptr &failure)
{
    try {
        // Rethrowing is how the type behind an exception_ptr is found. A null pointer throws
        // nothing and ends at the fixed hint, as does an exception of any other type.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ForumFailure &forum) {
        return forum.toString();
    } catch (const ForumCustodyConflict &conflict) {
        return conflict.userMessage();
    } catch (...) {
    }
    return QStringLiteral("Review the form and its text limits before continuing.");
}

ForumContentValue ForumContentValue::of(const QString &html)
{
    ForumContentValue value;
    try {
        const ForumContent content = ForumContent::parse(html);
        value.text = content.text().isEmpty() ? QStringLiteral("No readable text in this post.") : content.text();
        // Both lists grow together, so entry i of hosts belongs to entry i of links.
        for (const QUrl &link : content.links()) {
            value.links.append(link.toString());
            value.hosts.append(link.host());
        }
    } catch (...) {
        value.failed = true;
        value.text = QStringLiteral("This post could not be rendered safely.");
    }
    return value;
}

ForumAuthorValue forumAuthorOf(const ForumProfile &profile)
{
    ForumAuthorValue author;
    const bool shown = profile.isPublic();
    // Null has three causes: the profile is not public, it names no avatar, or the ref is unknown.
    // The lines below test the profile again to tell them apart. A public profile with
    // "kitchen/cup" gets the icon "local_cafe", the label "Cup" and the line "Cup avatar".
    const ForumAvatar *avatar = shown && profile.avatarRef() ? forumAvatar(*profile.avatarRef()) : nullptr;
    author.icon = avatar ? avatar->icon : QStringLiteral("person_outline");
    if (!shown || !profile.avatarRef())
        author.iconLabel = QStringLiteral("Profile");
    else
        author.iconLabel = avatar ? avatar->label : QStringLiteral("Avatar unavailable");
    if (shown)
        author.name = profile.authorLabel();
    else
        author.name = profile.availability() == QLatin1String("withheld") ? QStringLiteral("Profile withheld")
                                                                          : QStringLiteral("Author unavailable");
    if (shown && profile.tagline())
        author.tagline = *profile.tagline();
    if (shown && profile.avatarRef())
        author.avatarLine = avatar ? avatar->label + QStringLiteral(" avatar") : QStringLiteral("Avatar unavailable in this app");
    return author;
}
