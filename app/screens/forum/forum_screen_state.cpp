/*
 * Turns what the controller and its reader hold into the rows and flags of the forum's home page,
 * and turns the page's actions into controller calls or signals. Loads hand nothing back to the
 * page directly: the reader keeps the result, its notification leads to update(), and update()
 * recomputes the view from scratch. Opening a discussion is the exception, as it also announces
 * that the reader holds it. New discussions and resumed drafts leave as signals for the editor or
 * the profile, while unblocking asks and submits from here. The two free functions serve the
 * discussion screen as well.
 */
#include "screens/forum/forum_screen_state.h"

#include "services/forum/forum_controller.h"
#include "utils/compact_json.h"
#include "utils/guarded_start.h"

ForumScreenState::ForumScreenState(QObject *parent) : ForumScreenBase(parent) {}

// Only the three listed operations can come out gated. A null link counts as guidelines not agreed
// to, so "topic.reply" without a link is gated, while "post.report" is not gated whatever the link
// says.
ForumEditorRequest forumEditorRequest(const ForumLink *link, const QString &draftKey, const QString &operation,
                                      const ForumJson &body)
{
    // Writing needs the guidelines agreed to; reports and profiles do not.
    const bool writes = operation == QLatin1String("topic.create") || operation == QLatin1String("topic.reply")
        || operation == QLatin1String("post.edit");
    return ForumEditorRequest{.draftKey = draftKey,
                              .operation = operation,
                              .body = QString::fromStdString(compactJson(body)),
                              .gated = writes && !(link && link->guidelinesAccepted())};
}

// Builds the command before asking and moves that same command into submit(), so the answer
// applies to exactly what is sent. A declined question ends the coroutine with nothing submitted.
// Exceptions are not caught here; they pass to the caller, and both screens start this through
// run(), which shows the failure.
QCoro::Task<> forumBlock(ForumPrompts &prompts, ForumController *controller, QString profileId, bool unblock)
{
    // The prompts are a member of the screen and go with it. The guard becomes null if that
    // happens while the question is open, and then nothing is submitted.
    QPointer<ForumPrompts> self(&prompts);
    ForumJson body = ForumJson::object();
    body["profile_id"] = profileId.toStdString();
    ForumPreparedCommand command
        = controller->prepareDirect(unblock ? QStringLiteral("user.unblock") : QStringLiteral("user.block"), body);
    const bool confirmed = co_await prompts.confirmSend(
        controller, unblock ? QStringLiteral("Unblock") : QStringLiteral("Block"),
        unblock ? QStringLiteral("You will see their posts again.") : QStringLiteral("You will stop seeing their posts."),
        unblock ? QStringLiteral("Unblock this person?") : QStringLiteral("Block this person?"), false);
    if (!confirmed || !self)
        co_return;
    co_await controller->submit(std::move(command));
}

// Tries three sources in order: the fixed label of the day's section with this id, the name seen
// on a loaded page, then a number. The position counts from zero, so the first category without a
// name becomes "Discussions 1".
QString ForumScreenState::categoryName(qint64 categoryId, qsizetype position) const
{
    if (m_sections) {
        // Built once, on the first call that has sections. A section whose key is not listed here
        // does not end the search for a name; its category falls through to the page name or the
        // number.
        static const QHash<QString, QString> labels{
            {QStringLiteral("daily_discussions"), QStringLiteral("Daily discussions")},
            {QStringLiteral("recipes"), QStringLiteral("Recipes")},
            {QStringLiteral("eating_out_reviews"), QStringLiteral("Eating out & reviews")},
            {QStringLiteral("nutrition_health"), QStringLiteral("Nutrition & Health")},
        };
        for (const ForumSection &section : m_sections->sections()) {
            if (section.categoryId == categoryId && labels.contains(section.key))
                return labels.value(section.key);
        }
    }
    const auto known = m_categoryNames.constFind(categoryId);
    if (known != m_categoryNames.constEnd())
        return *known;
    return QStringLiteral("Discussions ") + QString::number(position + 1);
}

// Gives an empty text when the page kind is "forum", so a reader of the property can use emptiness
// to tell that there is nothing to explain.
QString ForumScreenState::profileUnavailableText() const
{
    if (m_pageKind == QLatin1String("unavailable"))
        return QStringLiteral("Your forum profile isn’t available: this version of Tamsel isn’t connected to "
                              "the forum, so there is no public name or visibility to review.");
    if (m_pageKind == QLatin1String("closed"))
        return QStringLiteral("Your forum profile opens with the forum. Until then there is no public name or "
                              "visibility to review.");
    return {};
}

// Recomputes everything on each call and compares with the old fields, so a signal goes out only
// when something in its group changed. The results are joined with |= and not ||, because || would
// skip the remaining assignments after the first change.
void ForumScreenState::update()
{
    ForumScreenBase::update();
    ForumController *forum = controller();
    const PublicForumReader *reader = forum ? forum->reader() : nullptr;

    QString kind = QStringLiteral("unavailable");
    // A closed forum is reported as "closed" only when neither the controller nor the reader is
    // busy. While either works the kind stays "forum", so the closed text does not appear in the
    // middle of a load.
    if (forum)
        kind = forum->closed() && !forum->busy() && !reader->busy() ? QStringLiteral("closed") : QStringLiteral("forum");
    bool pageMoved = assign(m_pageKind, kind);
    pageMoved |= assign(m_canShowProfile, forum && forum->allows(QStringLiteral("profile.read")));
    pageMoved |= assign(m_canUnblock, forum && !forum->busy() && forum->allows(QStringLiteral("user.unblock")));
    if (pageMoved)
        emit pageChanged();

    // Points into what the reader holds, without a copy, so it must not be kept beyond this call:
    // a later load can replace the page.
    const ForumCategoryPage *page = reader && reader->categoryPage() ? &*reader->categoryPage() : nullptr;
    // Names stay in the hash after the page changes, so a category opened once keeps its name in
    // the list. This has to come before the rows and the heading are built, since both look names
    // up here.
    if (page)
        m_categoryNames.insert(page->categoryId(), page->name());
    const QList<qint64> ids = reader && reader->scope() ? reader->scope()->categoryIds() : QList<qint64>();

    QList<ForumCategoryRow> categories;
    if (forum && forum->canBrowse(QStringLiteral("category.read"))) {
        for (qsizetype i = 0; i < ids.size(); ++i)
            categories.append(ForumCategoryRow{ids.at(i), categoryName(ids.at(i), i)});
    }
    m_categories.setItems(categories);

    QList<ForumTopicRow> topics;
    // Without a page the heading keeps its last text; the shown flag tells whether it still
    // applies.
    bool categoryMoved = assign(m_categoryShown, page != nullptr);
    if (page) {
        for (const ForumTopicSummary &topic : page->topics())
            topics.append(ForumTopicRow{topic.topicId(), forumDisplayTitle(topic.title()), forumAuthorOf(topic.author())});
        const qsizetype position = ids.indexOf(page->categoryId());
        categoryMoved |= assign(m_categoryHeading, categoryName(page->categoryId(), position < 0 ? ids.size() : position));
    }
    // A page exists only if there is a controller, which is why the controller is used unchecked
    // after the test for a page.
    const bool start = page && forum->canPost() && forum->allows(QStringLiteral("topic.create"));
    categoryMoved |= assign(m_canStartDiscussion, start);
    // The hint is for a signed-in account that cannot post. An account that can post but lacks
    // "topic.create" gets neither the button nor the hint.
    categoryMoved |= assign(m_showPostHint, page && !start && forum->signedIn() && !forum->canPost());
    categoryMoved |= assign(m_firstPageShown, page && reader->categoryOffset() > 0);
    categoryMoved |= assign(m_nextPageShown, page && page->nextOffset().has_value());
    categoryMoved |= assign(m_canReadTopics, forum && forum->canBrowse(QStringLiteral("topic.read")));
    // The rows are replaced before the signal, so a handler that looks at the list finds it in
    // step with the flags.
    m_topics.setItems(topics);
    if (categoryMoved)
        emit categoryChanged();

    QList<ForumDraftRow> drafts;
    if (forum && forum->signedIn()) {
        const QString account = forum->transport()->forumAccountId().value_or(QString());
        for (const ForumDraft &draft : forum->drafts()) {
            // A draft that carries a pending id is left out, so it is not offered for resuming
            // here.
            if (draft.pendingId())
                continue;
            drafts.append(ForumDraftRow{draft.key(), QStringLiteral("Draft: ") + forumActionLabel(draft.operation()),
                                        draft.owner() == account
                                            ? QStringLiteral("Review before sending")
                                            : QStringLiteral("Started with another account; fresh confirmation required")});
        }
    }
    m_drafts.setItems(drafts);

    QList<ForumBlockRow> blocks;
    if (forum) {
        QStringList ids = forum->recentBlocks().values();
        // Sorted so that the rows keep the same order from one update to the next, whatever order
        // the collection yields.
        ids.sort();
        for (const QString &id : ids)
            blocks.append(ForumBlockRow{id});
    }
    m_blocks.setItems(blocks);
}

// Replaces sections already held. Category labels depend on them, so the rows and the heading are
// rebuilt at once instead of at the controller's next notification.
void ForumScreenState::setSections(const DailyForumSections &sections)
{
    m_sections = sections;
    emit daySectionsChanged();
    update();
}

void ForumScreenState::setDaySections(const ForumDaySections &given)
{
    // An empty value is ignored and does not clear sections already held.
    if (given.sections)
        setSections(*given.sections);
}

// Starts two independent pieces of work. Failures of the controller's start-up go through run()
// and are shown, while a failed section fetch is swallowed. Sections set beforehand save the
// fetch, so an opener must set them before this call.
void ForumScreenState::start()
{
    run("forum start", [this]() -> QCoro::Task<> {
        if (ForumController *forum = controller())
            co_await forum->initialize();
    });
    if (m_sections)
        return;
    // A failed fetch leaves the categories named from their pages.
    QPointer<ForumScreenState> self(this);
    QPointer<ForumLink> from(link());
    startGuarded("forum sections", [self, from]() -> QCoro::Task<> {
        std::optional<DailyForumSections> fetched;
        if (!from)
            co_return;
        try {
            QCoro::Task<std::optional<DailyForumSections>> fetching = from->fetchSections();
            fetched = co_await std::move(fetching);
        } catch (...) {
            co_return;
        }
        // The screen may have gone during the fetch, and sections may have been set meanwhile;
        // those win over the fetched ones.
        if (self && fetched && !self->m_sections)
            self->setSections(*fetched);
    });
}

void ForumScreenState::refresh()
{
    run("forum refresh", [this]() -> QCoro::Task<> {
        if (ForumController *forum = controller())
            co_await forum->refresh();
    });
}

// A request made while the reader is busy is dropped, not queued. The load starts at offset 0,
// which is also how firstPage() gets back to the beginning.
void ForumScreenState::openCategory(qint64 categoryId)
{
    ForumController *forum = controller();
    if (!forum || forum->reader()->busy())
        return;
    run("forum category", [forum, categoryId]() -> QCoro::Task<> { co_await forum->openCategory(categoryId, 0); });
}

void ForumScreenState::firstPage()
{
    ForumController *forum = controller();
    if (forum && forum->reader()->categoryPage())
        openCategory(forum->reader()->categoryPage()->categoryId());
}

void ForumScreenState::nextPage()
{
    ForumController *forum = controller();
    if (!forum || forum->reader()->busy() || !forum->reader()->categoryPage())
        return;
    const ForumCategoryPage &page = *forum->reader()->categoryPage();
    if (!page.nextOffset())
        return;
    // The id and the offset are copied into the closure, because the load can replace the page
    // they were read from.
    run("forum category page", [forum, id = page.categoryId(), offset = *page.nextOffset()]() -> QCoro::Task<> {
        co_await forum->openCategory(id, offset);
    });
}

// The category is read before the load starts, so the signal carries the one the discussion was
// opened from. The id check after the load matters because the reader may still hold an earlier
// discussion, which must not pass for the requested one.
void ForumScreenState::readTopic(qint64 topicId)
{
    ForumController *forum = controller();
    if (!forum || forum->reader()->busy() || !forum->reader()->categoryPage())
        return;
    const qint64 categoryId = forum->reader()->categoryPage()->categoryId();
    QPointer<ForumScreenState> self(this);
    run("forum topic", [self, forum, categoryId, topicId]() -> QCoro::Task<> {
        co_await forum->openTopic(categoryId, topicId, 0);
        // A failed load stays here; the status block shows why.
        if (self && forum->reader()->topicPage() && forum->reader()->topicPage()->topicId() == topicId)
            emit self->topicReady(categoryId, topicId);
    });
}

void ForumScreenState::startDiscussion()
{
    ForumController *forum = controller();
    if (!forum || !m_canStartDiscussion || forum->busy() || !forum->reader()->categoryPage())
        return;
    const qint64 categoryId = forum->reader()->categoryPage()->categoryId();
    ForumJson body = ForumJson::object();
    body["category_id"] = categoryId;
    body["title"] = "";
    body["content"] = "";
    // The key holds the category, so category 12 gives "create:12" and a second start there uses
    // the same draft key.
    emit editorRequested(forumEditorRequest(link(), QStringLiteral("create:") + QString::number(categoryId),
                                            QStringLiteral("topic.create"), body));
}

// The first draft with the key decides, and an unknown key does nothing. Profile drafts go to the
// profile page, since the editor request is meant for the other operations.
void ForumScreenState::resumeDraft(const QString &draftKey)
{
    ForumController *forum = controller();
    if (!forum)
        return;
    for (const ForumDraft &draft : forum->drafts()) {
        if (draft.key() != draftKey)
            continue;
        if (draft.operation().startsWith(QLatin1String("profile.")))
            emit profileRequested();
        else
            emit editorRequested(forumEditorRequest(link(), draft.key(), draft.operation(), draft.body()));
        return;
    }
}

// Does not touch the list itself: the row goes once the controller's recent blocks change and
// update() runs again.
void ForumScreenState::unblock(const QString &profileId)
{
    ForumController *forum = controller();
    if (!forum || forum->busy())
        return;
    run("forum unblock", [this, forum, profileId]() -> QCoro::Task<> {
        co_await forumBlock(*prompts(), forum, profileId, true);
    });
}
