#pragma once

#include "models/learning/editorial_catalog.h"
#include "links/learning_link.h"
#include "screens/discover/source_row.h"
#include "utils/value_list_model.h"
#include "widgets/snack_bar_queue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

// "Discover story": one revision of one editorial item of the release it
// was listed from: its context, statements with their sources, attribution
// and permissions, and every source.
class EditorialDetailScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LearningLink *learning READ learning WRITE setLearning NOTIFY learningChanged)
    Q_PROPERTY(SnackBarQueue *snackBars MEMBER m_snackBars NOTIFY learningChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY targetChanged)
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY targetChanged)
    Q_PROPERTY(QString releaseVersion READ releaseVersion WRITE setReleaseVersion NOTIFY targetChanged)
    // "loading", "failed", "missing" or "content".
    Q_PROPERTY(QString view READ view NOTIFY storyChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY storyChanged)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY storyChanged)
    Q_PROPERTY(QString revisionLine READ revisionLine NOTIFY storyChanged)
    Q_PROPERTY(bool earlierPublication READ earlierPublication NOTIFY storyChanged)
    Q_PROPERTY(QString title READ title NOTIFY storyChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY storyChanged)
    Q_PROPERTY(QString publishedLine READ publishedLine NOTIFY storyChanged)
    Q_PROPERTY(QString reviewedLine READ reviewedLine NOTIFY storyChanged)
    Q_PROPERTY(QString correctionLine READ correctionLine NOTIFY storyChanged)
    Q_PROPERTY(QString rightsLine READ rightsLine NOTIFY storyChanged)
    Q_PROPERTY(QString scopeLine READ scopeLine NOTIFY storyChanged)
    // Discussions and polls: the button's label and the address it opens.
    Q_PROPERTY(QString linkLabel READ linkLabel NOTIFY storyChanged)
    Q_PROPERTY(QString linkUrl READ linkUrl NOTIFY storyChanged)
    Q_PROPERTY(ValueListModelBase *contextLines READ contextLines CONSTANT)
    Q_PROPERTY(ValueListModelBase *blocks READ blocks CONSTANT)
    Q_PROPERTY(ValueListModelBase *sources READ sources CONSTANT)
public:
    static constexpr const char *kFailedText = "This published story could not be loaded.";
    static constexpr const char *kMissingText = "This story is unavailable or withdrawn.";
    static constexpr const char *kOfflineText = "Saved on this device. We couldn't check for updates.";
    static constexpr const char *kEarlierText = "An earlier retained publication. Current information may differ.";
    static constexpr const char *kLinkNote
        = "This published link does not provide a signed-in forum session or record participation.";

    explicit EditorialDetailScreenState(QObject *parent = nullptr);

    LearningLink *learning() const { return m_learning; }
    void setLearning(LearningLink *learning);
    QString itemId() const { return m_itemId; }
    void setItemId(const QString &itemId);
    int revision() const { return m_revision; }
    void setRevision(int revision);
    QString releaseVersion() const { return m_releaseVersion; }
    void setReleaseVersion(const QString &version);

    QString view() const;
    bool offline() const { return m_catalog && m_catalog->isOffline(); }
    QString kindLabel() const;
    QString revisionLine() const;
    bool earlierPublication() const { return m_earlier; }
    QString title() const { return m_record ? m_record->title : QString(); }
    QString summary() const { return m_record ? m_record->summary : QString(); }
    QString publishedLine() const;
    QString reviewedLine() const;
    QString correctionLine() const;
    QString rightsLine() const;
    QString scopeLine() const;
    QString linkLabel() const;
    QString linkUrl() const;
    ValueListModel<StoryLine> *contextLines() { return &m_contextLines; }
    ValueListModel<StoryBlock> *blocks() { return &m_blocks; }
    ValueListModel<SourceRow> *sources() { return &m_sources; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openSource(const QString &url);

    // The kind's context lines of an item.
    static QList<StoryLine> contextLinesOf(const EditorialRecord &item);
    static QList<StoryBlock> blocksOf(const EditorialRecord &item);

signals:
    void learningChanged();
    void targetChanged();
    void storyChanged();

private:
    QCoro::Task<> _load(quint64 generation);
    QCoro::Task<> _open(QString url);
    void _retarget();

    QPointer<LearningLink> m_learning;
    QPointer<SnackBarQueue> m_snackBars;
    QString m_itemId;
    int m_revision = 0;
    QString m_releaseVersion;
    bool m_started = false;
    bool m_loading = true;
    quint64 m_generation = 0;
    std::optional<EditorialCatalog> m_catalog;
    std::optional<EditorialRecord> m_record;
    bool m_earlier = false;
    ValueListModel<StoryLine> m_contextLines;
    ValueListModel<StoryBlock> m_blocks;
    ValueListModel<SourceRow> m_sources;
};
