#pragma once

#include "links/learning_link.h"
#include "models/learning/learning_release.h"
#include "screens/discover/discover_listing.h"
#include "utils/engine_services.h"
#include "utils/value_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <chrono>
#include <optional>

struct DiscoverTabDeps {
    QPointer<LearningLink> learning;
};

// The Discover tab's published section: loads the current learning release
// once, then lists its editorial stories (searched and filtered by type
// here) or, for a release without editorial collection, its fact pages.
class DiscoverTabState : public QObject, public ResolvedFromEngine<DiscoverTabState, DiscoverTabDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // "loading", "failed", "stories" or "facts".
    Q_PROPERTY(QString view READ view NOTIFY releaseChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY releaseChanged)
    // What the failure says, and whether "Try again" is offered: a build
    // with no game server can never load, so it says that instead.
    Q_PROPERTY(QString failedText READ failedText CONSTANT)
    Q_PROPERTY(bool offersRetry READ offersRetry CONSTANT)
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
    static constexpr const char *kServerlessText
        = "Discover’s stories and fact pages come from the game server, and this version of Tamsel isn’t connected to one. "
          "Every quiz still works offline.";
    static constexpr const char *kUnavailable = "Published learning is unavailable.";
    static constexpr const char *kNoStories = DiscoverListing::kNoStories;
    static constexpr const char *kNoMatch = DiscoverListing::kNoMatch;
    static constexpr const char *kNoFacts = DiscoverListing::kNoFacts;
    static constexpr const char *kScrollKey = "discover_scroll";
    static constexpr const char *kOfflineNotice = "Showing facts saved on this device. We couldn't check for updates.";
    // How long "Try again" shows its attempt at least, however fast the load fails.
    static constexpr std::chrono::milliseconds kAttemptShown{800};

    explicit DiscoverTabState(QObject *parent = nullptr);

    static DiscoverTabDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    QString view() const;
    bool offline() const;
    bool offersRetry() const;
    QString failedText() const;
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
    // "Try again": joins a load in flight, or starts a new one that shows
    // loading for at least kAttemptShown.
    Q_INVOKABLE void reload();
    // A chip: "" is "All"; an unknown key changes nothing.
    Q_INVOKABLE void chooseType(const QString &key);
    // The list's scroll position under "discover_scroll", kept while the app runs.
    Q_INVOKABLE double keptScroll() const;
    Q_INVOKABLE void keepScroll(double y);

signals:
    void releaseChanged();
    void queryChanged();
    void listChanged();

private:
    void _reload(bool shown);
    QCoro::Task<> _load(quint64 generation, bool shown);
    void _rebuild();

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
