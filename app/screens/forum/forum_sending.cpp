/*
 * Words the confirmations shown before a draft is sent and chooses what the reader loads again
 * afterwards. The two question functions depend on their arguments alone and put the warning about
 * another account in front of the usual text. The reread only starts a load and returns at once,
 * so its caller must not expect the new page to be there yet.
 */
#include "screens/forum/forum_sending.h"

#include "services/forum/forum_controller.h"
#include "utils/guarded_start.h"

// An operation that is not a report, a new discussion or an edit gets the reply wording, so a new
// kind of operation needs its own case. For "post.edit" with a draft from another account, the
// message is the warning, the note on publishing and the note on replacing, in that order, under
// the title "Replace this post?".
ForumSendQuestion forumSendQuestion(const QString &operation, bool fromOtherAccount)
{
    const bool reporting = operation == QLatin1String("post.report");
    const bool creating = operation == QLatin1String("topic.create");
    const bool editing = operation == QLatin1String("post.edit");
    QString message;
    // Ends in a space because the next sentence is appended directly to it.
    if (fromOtherAccount)
        message = QStringLiteral("This draft came from another account. Confirm sending its reviewed text with the "
                                 "account now signed in. ");
    message += reporting ? QStringLiteral("Moderators will review the post.")
                         : QStringLiteral("The forum may publish this text or hold it in its moderation queue.");
    if (editing)
        message += QStringLiteral(" This replaces the post with your reviewed plain text; original formatting and "
                                  "images are not retained.");
    const QString title = creating  ? QStringLiteral("Publish this discussion?")
        : reporting                 ? QStringLiteral("Send this report?")
        : editing                   ? QStringLiteral("Replace this post?")
                                    : QStringLiteral("Publish this reply?");
    return {.title = title,
            .message = message,
            .confirmLabel = reporting ? QStringLiteral("Send report") : QStringLiteral("Confirm and send")};
}

ForumSendQuestion forumProfileSendQuestion(bool makePublic, bool fromOtherAccount)
{
    QString message;
    if (fromOtherAccount)
        message = QStringLiteral("This draft came from another account. Review it for the account now signed in. ");
    message += makePublic ? QStringLiteral("Your display name and tagline will be public in the Tamsel community. "
                                           "Your email is never shown.")
                          : QStringLiteral("Your public profile fields will be withheld. This does not remove your "
                                           "forum posts.");
    return {.title = makePublic ? QStringLiteral("Make these profile fields public?")
                                : QStringLiteral("Withhold this forum profile?"),
            .message = message,
            .confirmLabel = makePublic ? QStringLiteral("Confirm public profile") : QStringLiteral("Save withheld profile")};
}

// Ids and offsets are copied into the closures, since the body and the page belong to others and
// may change before the load ends. Operations without a branch, such as "post.report", reread
// nothing.
void forumRereadAfterSend(ForumController *forum, const QString &operation, const ForumJson &initialBody)
{
    // A missing key reads as 0, and the typed default makes the result a 64-bit id.
    const auto id = [&initialBody](const char *key) { return initialBody.value(key, qint64(0)); };
    if (operation == QLatin1String("topic.reply")) {
        startGuarded("forum reread", [forum, category = id("category_id"), topic = id("topic_id")]() -> QCoro::Task<> {
            co_await forum->openTopic(category, topic, 0);
        });
    } else if (operation == QLatin1String("post.edit") && forum->reader()->topicPage()) {
        // The body of an edit names the category and the post but not the discussion, so that
        // comes from the page the reader holds; without one, nothing is reread. The offset is
        // kept, so an edit made on a later page reloads that page, whereas a reply goes back to
        // offset 0.
        const ForumTopicPage &page = *forum->reader()->topicPage();
        startGuarded("forum reread", [forum, category = page.categoryId(), topic = page.topicId(),
                                      offset = forum->reader()->topicOffset()]() -> QCoro::Task<> {
            co_await forum->openTopic(category, topic, offset);
        });
    } else if (operation == QLatin1String("topic.create")) {
        startGuarded("forum reread", [forum, category = id("category_id")]() -> QCoro::Task<> {
            co_await forum->openCategory(category, 0);
        });
    }
}
