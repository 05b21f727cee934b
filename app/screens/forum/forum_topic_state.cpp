/*
 * Shows one discussion, identified by a category id and a topic id, and offers the actions on its
 * posts. The reader can hold a different discussion, so the rows and the post actions go through
 * page(), which accepts the reader's page only if both ids match. Replies, edits and reports leave
 * as editor requests; blocking and deleting ask for confirmation and submit from here. Loaded
 * pages come back through the reader's notification and update().
 */
#include "screens/forum/forum_topic_state.h"

#include "screens/forum/forum_screen_state.h"
#include "services/forum/forum_content.h"
#include "services/forum/forum_controller.h"

namespace {

// The editor's limit on a post's text.
constexpr qsizetype kContentLimitBytes = 16384;

} // namespace

ForumTopicState::ForumTopicState(QObject *parent) : ForumScreenBase(parent)
{
    // The reader may already hold the discussion when the ids are set, so each change looks again
    // without waiting for a notification. Between setting the first and the second id the pair may
    // not match, which simply shows no page.
    connect(this, &ForumTopicState::discussionChanged, this, [this] { update(); });
}

// Numbers from QML arrive as doubles, which hold whole numbers exactly up to 2^53. Setting the
// same id again emits nothing and so causes no update.
void ForumTopicState::setCategoryId(double id)
{
    if (assign(m_categoryId, qint64(id)))
        emit discussionChanged();
}

void ForumTopicState::setTopicId(double id)
{
    if (assign(m_topicId, qint64(id)))
        emit discussionChanged();
}

// Only the first post at offset 0 can be more than a reply. With three posts on a single page, all
// by this account, deleting the first gives discussion and deleting the second gives reply; if one
// of the three is someone else's, deleting the first gives firstPost.
ForumDeletion forumDeletionOf(const ForumController &controller, const ForumTopicPage &page, const ForumPost &post)
{
    if (controller.reader()->topicOffset() != 0 || page.posts().isEmpty()
        || post.postId() != page.posts().first().postId())
        return ForumDeletion::reply;
    const bool allOwn = std::all_of(page.posts().begin(), page.posts().end(),
                                    [&controller](const ForumPost &each) { return controller.owns(each); });
    // A further page may hold posts by others that were not checked here, so its existence alone
    // rules out deleting the whole discussion.
    return !page.nextOffset() && allOwn ? ForumDeletion::discussion : ForumDeletion::firstPost;
}

// Returns a pointer into what the reader holds, so callers must not keep it across an await or
// another load.
const ForumTopicPage *ForumTopicState::page() const
{
    ForumController *forum = controller();
    if (!forum || !forum->reader()->topicPage())
        return nullptr;
    const ForumTopicPage &page = *forum->reader()->topicPage();
    return page.topicId() == m_topicId && page.categoryId() == m_categoryId ? &page : nullptr;
}

// Returns a copy, which stays valid when the reader replaces its page. A post that is not on the
// page now shown is not found, even if it belongs to the same discussion.
std::optional<ForumPost> ForumTopicState::post(qint64 postId) const
{
    if (const ForumTopicPage *shown = page()) {
        for (const ForumPost &each : shown->posts()) {
            if (each.postId() == postId)
                return each;
        }
    }
    return std::nullopt;
}

void ForumTopicState::update()
{
    ForumScreenBase::update();
    ForumController *forum = controller();
    const ForumTopicPage *shown = page();
    bool moved = assign(m_pageShown, shown != nullptr);
    // Without a matching page the title and the rows become empty, so nothing of an earlier
    // discussion stays visible.
    moved |= assign(m_title, shown ? forumDisplayTitle(shown->title()) : QString());
    moved |= assign(m_canReload, forum && !forum->reader()->busy() && forum->canBrowse(QStringLiteral("topic.read")));
    moved |= assign(m_signInToReply, forum && !forum->signedIn() && forum->canSignIn());
    // Replying takes a loaded, public profile as well as the permission for the operation; either
    // one alone is not enough.
    moved |= assign(m_canReply, forum && forum->profile() && forum->profile()->isPublic()
                                    && forum->allows(QStringLiteral("topic.reply")));
    moved |= assign(m_nextPageShown, shown && shown->nextOffset().has_value());

    QList<ForumPostRow> rows;
    if (shown) {
        // Read once, so that all the rows measure their age from the same moment.
        const QDateTime now = link()->now();
        for (const ForumPost &each : shown->posts()) {
            // Ownership splits the actions: editing and deleting are for own posts, reporting and
            // blocking for those of others. Blocking also needs a profile id, which an author may
            // lack.
            const bool own = forum->owns(each);
            rows.append(ForumPostRow{
                .postId = each.postId(),
                .author = forumAuthorOf(each.author()),
                .posted = QStringLiteral("Posted ") + forumPostedLabel(now, each.createdAt()),
                .html = each.contentHtml(),
                .canEdit = own && forum->allows(QStringLiteral("post.edit")),
                .canDelete = own && forum->allows(QStringLiteral("post.delete")),
                .canReport = !own && forum->allows(QStringLiteral("post.report")),
                .canBlock = !own && each.author().profileId().has_value() && forum->allows(QStringLiteral("user.block")),
            });
        }
    }
    m_posts.setItems(rows);
    if (moved)
        emit pageChanged();
}

// Uses the ids set on the screen and not those of a page, so it also works when no page is held.
// It always goes back to offset 0.
void ForumTopicState::reload()
{
    ForumController *forum = controller();
    if (!forum || forum->reader()->busy())
        return;
    run("forum topic", [forum, category = m_categoryId, topic = m_topicId]() -> QCoro::Task<> {
        co_await forum->openTopic(category, topic, 0);
    });
}

void ForumTopicState::nextPage()
{
    ForumController *forum = controller();
    const ForumTopicPage *shown = page();
    if (!forum || !shown || !shown->nextOffset() || forum->reader()->busy())
        return;
    run("forum topic page", [forum, category = m_categoryId, topic = m_topicId,
                             offset = *shown->nextOffset()]() -> QCoro::Task<> {
        co_await forum->openTopic(category, topic, offset);
    });
}

void ForumTopicState::writeReply()
{
    ForumController *forum = controller();
    // The reply flag dates from the last update(), whereas busy and the page are checked at the
    // moment of the call.
    if (!m_canReply || !forum || forum->busy() || !page())
        return;
    ForumJson body = ForumJson::object();
    body["category_id"] = m_categoryId;
    body["topic_id"] = m_topicId;
    body["content"] = "";
    emit editorRequested(forumEditorRequest(link(), QStringLiteral("reply:") + QString::number(m_topicId),
                                            QStringLiteral("topic.reply"), body));
}

void ForumTopicState::editPost(qint64 postId)
{
    ForumController *forum = controller();
    const std::optional<ForumPost> shown = post(postId);
    // Ownership is checked again here, as the row's flag may be older than the controller's
    // present state.
    if (!forum || forum->busy() || !shown || !forum->owns(*shown))
        return;
    // An edit starts from the post's readable text, never its HTML.
    QString text;
    // If the markup cannot be parsed the text stays empty, and the editor opens blank instead of
    // the edit being refused.
    try {
        text = ForumContent::parse(shown->contentHtml()).text();
    } catch (...) {
    }
    // The limit counts UTF-8 bytes, not characters: 8192 letters of two bytes each just fit, one
    // more does not. A longer text is dropped whole and not cut, since sending a cut text would
    // replace the post with a part of itself.
    if (text.toUtf8().size() > kContentLimitBytes)
        text.clear();
    ForumJson body = ForumJson::object();
    body["category_id"] = shown->categoryId();
    body["post_id"] = shown->postId();
    body["content"] = text.toStdString();
    emit editorRequested(forumEditorRequest(link(), QStringLiteral("edit:") + QString::number(postId),
                                            QStringLiteral("post.edit"), body));
}

void ForumTopicState::reportPost(qint64 postId)
{
    ForumController *forum = controller();
    const std::optional<ForumPost> shown = post(postId);
    if (!forum || forum->busy() || !shown)
        return;
    ForumJson body = ForumJson::object();
    body["category_id"] = shown->categoryId();
    body["post_id"] = shown->postId();
    body["reason"] = "";
    emit editorRequested(forumEditorRequest(link(), QStringLiteral("report:") + QString::number(postId),
                                            QStringLiteral("post.report"), body));
}

void ForumTopicState::blockAuthor(qint64 postId)
{
    ForumController *forum = controller();
    const std::optional<ForumPost> shown = post(postId);
    if (!forum || forum->busy() || !shown || !shown->author().profileId())
        return;
    // The post serves only to find its author; the command is addressed to the profile id, copied
    // here before the work starts.
    run("forum block", [this, forum, profileId = *shown->author().profileId()]() -> QCoro::Task<> {
        co_await forumBlock(*prompts(), forum, profileId, false);
    });
}

void ForumTopicState::deletePost(qint64 postId)
{
    ForumController *forum = controller();
    const ForumTopicPage *shown = page();
    const std::optional<ForumPost> target = post(postId);
    if (!forum || forum->busy() || !shown || !target)
        return;
    ForumJson body = ForumJson::object();
    body["category_id"] = target->categoryId();
    body["post_id"] = target->postId();
    // The kind of deletion and the ids are fixed before the question is asked, because the
    // reader's page may change while it is open. The command is the same for all kinds; the kind
    // affects only the wording and what is loaded afterwards.
    const ForumDeletion deletion = forumDeletionOf(*forum, *shown, *target);
    QPointer<ForumTopicState> self(this);
    run("forum deletion", [self, forum, body, deletion, category = target->categoryId(),
                           topic = target->topicId()]() -> QCoro::Task<> {
        ForumPreparedCommand command = forum->prepareDirect(QStringLiteral("post.delete"), body);
        const QString title = deletion == ForumDeletion::discussion ? QStringLiteral("Delete this discussion?")
                                                                    : QStringLiteral("Delete this post?");
        const QString message = deletion == ForumDeletion::discussion
            ? QStringLiteral("Your discussion and your post are removed from view. Forum moderators can still see them.")
            : deletion == ForumDeletion::firstPost
            ? QStringLiteral("Your post and the discussion title are replaced with a deletion notice. The replies stay.")
            : QStringLiteral("Your post is removed from the discussion. Forum moderators can still see it.");
        if (!self)
            co_return;
        const bool confirmed = co_await self->prompts()->confirmSend(forum, QStringLiteral("Delete"), message, title, false);
        if (!confirmed)
            co_return;
        co_await forum->submit(std::move(command));
        // Read again after the await: only a completed receipt moves the pages.
        if (!forum->receipt() || forum->receipt()->state() != QLatin1String("completed"))
            co_return;
        // Once the whole discussion is gone there is no page to return to, so the screen is asked
        // to close and the category is loaded. In the other cases the discussion is loaded again
        // from offset 0, even if the deleted post was on a later page.
        if (deletion == ForumDeletion::discussion) {
            if (self)
                emit self->closeRequested();
            co_await forum->openCategory(category, 0);
        } else {
            co_await forum->openTopic(category, topic, 0);
        }
    });
}
