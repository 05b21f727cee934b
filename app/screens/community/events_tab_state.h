#pragma once

#include "links/clock_link.h"
#include "links/community_link.h"
#include "links/forum_link.h"
#include "screens/community/community_actions.h"
#include "screens/community/community_board_loader.h"
#include "screens/community/community_board_marks.h"
#include "screens/community/community_card_list.h"
#include "screens/community/community_cards.h"
#include "screens/community/community_messages.h"
#include "screens/community/community_poll_vote.h"
#include "screens/community/community_saved_city.h"
#include "services/shell/feedback_service.h"
#include "services/shell/tab_controller_service.h"
#include "utils/engine_services.h"
#include "widgets/snack_bar_queue.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

struct EventsTabDeps {
    // None in a build without the community board.
    QPointer<CommunityLink> community;
    QPointer<FeedbackService> feedback;
    QPointer<TabControllerService> tabs;
    // Whether the forum entry offers signing in.
    QPointer<ForumLink> forum;
    // None: a retry's busy sign lasts only as long as its load.
    QPointer<ClockLink> clock;
};

// The Community tab: the board last shown, loading and failure, and what
// the board's cards show, over the use cases that load the board, vote,
// hide and fold items, keep the city and follow the buttons. It reloads
// when the game-server session's user changes.
class EventsTabState : public QObject, public ResolvedFromEngine<EventsTabState, EventsTabDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The tab's messages, shown by its snack bar host.
    Q_PROPERTY(SnackBarQueue *snackBars READ snackBars CONSTANT)
    Q_PROPERTY(bool forumSignInOffered READ forumSignInOffered CONSTANT)

    Q_PROPERTY(bool loading READ loading NOTIFY boardChanged)
    // A load is under way (the pull-to-refresh indicator).
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY boardChanged)
    Q_PROPERTY(bool degraded READ degraded NOTIFY boardChanged)
    // The build names a game server to load the board from.
    Q_PROPERTY(bool serverConfigured READ serverConfigured CONSTANT)
    // The empty board's "Retry": only where a retry can reach a server.
    Q_PROPERTY(bool emptyOffersRetry READ emptyOffersRetry NOTIFY boardChanged)
    // A "Retry" is under way; it shows for at least kRetryShown.
    Q_PROPERTY(bool retrying READ retrying NOTIFY retryingChanged)
    Q_PROPERTY(bool showsItems READ showsItems NOTIFY boardChanged)
    Q_PROPERTY(QString noticeLine READ noticeLine NOTIFY boardChanged)
    Q_PROPERTY(bool showsCityPrompt READ showsCityPrompt NOTIFY boardChanged)
    Q_PROPERTY(bool showsRestoreButton READ showsRestoreButton NOTIFY boardChanged)
    Q_PROPERTY(ValueListModelBase *items READ items CONSTANT)

    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY boardChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY boardChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY boardChanged)
    Q_PROPERTY(bool emptyOffersRestore READ emptyOffersRestore NOTIFY boardChanged)
    Q_PROPERTY(bool emptyOffersSpots READ emptyOffersSpots NOTIFY boardChanged)
    Q_PROPERTY(QString savedCity READ savedCityText NOTIFY boardChanged)
public:
    // Long enough to be seen, however fast a load fails.
    static constexpr std::chrono::milliseconds kRetryShown{800};

    explicit EventsTabState(QObject *parent = nullptr);
    ~EventsTabState() override;

    static EventsTabDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    SnackBarQueue *snackBars() { return &m_snackBars; }
    bool forumSignInOffered() const { return deps().forum->signInOffered(); }

    bool loading() const { return m_loading; }
    bool refreshing() const { return m_loader->running(); }
    bool degraded() const { return m_degraded; }
    bool serverConfigured() const;
    bool emptyOffersRetry() const { return m_degraded && serverConfigured(); }
    bool retrying() const { return m_retrying > 0; }
    bool showsItems() const { return m_snapshot && !m_cards.rows().isEmpty(); }
    QString noticeLine() const;
    bool showsCityPrompt() const { return showsItems() && !savedCity() && m_snapshot->partnersAvailable; }
    bool showsRestoreButton() const { return !dismissed().isEmpty() && showsItems(); }
    ValueListModelBase *items() { return m_cards.model(); }
    const QList<EventCardRow> &rows() const { return m_cards.rows(); }

    QString emptyIcon() const { return _empty().icon; }
    QString emptyTitle() const { return _empty().title; }
    QString emptyText() const { return _empty().text; }
    bool emptyAllHidden() const { return m_snapshot && !m_snapshot->events.isEmpty(); }
    bool emptyUnsupported() const { return m_snapshot && m_snapshot->rejected > 0; }
    bool emptyOffersRestore() const { return emptyAllHidden() && !dismissed().isEmpty(); }
    bool emptyOffersSpots() const { return !savedCity() && m_snapshot && m_snapshot->partnersAvailable; }
    QString savedCityText() const { return savedCity().value_or(QString()); }

    const std::optional<EventsSnapshot> &snapshot() const { return m_snapshot; }
    const QSet<QString> &dismissed() const { return m_marks->hidden(); }
    const QSet<QString> &collapsed() const { return m_marks->collapsed(); }
    const QSet<QString> &voting() const { return m_votes.voting(); }

    // Follows the session's user and loads.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    // A "Retry" button: a load that shows it is under way.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void dismiss(const QString &id);
    Q_INVOKABLE void restoreDismissed();
    Q_INVOKABLE void vote(const QString &pollId, int option);
    // Asks the view for the city dialog.
    Q_INVOKABLE void askForCity() { emit cityRequested(savedCityText()); }
    // The city dialog closed with `text` (Save or submit).
    Q_INVOKABLE void saveCity(const QString &text);
    // The announcement's action: a tab or the browser.
    Q_INVOKABLE void openAction(const QString &id);
    // The invitation's button: the Daily tab.
    Q_INVOKABLE void openDaily() { m_actions->openDaily(); }

    // The algorithms, awaitable for tests.
    QCoro::Task<> load();
    QCoro::Task<> retryLoad();
    QCoro::Task<> voteOn(QString pollId, int option);
    QCoro::Task<> hide(QString id);
    QCoro::Task<> restoreAll();
    QCoro::Task<> storeCity(QString text);
    void setCollapsed(const QString &id, bool collapsed);
    void undoHide(const QString &id);

signals:
    void boardChanged();
    void retryingChanged();
    // The view opens the city dialog holding `city`.
    void cityRequested(const QString &city);

private:
    const std::optional<QString> &savedCity() const { return m_city->city(); }
    community_cards::EmptyBoard _empty() const;
    void _userChanged();
    void _applyVote(const CommunityEvent &poll);
    void _rebuild();
    QCoro::Task<> _follow(CommunityEvent event);
    EventsService *_events() const;

    SnackBarQueue m_snackBars;
    CommunityMessages m_messages{&m_snackBars};
    CommunityPollVote m_votes;
    // Made with the services.
    std::unique_ptr<CommunityBoardMarks> m_marks;
    std::unique_ptr<CommunitySavedCity> m_city;
    std::unique_ptr<CommunityBoardLoader> m_loader;
    std::unique_ptr<CommunityActions> m_actions;
    bool m_started = false;

    std::optional<EventsSnapshot> m_snapshot;
    bool m_loading = true;
    bool m_degraded = false;
    int m_retrying = 0;
    CommunityCardList m_cards;
};
