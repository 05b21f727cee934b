/*
 * Gives QML the state of one published story page as read-only texts and two list models. The base
 * class decides when a load starts, whether its answer still counts, and when contentChanged goes
 * out; this class supplies the story through fetch() and drops it in clearContent(). The getters
 * defined here read the kept record or flag, so between loads they fall back to empty text or
 * false.
 */
#pragma once

#include "models/learning/editorial_catalog.h"
#include "screens/discover/published_page_state.h"
#include "screens/discover/source_row.h"
#include "utils/value_list_model.h"

#include <QString>
#include <qqmlregistration.h>

#include <optional>

// "Discover story": one revision of one editorial item of the release it
// was listed from: its context, statements with their sources, attribution
// and permissions, and every source.
class EditorialDetailScreenState : public PublishedPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY contentChanged)
    Q_PROPERTY(bool earlierPublication READ earlierPublication NOTIFY contentChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY contentChanged)
    Q_PROPERTY(QString publishedLine READ publishedLine NOTIFY contentChanged)
    Q_PROPERTY(QString reviewedLine READ reviewedLine NOTIFY contentChanged)
    Q_PROPERTY(QString correctionLine READ correctionLine NOTIFY contentChanged)
    Q_PROPERTY(QString rightsLine READ rightsLine NOTIFY contentChanged)
    Q_PROPERTY(QString scopeLine READ scopeLine NOTIFY contentChanged)
    // Discussions and polls: the button's label and the address it opens.
    Q_PROPERTY(QString linkLabel READ linkLabel NOTIFY contentChanged)
    Q_PROPERTY(QString linkUrl READ linkUrl NOTIFY contentChanged)
    Q_PROPERTY(ValueListModelBase *contextLines READ contextLines CONSTANT)
    Q_PROPERTY(ValueListModelBase *blocks READ blocks CONSTANT)
public:
    static constexpr const char *kFailedText = "This published story could not be loaded.";
    static constexpr const char *kMissingText = "This story is unavailable or withdrawn.";
    static constexpr const char *kOfflineText = "Saved on this device. We couldn't check for updates.";
    static constexpr const char *kEarlierText = "An earlier retained publication. Current information may differ.";
    static constexpr const char *kLinkNote
        = "This published link does not provide a signed-in forum session or record participation.";

    explicit EditorialDetailScreenState(QObject *parent = nullptr);

    QString kindLabel() const;
    bool earlierPublication() const { return m_earlier; }
    QString summary() const { return m_record ? m_record->summary : QString(); }
    QString publishedLine() const;
    QString reviewedLine() const;
    QString correctionLine() const;
    QString rightsLine() const;
    QString scopeLine() const;
    QString linkLabel() const;
    QString linkUrl() const;
    // The model is a member, so its address stays the same for the page's life and the property
    // can be CONSTANT; new content arrives as changed rows, not as a new pointer.
    ValueListModel<StoryLine> *contextLines() { return &m_contextLines; }
    ValueListModel<StoryBlock> *blocks() { return &m_blocks; }

    // The kind's context lines of an item.
    static QList<StoryLine> contextLinesOf(const EditorialRecord &item);
    // Static and fed only by the item, so it can be called without a page or a load.
    static QList<StoryBlock> blocksOf(const EditorialRecord &item);

protected:
    // The base runs the returned function only if this load is still the latest, so page members
    // belong in that function and not in the coroutine, which may finish after a newer load began.
    QCoro::Task<Show> fetch(std::shared_ptr<PublishedLearningService> service,
                            std::optional<QString> version) override;
    // Runs inside reload() before contentChanged is emitted, so bindings that read again already
    // find the page empty.
    void clearContent() override;

private:
    Shown show(EditorialCatalog catalog);

    // Without a value there is no story to print, and summary() returns an empty string.
    std::optional<EditorialRecord> m_record;
    bool m_earlier = false;
    ValueListModel<StoryLine> m_contextLines;
    ValueListModel<StoryBlock> m_blocks;
};
