#pragma once

#include "models/community/community_board.h"
#include "links/community_link.h"
#include "services/shell/feedback_service.h"
#include "services/shell/tab_controller_service.h"
#include "utils/value_list_model.h"
#include "widgets/snack_bar_queue.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

#include <optional>

class NakamaService;

// One visible board item as its card frame and card show it. Options and
// places are lists of plain maps for the card's repeaters.
struct EventCardRow {
    Q_GADGET
    Q_PROPERTY(QString eventId MEMBER eventId)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(bool collapsed MEMBER collapsed)
    Q_PROPERTY(bool dismissible MEMBER dismissible)
    Q_PROPERTY(QString summaryTitle MEMBER summaryTitle)
    Q_PROPERTY(QString summaryDetail MEMBER summaryDetail)
    // Poll: the question, options {label, selected, percent (-1: none), tappable}.
    Q_PROPERTY(QString question MEMBER question)
    Q_PROPERTY(QVariantList options MEMBER options)
    Q_PROPERTY(bool voting MEMBER voting)
    Q_PROPERTY(QString countLine MEMBER countLine)
    // Announcement, challenge, milestone.
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString iconName MEMBER iconName)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString dateLine MEMBER dateLine)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(QString actionIcon MEMBER actionIcon)
    // Partner places: {name, allVegan, line, blurb}.
    Q_PROPERTY(QString placesTitle MEMBER placesTitle)
    Q_PROPERTY(QVariantList places MEMBER places)
    // Nothing to show inside the frame.
    Q_PROPERTY(bool blank MEMBER blank)
public:
    QString eventId;
    QString kind;
    bool collapsed = false;
    bool dismissible = false;
    QString summaryTitle;
    QString summaryDetail;
    QString question;
    QVariantList options;
    bool voting = false;
    QString countLine;
    QString label;
    QString iconName;
    QString title;
    QString body;
    QString dateLine;
    QString actionLabel;
    QString actionIcon;
    QString placesTitle;
    QVariantList places;
    bool blank = false;
    bool operator==(const EventCardRow &) const = default;
};

// The Community tab's board: the last board shown, loading and failure,
// the hidden and collapsed items, votes in flight and the saved city. It
// reloads when the game-server session's user changes; every load takes a
// ticket, and an answer whose ticket is no longer current is dropped.
class EventsTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CommunityLink *community READ community WRITE setCommunity NOTIFY servicesChanged)
    Q_PROPERTY(FeedbackService *feedback MEMBER m_feedback NOTIFY servicesChanged)
    Q_PROPERTY(TabControllerService *tabs MEMBER m_tabs NOTIFY servicesChanged)
    Q_PROPERTY(SnackBarQueue *snackBars READ snackBars WRITE setSnackBars NOTIFY servicesChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY boardChanged)
    // A load is under way (the pull-to-refresh indicator).
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY boardChanged)
    Q_PROPERTY(bool degraded READ degraded NOTIFY boardChanged)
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
    explicit EventsTabState(QObject *parent = nullptr);
    ~EventsTabState() override;

    CommunityLink *community() const { return m_community; }
    void setCommunity(CommunityLink *community);
    SnackBarQueue *snackBars() const { return m_snackBars; }
    void setSnackBars(SnackBarQueue *queue);

    bool loading() const { return m_loading; }
    bool refreshing() const { return m_running > 0; }
    bool degraded() const { return m_degraded; }
    bool showsItems() const { return m_snapshot && !m_items.items().isEmpty(); }
    QString noticeLine() const;
    bool showsCityPrompt() const { return showsItems() && !m_savedCity && m_snapshot->partnersAvailable; }
    bool showsRestoreButton() const { return !m_dismissed.isEmpty() && showsItems(); }
    ValueListModelBase *items() { return &m_items; }
    const QList<EventCardRow> &rows() const { return m_items.items(); }

    QString emptyIcon() const;
    QString emptyTitle() const;
    QString emptyText() const;
    bool emptyAllHidden() const { return m_snapshot && !m_snapshot->events.isEmpty(); }
    bool emptyUnsupported() const { return m_snapshot && m_snapshot->rejected > 0; }
    bool emptyOffersRestore() const { return emptyAllHidden() && !m_dismissed.isEmpty(); }
    bool emptyOffersSpots() const { return !m_savedCity && m_snapshot && m_snapshot->partnersAvailable; }
    QString savedCityText() const { return m_savedCity.value_or(QString()); }

    const std::optional<EventsSnapshot> &snapshot() const { return m_snapshot; }
    const QSet<QString> &dismissed() const { return m_dismissed; }
    const QSet<QString> &collapsed() const { return m_collapsed; }
    const QSet<QString> &voting() const { return m_voting; }

    // Once the services are set: listens to the session and loads.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void dismiss(const QString &id);
    Q_INVOKABLE void restoreDismissed();
    Q_INVOKABLE void vote(const QString &pollId, int option);
    // Asks the view for the city dialog.
    Q_INVOKABLE void askForCity();
    // The city dialog closed with `text` (Save or submit).
    Q_INVOKABLE void saveCity(const QString &text);
    // The announcement's action: a tab or the browser.
    Q_INVOKABLE void openAction(const QString &id);
    // The invitation's button: the Daily tab.
    Q_INVOKABLE void openDaily();

    // The algorithms, awaitable for tests.
    QCoro::Task<> load();
    QCoro::Task<> voteOn(QString pollId, int option);
    QCoro::Task<> hide(QString id);
    QCoro::Task<> restoreAll();
    QCoro::Task<> storeCity(QString text);
    void setCollapsed(const QString &id, bool collapsed);
    void undoHide(const QString &id);

signals:
    void servicesChanged();
    void boardChanged();
    // The view opens the city dialog holding `city`.
    void cityRequested(const QString &city);

private:
    void _accountChanged();
    void _rebuild();
    void _message(const QString &text, const QString &action, int durationMs);
    QCoro::Task<> _openLink(QString address);
    EventsService *_events() const;

    QPointer<CommunityLink> m_community;
    QPointer<FeedbackService> m_feedback;
    QPointer<TabControllerService> m_tabs;
    QPointer<SnackBarQueue> m_snackBars;
    QPointer<NakamaService> m_session;
    bool m_started = false;

    std::optional<EventsSnapshot> m_snapshot;
    bool m_loading = true;
    bool m_degraded = false;
    std::optional<QString> m_savedCity;
    QSet<QString> m_dismissed;
    QSet<QString> m_collapsed;
    QSet<QString> m_voting;
    qint64 m_requestCounter = 0;
    int m_running = 0;
    bool m_preferencesLoaded = false;
    std::optional<QString> m_accountIdentity;
    // The item the "Update hidden" message undoes.
    QString m_lastHidden;
    ValueListModel<EventCardRow> m_items;
};
