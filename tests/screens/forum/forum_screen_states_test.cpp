// The forum screens' states against the loopback forum service: browsing
// publicly with paging, the discussion page's posts and their actions, the
// editor's draft, sending and leaving, and the prompts in between.
#include "screens/forum/forum_editor_state.h"
#include "screens/forum/forum_guidelines_state.h"
#include "screens/forum/forum_screen_state.h"
#include "screens/forum/forum_topic_state.h"

#include "support/forum_day_sections.h"
#include "support/forum_world.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the rows, so comparing the result checks the sorting as well as the titles.
QStringList titlesOf(const ValueListModel<ForumTopicRow> &rows)
{
    QStringList titles;
    for (const ForumTopicRow &row : rows.items())
        titles.append(row.title);
    return titles;
}

// A request carries its body as JSON text. Parsing it lets the tests compare values without
// depending on spacing or the order of keys.
ForumJson bodyOf(const ForumEditorRequest &request)
{
    return ForumJson::parse(request.body.toStdString());
}

} // namespace

class ForumScreensTest : public ForumWorld {
public:
    // The home page once the controller has started and shows category 7.
    std::unique_ptr<ForumScreenState> openHome()
    {
        auto home = std::make_unique<ForumScreenState>();
        home->setDeps({.link = link.get()});
        home->start();
        EXPECT_TRUE(spinUntil([&home] { return home->categoryShown() && !home->readerBusy(); }));
        return home;
    }

    // The discussion page of topic 71, loaded as the home page does.
    std::unique_ptr<ForumTopicState> openTopic(qint64 topicId = 71, qint64 categoryId = 7)
    {
        // The controller reads the discussion first, and the state receives its ids separately.
        // The state shows the reader's page only while its own ids match that page, so a test can
        // change either side to see the page disappear.
        waitForTask(controller->initialize());
        waitForTask(controller->openTopic(7, topicId, 0));
        auto topic = std::make_unique<ForumTopicState>();
        // As QML makes it: its services first, then its properties.
        topic->setDeps({.link = link.get()});
        topic->setProperty("categoryId", categoryId);
        topic->setProperty("topicId", topicId);
        return topic;
    }

    // Answers every confirmation with `answer` as it is asked.
    void answerPrompts(ForumScreenBase &screen, bool answer)
    {
        // The queued connection delays the answer until the signal's emission has returned, so it
        // takes effect only when a test spins the event loop.
        QObject::connect(screen.prompts(), &ForumPrompts::confirmRequested, screen.prompts(),
                         [&screen, answer] { screen.prompts()->answer(answer); }, Qt::QueuedConnection);
    }

    // The key, operation and body are set before start(), which stores the draft under that key.
    // The editor is returned without waiting for that save, so tests wait for lastSave() or for
    // the controller's drafts themselves.
    std::unique_ptr<ForumEditorState> openEditor(const ForumEditorRequest &request)
    {
        auto editor = std::make_unique<ForumEditorState>();
        editor->setDeps({.link = link.get()});
        editor->setProperty("draftKey", request.draftKey);
        editor->setProperty("operation", request.operation);
        editor->setProperty("initialBody", request.body);
        editor->start();
        return editor;
    }

    // Goes through forumEditorRequest() with the link, so the gated flag reflects whether the
    // guidelines were agreed to at the moment of the call. A request built earlier keeps its old
    // flag.
    ForumEditorRequest request(const char *key, const char *operation, const char *body)
    {
        return forumEditorRequest(link.get(), QString::fromLatin1(key), QString::fromLatin1(operation), forumJson(body));
    }
};

TEST_F(ForumScreensTest, WithoutAForumServiceTheHomeIsTheClosedForumPage)
{
    controller->dispose();
    controller = makeController(false);
    // The link holds the controller it was made with, so it has to be rebuilt around the new one.
    // Replacing only the fixture's controller would leave the home page on the disposed one.
    link = std::make_unique<ForumLink>(
        ForumLink::Parts{.controller = controller, .preferences = preferences, .launcher = {}, .clock = clock});
    ForumScreenState home;
    home.setDeps({.link = link.get()});
    home.start();
    EXPECT_FALSE(home.available());
    EXPECT_EQ(home.pageKind(), "unavailable");
    EXPECT_EQ(home.title(), "Forum");
    EXPECT_EQ(home.categories()->rowCount(), 0);
    // With no service the page is decided locally: start() sends no request.
    EXPECT_TRUE(forum.requests().isEmpty());
}

TEST_F(ForumScreensTest, AClosedForumShowsTheClosedCardUntilItOpens)
{
    publicReads = false;
    ForumScreenState home;
    home.setDeps({.link = link.get()});
    home.start();
    ASSERT_TRUE(spinUntil([&home] { return home.pageKind() == QLatin1String("closed"); }));
    EXPECT_EQ(home.title(), "Community forum");

    publicReads = true;
    // The same state moves from the closed card to the forum by reading again, so the page need
    // not be rebuilt when the forum opens.
    home.refresh();
    ASSERT_TRUE(spinUntil([&home] { return home.categoryShown() && !home.readerBusy(); }));
    EXPECT_EQ(home.pageKind(), "forum");
}

TEST_F(ForumScreensTest, BrowsesCategoriesPageByPagePublicly)
{
    auto home = openHome();
    EXPECT_EQ(home->categoryHeading(), "Recipes");
    // A discussion without a usable title still gets its row, under a placeholder text.
    EXPECT_EQ(titlesOf(home->topicRows()), QStringList({"Lentil ideas", "Discussion title unavailable"}));
    EXPECT_EQ(home->topicRows().at(0).author.name, "Bea");
    EXPECT_TRUE(home->nextPageShown());
    EXPECT_FALSE(home->firstPageShown());
    EXPECT_FALSE(home->canStartDiscussion());
    EXPECT_FALSE(home->showPostHint());
    EXPECT_FALSE(home->canShowProfile());
    // Categories never shown are named by their place.
    ASSERT_EQ(home->categoryRows().count(), 2);
    EXPECT_EQ(home->categoryRows().at(0).label, "Recipes");
    // Category 9 has not been read yet, so its label is made from its place, second in the list.
    // Once it has been opened below, the label becomes its own name, "Quiet corner".
    EXPECT_EQ(home->categoryRows().at(1).label, "Discussions 2");

    home->nextPage();
    ASSERT_TRUE(spinUntil([&home] { return home->firstPageShown() && !home->readerBusy(); }));
    EXPECT_EQ(titlesOf(home->topicRows()), QStringList({"Tofu & tempeh"}));
    EXPECT_FALSE(home->nextPageShown());

    home->openCategory(9);
    // A second tap while the page loads does nothing.
    home->openCategory(7);
    // Waits for the heading of category 9. Had the second tap been taken up, the page would have
    // ended on category 7 and "Recipes".
    ASSERT_TRUE(spinUntil([&home] { return home->categoryHeading() == QLatin1String("Quiet corner") && !home->readerBusy(); }));
    EXPECT_EQ(home->topics()->rowCount(), 0);
    EXPECT_EQ(home->categoryRows().at(1).label, "Quiet corner");

    home->firstPage();
    ASSERT_TRUE(spinUntil([&home] { return !home->readerBusy(); }));
    // The spy is made before readTopic(), so it cannot miss the signal.
    QSignalSpy ready(home.get(), &ForumScreenState::topicReady);
    home->openCategory(7);
    ASSERT_TRUE(spinUntil([&home] { return home->topics()->rowCount() == 2 && !home->readerBusy(); }));
    home->readTopic(71);
    ASSERT_TRUE(ready.wait());
    // The signal carries the category first and the discussion second.
    EXPECT_EQ(ready.first(), QVariantList({7, 71}));
}

TEST_F(ForumScreensTest, TheDaysSectionsNameTheirCategoriesWhetherGivenOrFetched)
{
    struct Case {
        const char *name;
        bool given;
        bool fetched; // the fetch answers (else it fails)
        QStringList labels;
    };
    // When the fetch fails, the names fall back to what the forum itself gives: the loaded
    // category's own name, and a label by place for the one not yet read.
    const Case cases[] = {
        {"given", true, false, {"Daily discussions", "Nutrition & Health"}},
        {"fetched", false, true, {"Daily discussions", "Nutrition & Health"}},
        {"fetch fails", false, false, {"Recipes", "Discussions 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int fetches = 0;
        // A separate link over the fixture's controller, because the shared link is made without a
        // fetch function of the test's choosing.
        ForumLink fetching(ForumLink::Parts{
            .controller = controller, .preferences = preferences, .launcher = {}, .clock = clock,
            .fetchSections = [&fetches, answers = c.fetched]() -> QCoro::Task<std::optional<DailyForumSections>> {
                ++fetches;
                // This lambda is not a coroutine itself, as it has no co_ keyword of its own. The
                // exception therefore leaves the call directly, before a task exists, and the code
                // that calls the fetch has to cope with that.
                if (!answers)
                    throw std::runtime_error("no daily answer");
                // The inner lambda is the coroutine. It captures nothing, so its task does not
                // depend on the temporary lambda object, which is gone once this statement ends.
                return []() -> QCoro::Task<std::optional<DailyForumSections>> { co_return forumDaySections(); }();
            }});
        ForumScreenState home;
        home.setDeps({.link = &fetching});
        // Given before start(), the sections make the fetch unnecessary, which the count of 0
        // below confirms.
        if (c.given)
            home.setSections(forumDaySections());
        home.start();
        ASSERT_TRUE(spinUntil([&home, &c] {
            return home.categoryShown() && !home.readerBusy() && home.categoryRows().count() == 2
                && home.categoryRows().at(1).label == c.labels.at(1);
        }));
        EXPECT_EQ(home.categoryHeading(), c.labels.at(0));
        EXPECT_EQ(home.categoryRows().at(0).label, c.labels.at(0));
        // A fetch that fails is tried once and not repeated while the page loads.
        EXPECT_EQ(fetches, c.given ? 0 : 1);
    }
}

TEST_F(ForumScreensTest, SignedInTheHomeOffersWritingAndKeepsDrafts)
{
    auto home = openHome();
    // Signs in after the home page is open, so the page has to follow the change of account
    // without being started again.
    signIn();
    ASSERT_TRUE(spinUntil([&home] { return home->canStartDiscussion(); }));
    EXPECT_TRUE(home->canShowProfile());
    EXPECT_TRUE(home->showLocalSaving());

    QSignalSpy editor(home.get(), &ForumScreenState::editorRequested);
    home->startDiscussion();
    ASSERT_EQ(editor.count(), 1);
    // takeFirst() also removes the entry, so the count is back to 0 and the later check for 1 sees
    // only the resumed draft.
    const auto first = editor.takeFirst().first().value<ForumEditorRequest>();
    EXPECT_EQ(first.draftKey, "create:7");
    EXPECT_EQ(first.operation, "topic.create");
    // A new discussion starts with its title and content present but empty, not left out.
    EXPECT_EQ(bodyOf(first), forumJson(R"({"category_id":7,"title":"","content":""})"));
    EXPECT_TRUE(first.gated);

    // A stored draft comes back as a card and reopens its editor.
    waitForTask(controller->updateDraft(QStringLiteral("reply:71"), QStringLiteral("topic.reply"),
                                        forumJson(R"({"category_id":7,"topic_id":71,"content":"Half done"})")));
    ASSERT_TRUE(spinUntil([&home] { return home->draftRows().count() == 1; }));
    EXPECT_EQ(home->draftRows().at(0).title, "Draft: Reply");
    EXPECT_EQ(home->draftRows().at(0).subtitle, "Review before sending");
    // Agreeing before the draft is resumed is what makes the second request ungated. The first one
    // was built earlier and was gated.
    link->acceptGuidelines();
    home->resumeDraft(QStringLiteral("reply:71"));
    ASSERT_EQ(editor.count(), 1);
    const auto resumed = editor.takeFirst().first().value<ForumEditorRequest>();
    EXPECT_EQ(bodyOf(resumed).at("content"), "Half done");
    EXPECT_FALSE(resumed.gated);
}

TEST_F(ForumScreensTest, PostsOfferActionsByWhoWroteThem)
{
    auto topic = openTopic();
    ASSERT_TRUE(topic->pageShown());
    EXPECT_EQ(topic->title(), "Lentil ideas");
    ASSERT_EQ(topic->postRows().count(), 2);
    EXPECT_EQ(topic->postRows().at(0).posted, "Posted 5 min ago");
    EXPECT_TRUE(topic->nextPageShown());
    EXPECT_FALSE(topic->canReply());

    struct Expect {
        bool edit, del, report, block;
    };
    // The lambda returns nothing, so ASSERT_EQ may be used in it. A wrong row count ends just this
    // call and keeps the loop from reading past the rows; the test itself goes on.
    const auto check = [&topic](std::initializer_list<Expect> expected) {
        ASSERT_EQ(topic->postRows().count(), qsizetype(expected.size()));
        int row = 0;
        for (const Expect &e : expected) {
            SCOPED_TRACE(row);
            const ForumPostRow &post = topic->postRows().at(row++);
            EXPECT_EQ(post.canEdit, e.edit);
            EXPECT_EQ(post.canDelete, e.del);
            EXPECT_EQ(post.canReport, e.report);
            EXPECT_EQ(post.canBlock, e.block);
        }
    };
    // Signed out: reading only.
    check({{false, false, false, false}, {false, false, false, false}});

    signIn();
    ASSERT_TRUE(spinUntil([&topic] { return topic->canReply(); }));
    // The person's own post, then another author's.
    check({{true, true, false, false}, {false, false, true, true}});

    // A post by an unavailable author can be reported, not blocked.
    waitForTask(controller->openTopic(7, 73, 0));
    // The controller already holds discussion 73, so moving the state's id to 73 makes the two
    // match again and the rows appear.
    topic->setProperty("topicId", 73);
    check({{false, false, true, false}});

    // The reader's page of another category is not this discussion.
    topic->setProperty("categoryId", 8);
    EXPECT_FALSE(topic->pageShown());
    EXPECT_EQ(topic->posts()->rowCount(), 0);
}

TEST_F(ForumScreensTest, PagingAndAnEmptyDiscussion)
{
    auto topic = openTopic();
    topic->nextPage();
    // The second page is the last one, so the link to a next page goes away. Post 3 follows posts
    // 1 and 2 of the first page.
    ASSERT_TRUE(spinUntil([&topic] { return !topic->nextPageShown() && !topic->readerBusy(); }));
    ASSERT_EQ(topic->postRows().count(), 1);
    EXPECT_EQ(topic->postRows().at(0).postId, 3);
    // Reloading goes back to the first page instead of reading the second one again, hence the
    // next-page link and the two posts.
    topic->reload();
    ASSERT_TRUE(spinUntil([&topic] { return topic->nextPageShown() && !topic->readerBusy(); }));
    EXPECT_EQ(topic->postRows().count(), 2);

    // Two discussion states now share one controller, whose reader holds a single discussion page
    // at a time.
    auto empty = openTopic(72);
    EXPECT_TRUE(empty->pageShown());
    EXPECT_EQ(empty->posts()->rowCount(), 0);
    // Opening 72 replaced the reader's page: 71 is no longer shown.
    EXPECT_FALSE(topic->pageShown());
}

TEST_F(ForumScreensTest, ReplyEditAndReportStartFromTheRightBodies)
{
    // Editing starts from plain text made out of this markup: the bold tags vanish, the list
    // follows the paragraph after an empty line, and the item gets a bullet. The result is "Try
    // red lentils.", an empty line and "• soak".
    firstPostHtml = "<p>Try <b>red</b> lentils.</p><ul><li>soak</li></ul>";
    auto topic = openTopic();
    signIn();
    ASSERT_TRUE(spinUntil([&topic] { return topic->canReply(); }));
    QSignalSpy editor(topic.get(), &ForumTopicState::editorRequested);
    topic->writeReply();
    topic->editPost(1);
    topic->reportPost(2);
    topic->editPost(2); // not the person's post
    // Four calls give three requests, because the refused edit raises no signal. The requests are
    // read at once, without spinning the loop.
    ASSERT_EQ(editor.count(), 3);
    const auto reply = editor.at(0).first().value<ForumEditorRequest>();
    EXPECT_EQ(reply.draftKey, "reply:71");
    EXPECT_EQ(bodyOf(reply), forumJson(R"({"category_id":7,"topic_id":71,"content":""})"));
    const auto edit = editor.at(1).first().value<ForumEditorRequest>();
    EXPECT_EQ(edit.draftKey, "edit:1");
    EXPECT_EQ(bodyOf(edit), forumJson(R"({"category_id":7,"post_id":1,"content":"Try red lentils.\n\n• soak"})"));
    const auto report = editor.at(2).first().value<ForumEditorRequest>();
    EXPECT_EQ(report.draftKey, "report:2");
    EXPECT_EQ(bodyOf(report), forumJson(R"({"category_id":7,"post_id":2,"reason":""})"));
    EXPECT_FALSE(report.gated);
    EXPECT_TRUE(reply.gated);
}

TEST_F(ForumScreensTest, AnOverlongPostIsEditedFromAnEmptyText)
{
    // A text this long is not offered for editing. The editor starts empty instead of with a
    // shortened copy, which would look like the whole post and lose the rest once sent.
    firstPostHtml = "<p>" + std::string(16385, 'a') + "</p>";
    auto topic = openTopic();
    signIn();
    // Waits until the row itself allows editing. editPost() on a row without that right does
    // nothing, so calling it too early would leave the spy empty.
    ASSERT_TRUE(spinUntil([&topic] { return topic->postRows().count() == 2 && topic->postRows().at(0).canEdit; }));
    QSignalSpy editor(topic.get(), &ForumTopicState::editorRequested);
    topic->editPost(1);
    ASSERT_EQ(editor.count(), 1);
    EXPECT_EQ(bodyOf(editor.first().first().value<ForumEditorRequest>()).at("content"), "");
}

TEST_F(ForumScreensTest, BlockingAsksFirstAndDecliningSendsNothing)
{
    auto topic = openTopic();
    signIn();
    // With saving already on, the prompt holds the plain question. When it is off, the message
    // also explains the copy kept on the device, as the reply test further down shows.
    waitForTask(controller->enableLocalSaving());
    ASSERT_TRUE(spinUntil([&topic] { return topic->postRows().count() == 2 && topic->postRows().at(1).canBlock; }));
    QSignalSpy asked(topic->prompts(), &ForumPrompts::confirmRequested);
    topic->blockAuthor(2);
    // No automatic answer is connected yet, so the prompt stays open and its texts can be read
    // before it is declined.
    ASSERT_TRUE(spinUntil([&asked] { return asked.count() == 1; }));
    EXPECT_EQ(topic->prompts()->title(), "Block this person?");
    EXPECT_EQ(topic->prompts()->message(), "You will stop seeing their posts.");
    EXPECT_EQ(topic->prompts()->confirmLabel(), "Block");
    topic->prompts()->answer(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(commands.isEmpty());

    // A block confirmed later must arrive; once it has, it is the only
    // command the server got, so the declined one was never sent.
    answerPrompts(*topic, true);
    topic->blockAuthor(2);
    // Waits for the effect in the controller, not just for the command, so the block has been
    // taken in by the time the commands are compared.
    ASSERT_TRUE(spinUntil([this] { return controller->recentBlocks().contains(QString::fromLatin1(kOther)); }));
    EXPECT_EQ(commands, QStringList({"command user.block"}));
}

TEST_F(ForumScreensTest, DeletingTheFirstPostOfALongerDiscussionKeepsItOpen)
{
    signIn();
    waitForTask(controller->enableLocalSaving());
    // Has to be set before openTopic(), when the page is served.
    firstPostHtml = "<p>Mine</p>";
    auto topic = openTopic();
    ASSERT_TRUE(topic->pageShown());
    const ForumTopicPage &page = *controller->reader()->topicPage();
    // The kind of deletion depends on the post's place: the first post with others after it is
    // firstPost, a later one is reply. The kind decides what the prompt says and whether the page
    // stays open.
    EXPECT_EQ(forumDeletionOf(*controller, page, page.posts().at(0)), ForumDeletion::firstPost);
    EXPECT_EQ(forumDeletionOf(*controller, page, page.posts().at(1)), ForumDeletion::reply);

    QSignalSpy closed(topic.get(), &ForumTopicState::closeRequested);
    QSignalSpy asked(topic->prompts(), &ForumPrompts::confirmRequested);
    answerPrompts(*topic, true);
    topic->deletePost(1);
    // Waits for the send and for the reading that follows it, so the checks below see the
    // discussion after it was read again.
    ASSERT_TRUE(spinUntil([this, &topic] { return commands.size() == 1 && !topic->busy() && !topic->readerBusy(); }));
    EXPECT_EQ(topic->prompts()->title(), "Delete this post?");
    EXPECT_EQ(topic->prompts()->message(),
              "Your post and the discussion title are replaced with a deletion notice. The replies stay.");
    // The first post of a longer discussion: the discussion stays open and is read again.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(topic->pageShown());
}

TEST_F(ForumScreensTest, EditorStoresTheDraftOnOpeningAndOnEveryChange)
{
    signIn();
    auto editor = openEditor(request("reply:71", "topic.reply", R"({"category_id":7,"topic_id":71,"content":""})"));
    // The draft is stored on opening, before a letter is typed, with the empty content it was
    // given.
    ASSERT_TRUE(spinUntil([this] { return controller->drafts().size() == 1; }));
    EXPECT_EQ(controller->drafts().front().body(), forumJson(R"({"category_id":7,"topic_id":71,"content":""})"));
    EXPECT_EQ(editor->pageTitle(), "Reply");
    EXPECT_FALSE(editor->locked());
    EXPECT_EQ(editor->sendLabel(), "Review before sending");
    const qint64 revision = controller->drafts().front().revision();
    editor->editText(QStringLiteral("G"));
    editor->editText(QStringLiteral("Gr"));
    EXPECT_TRUE(waitForTask(editor->lastSave()));
    // Two edits raise the revision by two: each is stored as its own save, even though the second
    // comes before the first was waited for.
    EXPECT_EQ(controller->drafts().front().revision(), revision + 2);
    EXPECT_EQ(controller->drafts().front().body().at("content"), "Gr");
    EXPECT_TRUE(editor->unsaved()); // session only

    // Leaving asks while the draft is only in this session; keep editing changes nothing.
    QSignalSpy keep(editor.get(), &ForumEditorState::keepDraftRequested);
    QSignalSpy closed(editor.get(), &ForumEditorState::closeRequested);
    EXPECT_FALSE(editor->canLeaveFreely());
    editor->leave();
    ASSERT_TRUE(spinUntil([&keep] { return keep.count() == 1; }));
    // An empty answer means to keep editing. The draft stays in the session only, so the next
    // leave() asks again.
    editor->answerKeep(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 0);

    // Saving on the device keeps it after leaving; the same key finds it again.
    answerPrompts(*editor, true);
    editor->leave();
    // The spy still holds the first question, so the second one brings its count to 2.
    ASSERT_TRUE(spinUntil([&keep] { return keep.count() == 2; }));
    editor->answerKeep(QStringLiteral("save"));
    // Once the saved draft has closed the page, that is the only close: keep
    // editing closed nothing.
    ASSERT_TRUE(spinUntil([&] { return closed.count() >= 1 && controller->localSaving() && !editor->unsaved(); }));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(controller->localSaving());
    editor.reset();
    auto again = openEditor(request("reply:71", "topic.reply", R"({"category_id":7,"topic_id":71,"content":""})"));
    // The request came with empty content, yet the editor shows "Gr": a draft stored under the key
    // takes precedence over the request's body.
    EXPECT_EQ(again->text(), "Gr");
    // Leaving is free once the draft is held on the device. leave() then closes straight away
    // without a prompt, so the count is read without spinning the loop.
    ASSERT_TRUE(spinUntil([&again] { return again->canLeaveFreely(); }));
    QSignalSpy closedAgain(again.get(), &ForumEditorState::closeRequested);
    again->leave();
    EXPECT_EQ(closedAgain.count(), 1);
}

TEST_F(ForumScreensTest, EditorSignedOutIsLockedAndItsSaveFails)
{
    auto editor = openEditor(request("create:7", "topic.create", R"({"category_id":7,"title":"","content":""})"));
    EXPECT_TRUE(editor->locked());
    EXPECT_FALSE(editor->sendEnabled());
    EXPECT_TRUE(editor->creating());
    editor->editTitle(QStringLiteral("Soup"));
    // Being locked does not swallow the edit. The save is attempted and reports failure, so the
    // text on the page is known to be unsaved.
    EXPECT_FALSE(waitForTask(editor->lastSave()));
    EXPECT_EQ(editor->saveError(), "The latest text could not be saved. Check text limits, device storage and whether "
                                   "another window changed the saved data. Keep this page open.");
}

TEST_F(ForumScreensTest, ReportReasonsLoadFromTheStoredText)
{
    signIn();
    struct Case {
        const char *stored;
        const char *reason;
        const char *details;
        bool ready;
    };
    // "It is odd" matches no offered reason, so it becomes the details of "Something else" and is
    // ready as it stands. The empty text gives neither a reason nor details and is not ready.
    const Case cases[] = {
        {"Harassment or hate: rude words", "Harassment or hate", "rude words", true},
        {"Off-topic", "Off-topic", "", true},
        {"It is odd", "Something else", "It is odd", true},
        {"", "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ForumJson body = forumJson(R"({"category_id":7,"post_id":2})");
        body["reason"] = c.stored;
        auto editor = openEditor(forumEditorRequest(link.get(), QStringLiteral("report:2"),
                                                    QStringLiteral("post.report"), body));
        EXPECT_EQ(editor->reportReason(), QString::fromLatin1(c.reason));
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.details));
        EXPECT_EQ(editor->ready(), c.ready);
        EXPECT_EQ(editor->sendLabel(), "Review report");
        // The cases share the key "report:2". The save made on opening has to finish before the
        // draft is discarded, or it could store the draft again, and the next case would load this
        // reason instead of its own.
        waitForTask(editor->lastSave());
        editor.reset();
        waitForTask(controller->discardDraft(QStringLiteral("report:2")));
    }
    auto editor = openEditor(request("report:2", "post.report", R"({"category_id":7,"post_id":2,"reason":""})"));
    editor->chooseReason(QStringLiteral("Something else"));
    EXPECT_EQ(editor->textLabel(), "Details");
    EXPECT_FALSE(editor->ready());
    editor->editText(QStringLiteral("  spam link  "));
    EXPECT_TRUE(editor->ready());
    // Changing the reason leaves the typed details in place and only changes whether they are
    // required.
    editor->chooseReason(QStringLiteral("Spam or advertising"));
    EXPECT_EQ(editor->textLabel(), "Details (optional)");
    EXPECT_TRUE(waitForTask(editor->lastSave()));
    // The details are trimmed and joined to the reason: "  spam link  " becomes "Spam or
    // advertising: spam link".
    EXPECT_EQ(controller->drafts().back().body().at("reason"), "Spam or advertising: spam link");
}

TEST_F(ForumScreensTest, SendingAReplyAsksConfirmsAndRereadsTheDiscussion)
{
    signIn();
    // Agreeing beforehand keeps the guidelines out of the way, so the prompt for sending is the
    // one under test.
    link->acceptGuidelines();
    auto editor = openEditor(request("reply:71", "topic.reply", R"({"category_id":7,"topic_id":71,"content":""})"));
    editor->editText(QStringLiteral("Green, always."));
    QSignalSpy asked(editor->prompts(), &ForumPrompts::confirmRequested);
    QSignalSpy closed(editor.get(), &ForumEditorState::closeRequested);
    answerPrompts(*editor, true);
    editor->submit();
    ASSERT_TRUE(spinUntil([&closed] { return closed.count() == 1; }));
    // Saving was off: the confirmation tells about the device copy and turns saving on.
    ASSERT_GE(asked.count(), 1);
    EXPECT_EQ(editor->prompts()->title(), "Publish this reply?");
    EXPECT_EQ(editor->prompts()->confirmLabel(), "Confirm and send");
    EXPECT_EQ(editor->prompts()->message(),
              "The forum may publish this text or hold it in its moderation queue. A copy of your text stays on this "
              "device until the forum confirms it. Anyone using this device may be able to read it.");
    EXPECT_TRUE(controller->localSaving());
    EXPECT_EQ(commands, QStringList({"command topic.reply"}));
    EXPECT_EQ(sentBodies.first(), forumJson(R"({"category_id":7,"topic_id":71,"content":"Green, always."})"));
    // The discussion was not opened in this test, so a page for 71 in the reader shows that the
    // send itself caused the reading. It may end after the editor has closed, so it is waited for.
    EXPECT_TRUE(spinUntil([this] {
        return controller->reader()->topicPage() && controller->reader()->topicPage()->topicId() == 71;
    }));
    // A confirmed send removes the draft, so the same reply cannot be taken up again.
    EXPECT_TRUE(controller->drafts().empty());
}

TEST_F(ForumScreensTest, AnUnconfirmedSendKeepsTheEditorOpenAndLocked)
{
    signIn();
    link->acceptGuidelines();
    waitForTask(controller->enableLocalSaving());
    // Makes the server take the next command without settling it, so the request remains pending.
    // It must be set before submit().
    holdNextCommand = true;
    auto editor = openEditor(request("create:7", "topic.create", R"({"category_id":7,"title":"","content":""})"));
    editor->editTitle(QStringLiteral("Lentil soup"));
    editor->editText(QStringLiteral("Red or green?"));
    QSignalSpy closed(editor.get(), &ForumEditorState::closeRequested);
    answerPrompts(*editor, true);
    editor->submit();
    ASSERT_TRUE(spinUntil([this, &editor] { return commands.size() == 1 && !editor->sending(); }));
    EXPECT_EQ(closed.count(), 0);
    // With the outcome unknown, the editor stays locked. Unlocking it would let the person send
    // the same text twice.
    EXPECT_TRUE(editor->locked());
    EXPECT_EQ(editor->sendLabel(), "Original request unresolved");
    ASSERT_EQ(editor->pendingRows().count(), 1);
    EXPECT_EQ(editor->pendingRows().at(0).heading, "New discussion: Sending…");
    // Declining a send (as the guidelines gate would) sends nothing more.
    EXPECT_EQ(commands, QStringList({"command topic.create"}));
}

// Sending a reply without the agreement shows the guidelines and waits: once
// agreed the send goes on and the reply is sent once; left without agreeing,
// nothing is sent. Reports never ask.
TEST_F(ForumScreensTest, SendingWithoutTheAgreementWaitsForItThenSendsOnce)
{
    signIn();
    // Declining has to come first. Agreeing is stored in the preferences shared by both rounds, so
    // in the other order the guidelines would not be asked for the second time.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        auto editor = openEditor(request("reply:71", "topic.reply", R"({"category_id":7,"topic_id":71,"content":""})"));
        editor->editText(QStringLiteral("Hello"));
        ForumPrompts *prompts = editor->prompts();
        QSignalSpy gate(prompts, &ForumPrompts::guidelinesRequested);
        QSignalSpy closed(editor.get(), &ForumEditorState::closeRequested);
        QObject::connect(prompts, &ForumPrompts::guidelinesRequested, prompts, [this, prompts, agree] {
            // As the guidelines page does: the agreement is stored, then told.
            if (agree) {
                // Uses the guidelines page's own state, so the agreement is stored through the
                // real path before the waiting send is told to go on.
                ForumGuidelinesState page;
                page.setDeps({.link = link.get()});
                page.agree();
            }
            prompts->answerGuidelines(agree);
        }, Qt::QueuedConnection);
        answerPrompts(*editor, true);
        editor->submit();
        ASSERT_TRUE(spinUntil([&] { return gate.count() == 1 && !editor->sending(); }));
        EXPECT_EQ(closed.count(), agree ? 1 : 0);
        // The commands are not cleared between rounds. The list is empty after declining and holds
        // one reply after agreeing, so a send left over from the first round would show up here.
        EXPECT_EQ(commands, agree ? QStringList({"command topic.reply"}) : QStringList());
    }
    EXPECT_EQ(sentBodies.size(), 1);
    EXPECT_EQ(preferences->getInt(QString::fromLatin1(ForumLink::kGuidelinesKey)), 1);

    EXPECT_FALSE(request("reply:71", "topic.reply", "{}").gated);

    // A report never asks, agreed or not.
    auto report = openEditor(request("report:2", "post.report", R"({"category_id":7,"post_id":2,"reason":""})"));
    // Takes the stored agreement away again, so the report below is sent without one and the empty
    // gate spy means something.
    preferences->remove(QString::fromLatin1(ForumLink::kGuidelinesKey));
    report->chooseReason(QStringLiteral("Off-topic"));
    QSignalSpy gate(report->prompts(), &ForumPrompts::guidelinesRequested);
    answerPrompts(*report, true);
    report->submit();
    // The count of 2 is the reply from the loop above plus this report.
    ASSERT_TRUE(spinUntil([&] { return commands.size() == 2 && !report->sending(); }));
    EXPECT_EQ(gate.count(), 0);
    EXPECT_FALSE(request("report:2", "post.report", "{}").gated);
}

TEST_F(ForumScreensTest, StatusShowsOnlyTheSignedInAccountsRequests)
{
    signIn();
    waitForTask(controller->enableLocalSaving());
    holdNextCommand = true;
    ForumJson block = forumJson("{}");
    block["profile_id"] = kOther;
    // A block has no editor and no draft: the request is prepared from its body and submitted
    // directly. As the command is held, it stays pending.
    waitForTask(controller->submit(controller->prepareDirect(QStringLiteral("user.block"), block)));
    ForumScreenState home;
    home.setDeps({.link = link.get()});
    // The home page was not started. The pending requests come from the controller, so the rows
    // are there once the link is set.
    ASSERT_EQ(home.pendingRows().count(), 1);
    EXPECT_EQ(home.pendingRows().at(0).heading, "Block: Sending…");
    EXPECT_TRUE(home.pendingRows().at(0).canCheck);
    EXPECT_FALSE(home.otherAccountRequests());

    waitForTask(account->signOut());
    ASSERT_TRUE(spinUntil([&home] { return !home.signedIn(); }));
    // The request is still held after signing out, but its row is hidden. The page says only that
    // requests of another account exist, without showing what they are.
    EXPECT_EQ(home.pendingRows().count(), 0);
    EXPECT_TRUE(home.otherAccountRequests());
}

// The game server ended the account's session elsewhere, so the forum no
// longer accepts its bearer token: a reply is not reported as sent but kept
// on the device as an unresolved request, and reading again asks for a
// sign-in.
TEST_F(ForumScreensTest, ASessionTheServerEndedIsRefusedAndTheReplyIsKept)
{
    signIn();
    link->acceptGuidelines();
    waitForTask(controller->enableLocalSaving());
    auto editor = openEditor(request("reply:71", "topic.reply", R"({"category_id":7,"topic_id":71,"content":""})"));
    editor->editText(QStringLiteral("Green, always."));
    // Ends the sessions at the server only. The app still believes it is signed in, so submit()
    // goes ahead and the refusal comes from the forum.
    server.endSessionsOf(me());
    QSignalSpy closed(editor.get(), &ForumEditorState::closeRequested);
    answerPrompts(*editor, true);
    editor->submit();
    ASSERT_TRUE(spinUntil([&] { return !refusals.isEmpty() && !editor->sending() && !controller->busy(); }));
    EXPECT_EQ(refusals, QStringList({"401 authentication_required"}));
    // The refused request is recorded among the refusals and not among the commands, so this shows
    // that the forum did not take the reply.
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_EQ(controller->error(), "The outcome could not be confirmed. The original request is saved on this "
                                   "device. Check its receipt instead of sending it again.");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(editor->locked());
    // The text is held twice: in the pending request, whose receipt can be checked, and in the
    // draft. Neither is dropped while the outcome is unconfirmed.
    ASSERT_EQ(controller->pending().size(), 1);
    EXPECT_EQ(controller->pending().first().body().at("content"), "Green, always.");
    ASSERT_EQ(controller->drafts().size(), 1);
    EXPECT_EQ(controller->drafts().front().body().at("content"), "Green, always.");

    waitForTask(controller->refresh());
    // The signed-in read runs beside the public one and may end after it.
    ASSERT_TRUE(spinUntil([&] { return !controller->busy(); }));
    EXPECT_EQ(controller->error(), "Sign in to use the forum.");
    // One refusal for the reply and one for the signed-in read that refresh() started. The public
    // read needs no account and adds none.
    EXPECT_EQ(refusals.size(), 2);
}
