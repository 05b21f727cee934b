/*
 * Declares the QML-facing state of a discussion screen and the row type its list is made of. The
 * two ids come in from QML and share discussionChanged, while the values derived from the page are
 * cached members that share pageChanged, so one signal refreshes every binding on them. Posts
 * travel separately through a list model that announces its own changes. Actions name a post by id
 * and not by row, so the id still means the same post after the list has changed.
 */
#pragma once

// One page of a discussion's posts, with paging, a reply for the signed-in
// person and the actions on single posts. It never loads its topic on its
// own at opening: it shows the reader's topic page when that page is this
// discussion's.

#include "screens/forum/forum_screen_base.h"
#include "screens/forum/forum_views.h"
#include "services/forum/forum_commands.h"

class ForumPostRow {
    Q_GADGET
    Q_PROPERTY(qint64 postId MEMBER postId)
    Q_PROPERTY(ForumAuthorValue author MEMBER author)
    Q_PROPERTY(QString posted MEMBER posted)
    Q_PROPERTY(QString html MEMBER html)
    Q_PROPERTY(bool canEdit MEMBER canEdit)
    Q_PROPERTY(bool canDelete MEMBER canDelete)
    Q_PROPERTY(bool canReport MEMBER canReport)
    Q_PROPERTY(bool canBlock MEMBER canBlock)
public:
    qint64 postId = 0;
    ForumAuthorValue author;
    // Finished text and not a time, so it does not age by itself: the row has to be rebuilt for
    // the label to move on.
    QString posted;
    QString html;
    // The four permissions start as false, so a row that nobody fills in offers no action.
    bool canEdit = false;
    bool canDelete = false;
    bool canReport = false;
    bool canBlock = false;
    // Compares every member, the author included, so rows that differ only in their posted text
    // are unequal. A field added later joins the comparison by itself.
    bool operator==(const ForumPostRow &) const = default;
};

class ForumTopicState : public ForumScreenBase {
    Q_OBJECT
    QML_ELEMENT
    // Numbers in QML: ids stay below 2^53.
    Q_PROPERTY(double categoryId READ categoryId WRITE setCategoryId NOTIFY discussionChanged)
    Q_PROPERTY(double topicId READ topicId WRITE setTopicId NOTIFY discussionChanged)
    Q_PROPERTY(bool pageShown READ pageShown NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(bool canReload READ canReload NOTIFY pageChanged)
    Q_PROPERTY(bool signInToReply READ signInToReply NOTIFY pageChanged)
    Q_PROPERTY(bool canReply READ canReply NOTIFY pageChanged)
    Q_PROPERTY(bool nextPageShown READ nextPageShown NOTIFY pageChanged)
    Q_PROPERTY(ValueListModelBase *posts READ posts CONSTANT)
public:
    explicit ForumTopicState(QObject *parent = nullptr);

    // A double holds each whole number exactly up to 2^53 = 9007199254740992; an id of
    // 9007199254740993 would come back as its neighbour ending in 992.
    double categoryId() const { return double(m_categoryId); }
    void setCategoryId(double id);
    double topicId() const { return double(m_topicId); }
    void setTopicId(double id);
    bool pageShown() const { return m_pageShown; }
    QString title() const { return m_title; }
    bool canReload() const { return m_canReload; }
    bool signInToReply() const { return m_signInToReply; }
    bool canReply() const { return m_canReply; }
    bool nextPageShown() const { return m_nextPageShown; }
    // The model is a member, so the pointer stays the same for the life of this object and must
    // not be used after it.
    ValueListModelBase *posts() { return &m_posts; }
    const ValueListModel<ForumPostRow> &postRows() const { return m_posts; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void writeReply();
    Q_INVOKABLE void editPost(qint64 postId);
    Q_INVOKABLE void reportPost(qint64 postId);
    Q_INVOKABLE void deletePost(qint64 postId);
    Q_INVOKABLE void blockAuthor(qint64 postId);

signals:
    void discussionChanged();
    void pageChanged();
    void editorRequested(const ForumEditorRequest &request);
    // The whole discussion went: the screen closes.
    void closeRequested();

protected:
    void update() override;

private:
    const ForumTopicPage *page() const;
    // Returns a copy, which stays usable when the page it came from is replaced, unlike the
    // pointer from page().
    std::optional<ForumPost> post(qint64 postId) const;

    qint64 m_categoryId = 0;
    qint64 m_topicId = 0;
    bool m_pageShown = false;
    QString m_title;
    bool m_canReload = false;
    bool m_signInToReply = false;
    bool m_canReply = false;
    bool m_nextPageShown = false;
    ValueListModel<ForumPostRow> m_posts;
};

// What deleting `post` of `page` removes.
ForumDeletion forumDeletionOf(const ForumController &controller, const ForumTopicPage &page, const ForumPost &post);
