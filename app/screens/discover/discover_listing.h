#pragma once

// What the Discover tab lists of a loaded release: its stories, searched and
// filtered by type, with the type chips, or the fact pages of a release
// without editorial collection.

#include "models/learning/learning_release.h"

#include <QList>
#include <QObject>
#include <QString>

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

// The chips, stories or facts and the empty line for one search and chosen type.
struct DiscoverListing {
    static constexpr const char *kNoStories = "No stories are published in this collection.";
    static constexpr const char *kNoMatch = "No published items match this search.";
    static constexpr const char *kNoFacts = "No fact pages are available in this collection.";

    // The chosen type when the release has items of it; none is "All".
    std::optional<DiscoverType> effectiveType;
    bool showsFilter = false;
    // The line in place of an empty list; empty when the list has rows.
    QString emptyText;
    QList<DiscoverChip> chips;
    QList<StoryCard> stories;
    QList<FactCard> facts;

    // None: nothing is listed (loading, or the load failed).
    static DiscoverListing of(const std::optional<PublishedLearningRelease> &release, const QString &query,
                              std::optional<DiscoverType> chosen);
    // Whether the item passes a trimmed, lower-cased search term.
    static bool matches(const EditorialRecord &item, const QString &term);
    // The type of a chip's key: "" (all) is none; an unknown key is false.
    static bool typeOfKey(const QString &key, std::optional<DiscoverType> &type);
};
