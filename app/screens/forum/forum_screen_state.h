#pragma once

// The forum's home page: one category of discussions at a time with paging,
// the categories to switch to, starting a discussion, the guidelines, undoing
// a block just made and the drafts kept on this device.

#include "screens/forum/forum_screen_base.h"
#include "screens/forum/forum_views.h"

#include "models/forum/forum_records.h"
#include "models/learning/daily_learning.h"

#include <QHash>

class ForumTopicRow {
    Q_GADGET
    Q_PROPERTY(qint64 topicId MEMBER topicId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(ForumAuthorValue author MEMBER author)
public:
    qint64 topicId = 0;
    QString title;
    ForumAuthorValue author;
    bool operator==(const ForumTopicRow &) const = default;
};

class ForumCategoryRow {
    Q_GADGET
    Q_PROPERTY(qint64 categoryId MEMBER categoryId)
    Q_PROPERTY(QString label MEMBER label)
public:
    qint64 categoryId = 0;
    QString label;
    bool operator==(const ForumCategoryRow &) const = default;
};

class ForumDraftRow {
    Q_GADGET
    Q_PROPERTY(QString draftKey MEMBER draftKey)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
public:
    QString draftKey;
    QString title;
    QString subtitle;
    bool operator==(const ForumDraftRow &) const = default;
};

class ForumBlockRow {
    Q_GADGET
    Q_PROPERTY(QString profileId MEMBER profileId)
public:
    QString profileId;
    bool operator==(const ForumBlockRow &) const = default;
};

// The day's forum sections as an opener hands them to the forum page, so
// that the page need not fetch them again.
class ForumDaySections {
    Q_GADGET
    QML_VALUE_TYPE(forumDaySections)
public:
    std::optional<DailyForumSections> sections;
};

class ForumScreenState : public ForumScreenBase {
    Q_OBJECT
    QML_ELEMENT
    // "unavailable" (no forum in this build), "closed" or "forum".
    Q_PROPERTY(QString pageKind READ pageKind NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    // Where the profile was asked for but there is no forum to hold one: why.
    Q_PROPERTY(QString profileUnavailableText READ profileUnavailableText NOTIFY pageChanged)
    Q_PROPERTY(bool canShowProfile READ canShowProfile NOTIFY pageChanged)
    Q_PROPERTY(bool canUnblock READ canUnblock NOTIFY pageChanged)
    Q_PROPERTY(bool categoryShown READ categoryShown NOTIFY categoryChanged)
    Q_PROPERTY(QString categoryHeading READ categoryHeading NOTIFY categoryChanged)
    Q_PROPERTY(bool canStartDiscussion READ canStartDiscussion NOTIFY categoryChanged)
    Q_PROPERTY(bool showPostHint READ showPostHint NOTIFY categoryChanged)
    Q_PROPERTY(bool firstPageShown READ firstPageShown NOTIFY categoryChanged)
    Q_PROPERTY(bool nextPageShown READ nextPageShown NOTIFY categoryChanged)
    Q_PROPERTY(bool canReadTopics READ canReadTopics NOTIFY categoryChanged)
    Q_PROPERTY(ValueListModelBase *topics READ topics CONSTANT)
    Q_PROPERTY(ValueListModelBase *categories READ categories CONSTANT)
    Q_PROPERTY(ValueListModelBase *drafts READ drafts CONSTANT)
    Q_PROPERTY(ValueListModelBase *recentBlocks READ recentBlocks CONSTANT)
    // Set before start() by an opener that holds the day's sections.
    Q_PROPERTY(ForumDaySections daySections READ daySections WRITE setDaySections NOTIFY daySectionsChanged)
public:
    explicit ForumScreenState(QObject *parent = nullptr);

    QString pageKind() const { return m_pageKind; }
    QString title() const { return m_pageKind == QLatin1String("unavailable") ? QStringLiteral("Forum")
                                                                              : QStringLiteral("Community forum"); }
    QString profileUnavailableText() const;
    bool canShowProfile() const { return m_canShowProfile; }
    bool canUnblock() const { return m_canUnblock; }
    bool categoryShown() const { return m_categoryShown; }
    QString categoryHeading() const { return m_categoryHeading; }
    bool canStartDiscussion() const { return m_canStartDiscussion; }
    bool showPostHint() const { return m_showPostHint; }
    bool firstPageShown() const { return m_firstPageShown; }
    bool nextPageShown() const { return m_nextPageShown; }
    bool canReadTopics() const { return m_canReadTopics; }
    ValueListModelBase *topics() { return &m_topics; }
    ValueListModelBase *categories() { return &m_categories; }
    ValueListModelBase *drafts() { return &m_drafts; }
    ValueListModelBase *recentBlocks() { return &m_blocks; }
    const ValueListModel<ForumTopicRow> &topicRows() const { return m_topics; }
    const ValueListModel<ForumCategoryRow> &categoryRows() const { return m_categories; }
    const ValueListModel<ForumDraftRow> &draftRows() const { return m_drafts; }

    // The day's sections, when the opener holds them; otherwise start()
    // fetches them.
    void setSections(const DailyForumSections &sections);
    ForumDaySections daySections() const { return {m_sections}; }
    void setDaySections(const ForumDaySections &given);
    // Once the page is made: the controller's start-up and the sections.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openCategory(qint64 categoryId);
    Q_INVOKABLE void firstPage();
    Q_INVOKABLE void nextPage();
    // Loads the discussion; topicReady when the reader holds it.
    Q_INVOKABLE void readTopic(qint64 topicId);
    Q_INVOKABLE void startDiscussion();
    Q_INVOKABLE void resumeDraft(const QString &draftKey);
    Q_INVOKABLE void unblock(const QString &profileId);

signals:
    void daySectionsChanged();
    void pageChanged();
    void categoryChanged();
    void topicReady(qint64 categoryId, qint64 topicId);
    void editorRequested(const ForumEditorRequest &request);
    void profileRequested();

protected:
    void update() override;

private:
    QString categoryName(qint64 categoryId, qsizetype position) const;

    QString m_pageKind = QStringLiteral("unavailable");
    bool m_canShowProfile = false;
    bool m_canUnblock = false;
    bool m_categoryShown = false;
    QString m_categoryHeading;
    bool m_canStartDiscussion = false;
    bool m_showPostHint = false;
    bool m_firstPageShown = false;
    bool m_nextPageShown = false;
    bool m_canReadTopics = false;
    std::optional<DailyForumSections> m_sections;
    QHash<qint64, QString> m_categoryNames;
    ValueListModel<ForumTopicRow> m_topics;
    ValueListModel<ForumCategoryRow> m_categories;
    ValueListModel<ForumDraftRow> m_drafts;
    ValueListModel<ForumBlockRow> m_blocks;
};

// The request that opens the editor for `operation` on `body`.
ForumEditorRequest forumEditorRequest(const ForumLink *link, const QString &draftKey, const QString &operation,
                                      const ForumJson &body);
// Blocks or unblocks a profile after the person confirms.
QCoro::Task<> forumBlock(ForumPrompts &prompts, ForumController *controller, QString profileId, bool unblock);
