#pragma once

#include "models/learning/learning_release.h"
#include "links/learning_link.h"
#include "utils/value_list_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

// A content type of the Discover filter, in the filter's fixed order.
enum class DiscoverType { facts, restaurants, recipes, interviews, events, announcements, discussions, polls };

// The filter type an editorial kind belongs to.
DiscoverType discoverTypeForKind(EditorialKind kind);
// "Facts", "Restaurants", ...; the key is the enumerator's name.
QString discoverTypeLabel(DiscoverType type);
QString discoverTypeKey(DiscoverType type);

// One chip of the type filter; the key "" is "All".
struct DiscoverChip {
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString key;
    QString label;
    bool selected = false;
    bool operator==(const DiscoverChip &) const = default;
};

// One story card: the lines it shows and the page it opens. A fact-kind
// item opens the fact page of its destination (`target*`), any other its
// own story page.
struct StoryCard {
    Q_GADGET
    Q_PROPERTY(QString itemId MEMBER itemId)
    Q_PROPERTY(qint64 revision MEMBER revision)
    Q_PROPERTY(QString kindLabel MEMBER kindLabel)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString byline MEMBER byline)
    Q_PROPERTY(QString sourceLine MEMBER sourceLine)
    Q_PROPERTY(QString rightsLine MEMBER rightsLine)
    Q_PROPERTY(QString correctionLine MEMBER correctionLine)
    Q_PROPERTY(QString linkText MEMBER linkText)
    Q_PROPERTY(bool opensFact MEMBER opensFact)
    Q_PROPERTY(QString targetId MEMBER targetId)
    Q_PROPERTY(qint64 targetRevision MEMBER targetRevision)
public:
    QString itemId;
    qint64 revision = 0;
    QString kindLabel;
    QString icon;
    QString title;
    QString summary;
    QString byline;
    QString sourceLine;     // empty: none
    QString rightsLine;     // empty: none
    QString correctionLine; // empty: none
    QString linkText;
    bool opensFact = false;
    QString targetId;
    qint64 targetRevision = 0;
    bool operator==(const StoryCard &) const = default;

    static StoryCard of(const EditorialRecord &item);
};

// One fact page of a release without editorial collection.
struct FactCard {
    Q_GADGET
    Q_PROPERTY(QString factId MEMBER factId)
    Q_PROPERTY(qint64 revision MEMBER revision)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString claim MEMBER claim)
public:
    QString factId;
    qint64 revision = 0;
    QString title;
    QString claim;
    bool operator==(const FactCard &) const = default;
};

// The Discover tab's published section: loads the current learning release
// once, then lists its editorial stories (searched and filtered by type
// here) or, for a release without editorial collection, its fact pages.
class DiscoverTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LearningLink *learning READ learning WRITE setLearning NOTIFY learningChanged)
    // "loading", "failed", "stories" or "facts".
    Q_PROPERTY(QString view READ view NOTIFY releaseChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY releaseChanged)
    // The version the listed pages open at; empty while none is loaded.
    Q_PROPERTY(QString releaseVersion READ releaseVersion NOTIFY releaseChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The chosen type's key; "" for "All".
    Q_PROPERTY(QString selectedType READ selectedType NOTIFY listChanged)
    Q_PROPERTY(bool showsFilter READ showsFilter NOTIFY listChanged)
    // The line in place of an empty list; empty when the list has rows.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(ValueListModelBase *chips READ chips CONSTANT)
    Q_PROPERTY(ValueListModelBase *stories READ stories CONSTANT)
    Q_PROPERTY(ValueListModelBase *facts READ facts CONSTANT)
public:
    static constexpr const char *kLoadingLabel = "Loading published Discover collection";
    static constexpr const char *kFailedText = "Discover couldn't load. Check your connection and try again.";
    static constexpr const char *kUnavailable = "Published learning is unavailable.";
    static constexpr const char *kNoStories = "No stories are published in this collection.";
    static constexpr const char *kNoMatch = "No published items match this search.";
    static constexpr const char *kNoFacts = "No fact pages are available in this collection.";
    static constexpr const char *kScrollKey = "discover_scroll";
    static constexpr const char *kOfflineNotice = "Showing facts saved on this device. We couldn't check for updates.";

    explicit DiscoverTabState(QObject *parent = nullptr);

    LearningLink *learning() const { return m_learning; }
    void setLearning(LearningLink *learning);

    QString view() const;
    bool offline() const;
    QString releaseVersion() const;
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString selectedType() const;
    bool showsFilter() const { return m_showsFilter; }
    QString emptyText() const { return m_emptyText; }
    ValueListModel<DiscoverChip> *chips() { return &m_chips; }
    ValueListModel<StoryCard> *stories() { return &m_stories; }
    ValueListModel<FactCard> *facts() { return &m_facts; }

    // Once the tab is made: the first load.
    Q_INVOKABLE void start();
    // "Try again": joins a load in flight, or starts a new one.
    Q_INVOKABLE void reload();
    // A chip: "" is "All"; an unknown key changes nothing.
    Q_INVOKABLE void chooseType(const QString &key);
    // The list's scroll position under "discover_scroll", kept while the app runs.
    Q_INVOKABLE double keptScroll() const;
    Q_INVOKABLE void keepScroll(double y);

    // Whether the item passes a trimmed, lower-cased search term.
    static bool matches(const EditorialRecord &item, const QString &term);

signals:
    void learningChanged();
    void releaseChanged();
    void queryChanged();
    void listChanged();

private:
    QCoro::Task<> _load(quint64 generation);
    void _rebuild();

    QPointer<LearningLink> m_learning;
    bool m_started = false;
    bool m_loading = true;
    std::optional<PublishedLearningRelease> m_release;
    quint64 m_generation = 0;
    QString m_query;
    std::optional<DiscoverType> m_selectedType;
    std::optional<DiscoverType> m_effectiveType;
    bool m_showsFilter = false;
    QString m_emptyText;
    ValueListModel<DiscoverChip> m_chips;
    ValueListModel<StoryCard> m_stories;
    ValueListModel<FactCard> m_facts;
};
